#include "engine/Engine.h"

#include "engine/Session.h"

Engine::Engine() : m_session(std::make_unique<Session>(this)) {}

Engine::~Engine() = default;

Session *Engine::sessions(int index, DbError *error)
{
    if (index != 0) {
        if (error)
            *error = DbError::make(DbErr::ItemNotFound);
        return nullptr;
    }
    return m_session.get();
}

bool Engine::beginTrans(DbError *error)
{
    return m_session->beginTrans(error);
}

bool Engine::commitTrans(DbError *error)
{
    return m_session->commitTrans(0, error);
}

void Engine::idle(int /*options*/) {}
