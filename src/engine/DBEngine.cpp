/*
 * Owns one workspace, made at construction, and forwards engine-level transactions to it.
 */
#include "DBEngine.h"

#include "Workspace.h"

DBEngine::DBEngine() : m_workspace(std::make_unique<Workspace>(this)) {}

DBEngine::~DBEngine() = default;

Workspace *DBEngine::workspaces(int index, DbError *error)
{
    // Any index but 0 returns null, setting the error only when the caller passed one.
    if (index != 0) {
        if (error)
            *error = DbError::make(DbErr::ItemNotFound);
        return nullptr;
    }
    return m_workspace.get();
}

bool DBEngine::beginTrans(DbError *error)
{
    return m_workspace->beginTrans(error);
}

bool DBEngine::commitTrans(DbError *error)
{
    return m_workspace->commitTrans(0, error);
}

void DBEngine::idle(int /*options*/) {}
