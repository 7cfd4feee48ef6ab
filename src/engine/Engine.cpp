#include "engine/Engine.h"

#include "engine/Session.h"

Engine::Engine() : m_workspace(std::make_unique<Session>(this)) {}

Engine::~Engine() = default;

Session *Engine::workspaces(int index, DbError *error)
{
    if (index != 0) {
        if (error)
            *error = DbError::make(DbErr::ItemNotFound);
        return nullptr;
    }
    return m_workspace.get();
}

bool Engine::beginTrans(DbError *error)
{
    return m_workspace->beginTrans(error);
}

bool Engine::commitTrans(DbError *error)
{
    return m_workspace->commitTrans(0, error);
}

void Engine::idle(int /*options*/) {}
