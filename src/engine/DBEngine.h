#pragma once

#include "DbError.h"

#include <memory>

class Workspace;

// The engine: a DAO-style object model over SQLite files. One default
// workspace (index 0) opens and creates databases.
class DBEngine
{
public:
    DBEngine();
    ~DBEngine();
    DBEngine(const DBEngine &) = delete;
    DBEngine &operator=(const DBEngine &) = delete;

    // Workspace 0; any other index fails with 3265.
    Workspace *workspaces(int index, DbError *error = nullptr);

    // Transactions on the default workspace.
    [[nodiscard]] bool beginTrans(DbError *error = nullptr);
    [[nodiscard]] bool commitTrans(DbError *error = nullptr);

    // Databases hold no locks between operations here: each lock is let go
    // when its database closes, so there is nothing pending to release.
    void idle(int options);

    // How long an open waits for a conflicting holder before failing with 3045.
    int lockTimeout() const { return m_lockTimeoutMs; }
    void setLockTimeout(int milliseconds) { m_lockTimeoutMs = milliseconds; }

private:
    std::unique_ptr<Workspace> m_workspace;
    int m_lockTimeoutMs = 3000;
};
