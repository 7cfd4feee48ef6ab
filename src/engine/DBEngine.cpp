#include "DBEngine.h"

#include "Workspace.h"

DBEngine::DBEngine() : m_workspace(std::make_unique<Workspace>(this)) {}

DBEngine::~DBEngine() = default;

Workspace *DBEngine::Workspaces(int index, DbError *error)
{
    if (index != 0) {
        if (error)
            *error = DbError::make(DbErr::ItemNotFound);
        return nullptr;
    }
    return m_workspace.get();
}

bool DBEngine::BeginTrans(DbError *error)
{
    return m_workspace->BeginTrans(error);
}

bool DBEngine::CommitTrans(DbError *error)
{
    return m_workspace->CommitTrans(0, error);
}

void DBEngine::Idle(int /*options*/) {}
