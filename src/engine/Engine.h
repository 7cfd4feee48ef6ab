#pragma once

#include "engine/DbError.h"

#include <functional>
#include <memory>

class Session;

// The engine: a DAO-style object model over SQLite files. One default
// session (index 0) opens and creates databases.
class Engine
{
public:
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Session 0; any other index fails with 3265.
    Session *sessions(int index, DbError *error = nullptr);

    // Transactions on the default session.
    [[nodiscard]] bool beginTrans(DbError *error = nullptr);
    [[nodiscard]] bool commitTrans(DbError *error = nullptr);

    // Databases hold no locks between operations here: each lock is let go
    // when its database closes, so there is nothing pending to release.
    void idle(int options);

    // How long an open waits for a conflicting holder before failing with 3045.
    int lockTimeout() const { return m_lockTimeoutMs; }
    void setLockTimeout(int milliseconds) { m_lockTimeoutMs = milliseconds; }

    // Runs inside every change, its work done and not yet committed: a test
    // stops a second process there to kill it at a known point.
    void setBeforeCommit(std::function<void()> step) { m_beforeCommit = std::move(step); }
    const std::function<void()> &beforeCommit() const { return m_beforeCommit; }

private:
    std::unique_ptr<Session> m_session;
    int m_lockTimeoutMs = 3000;
    std::function<void()> m_beforeCommit;
};
