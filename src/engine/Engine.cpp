/*
 * Creates the engine's session through a maker, a SQLite session by default, passing the engine
 * itself, and forwards transactions to that session.
 */
#include "engine/Engine.h"

#include "engine/SqliteSession.h"

Engine::Engine() : Engine([](Engine *engine) { return std::make_unique<SqliteSession>(engine); }) {}

Engine::Engine(const SessionMaker &makeSession) : m_session(makeSession(this)) {}

Engine::~Engine() = default;

bool Engine::beginTrans(DbError *error)
{
    return m_session->beginTrans(error);
}

bool Engine::commitTrans(DbError *error)
{
    return m_session->commitTrans(error);
}
