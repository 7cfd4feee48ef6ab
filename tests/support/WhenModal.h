#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <source_location>

// Acts on the next modal dialog as soon as it is up, as a user would. The
// answer is given while the value lives: a dialog that has not come within
// the deadline, or by the end of the scope, fails the test where whenModal
// was called, and no answer outlives its test to act on another's dialog.
// How many answers wait for a dialog just now: a password prompt that comes
// while none waits fails its test at once (see TestMain) instead of waiting
// for an answer that never comes.
inline int &modalAnswersWaiting()
{
    static int waiting = 0;
    return waiting;
}

class [[nodiscard]] ModalAnswer
{
public:
    ModalAnswer(std::function<void(QWidget *)> act, int deadlineMs, std::source_location where)
        : m_state(std::make_shared<State>())
    {
        m_state->where = where;
        m_state->clock.start();
        ++modalAnswersWaiting();
        m_timer = new QTimer;
        QObject::connect(m_timer, &QTimer::timeout, [state = m_state, act, deadlineMs, timer = m_timer] {
            if (state->done)
                return;
            if (QWidget *modal = QApplication::activeModalWidget()) {
                state->finish();
                timer->stop();
                act(modal);
            } else if (state->clock.elapsed() > deadlineMs) {
                state->finish();
                timer->stop();
                ADD_FAILURE_AT(state->where.file_name(), static_cast<int>(state->where.line()))
                    << "the dialog never came (waited " << deadlineMs << " ms)";
            }
        });
        m_timer->start(5);
    }
    ~ModalAnswer()
    {
        delete m_timer.data();
        if (!m_state->done) {
            m_state->finish();
            ADD_FAILURE_AT(m_state->where.file_name(), static_cast<int>(m_state->where.line()))
                << "the dialog never came";
        }
    }
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

private:
    struct State
    {
        void finish()
        {
            done = true;
            --modalAnswersWaiting();
        }
        bool done = false;
        QElapsedTimer clock;
        std::source_location where;
    };
    std::shared_ptr<State> m_state;
    QPointer<QTimer> m_timer;
};

inline ModalAnswer whenModal(std::function<void(QWidget *)> act, int deadlineMs = 10000,
                             std::source_location where = std::source_location::current())
{
    return ModalAnswer(std::move(act), deadlineMs, where);
}
