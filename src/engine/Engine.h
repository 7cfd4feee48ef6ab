#pragma once

#include "engine/DbError.h"

#include <functional>
#include <memory>

class Session;

// The engine: one session that opens and creates databases, over a backend
// (SQLite files unless another session is made for it).
class Engine
{
public:
    using SessionMaker = std::function<std::unique_ptr<Session>(Engine *engine)>;

    // Databases are SQLite files.
    Engine();
    // Databases are those of the session makeSession returns.
    explicit Engine(const SessionMaker &makeSession);
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    Session &session() const { return *m_session; }

    // Transactions on the session.
    [[nodiscard]] bool beginTrans(DbError *error = nullptr);
    [[nodiscard]] bool commitTrans(DbError *error = nullptr);

    // How long an open waits for a conflicting holder before failing with FileInUse.
    int lockTimeout() const { return m_lockTimeoutMs; }
    void setLockTimeout(int milliseconds) { m_lockTimeoutMs = milliseconds; }

    // Runs inside every change that commits on its own (a change inside the
    // session's transaction commits with it), its work done and not yet
    // committed: a test stops a second process there to kill it at a known point.
    void setBeforeCommit(std::function<void()> step) { m_beforeCommit = std::move(step); }
    const std::function<void()> &beforeCommit() const { return m_beforeCommit; }

private:
    std::unique_ptr<Session> m_session;
    int m_lockTimeoutMs = 3000;
    std::function<void()> m_beforeCommit;
};
