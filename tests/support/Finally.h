#pragma once

#include <utility>

// Runs its step when the scope ends, however it ends: a failed ASSERT returns
// early, and what a test changed for the whole process must be put back even then.
template <class Step>
class [[nodiscard]] Finally
{
public:
    explicit Finally(Step step) : m_step(std::move(step)) {}
    ~Finally() { m_step(); }
    Finally(const Finally &) = delete;
    Finally &operator=(const Finally &) = delete;

private:
    Step m_step;
};
