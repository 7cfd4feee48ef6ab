/*
 * Keeps one libpq connection for the session and remakes it on demand. Opening a database, and
 * only the outermost beginTrans, go through connection(). It reuses a usable connection, refuses
 * while a transaction sat on a broken one, and otherwise takes the early connection or opens a new
 * one. After a slow or timed-out connect, m_connectAgain holds off new tries and replays
 * m_lastFailure. m_level counts nesting: level 1 is the server transaction, and each deeper level
 * is a savepoint.
 */
#include "engine/PgSession.h"

#include "engine/PgConnecting.h"
#include "engine/PgDatabase.h"

#include <QElapsedTimer>

#include <utility>

PgSession::PgSession(Engine *engine, const QString &target, const PgConnection::Limits &limits)
    : Session(engine), m_limits(limits), m_target(target)
{
}

PgSession::~PgSession()
{
    close();
}

std::shared_ptr<PgConnection> PgSession::connection(const QString &target, DbError *error)
{
    if (m_connection && m_target == target && m_connection->stillUsable())
        return m_connection;
    // A transaction that was open on a broken connection is gone with it.
    if (m_connection && m_level > 0) {
        // The connection is kept and m_level is not lowered, so every call fails this way until
        // rollback or close brings the level back to zero.
        DbError::report(error, DbOutcome::ServerUnreachable, m_connection->displayName());
        return nullptr;
    }
    // A connection given up on by timeout is treated like a slow connect: its failure is kept and
    // told for the next kConnectAgainMs.
    if (m_target == target && m_connection && m_connection->timedOut()) {
        m_lastFailure = DbError::make(DbOutcome::ServerUnreachable, m_connection->displayName());
        m_connectAgain.setRemainingTime(kConnectAgainMs);
    }
    m_connection.reset();
    // The wait only holds for the same target; naming another target tries at once.
    if (m_target == target && !m_connectAgain.hasExpired()) {
        DbError::report(error, m_lastFailure);
        return nullptr;
    }
    QElapsedTimer tried;
    tried.start();
    // m_early is cleared whether or not it serves, so a begun connection is offered to the first
    // connect only.
    PgConnecting *early = std::exchange(m_early, nullptr);
    if (early && early->serves(target, m_limits))
        m_connection = early->take(&m_lastFailure);
    else
        m_connection = PgConnection::open(target, m_limits, &m_lastFailure);
    // The target switches even on failure, so a later wait applies to the new target.
    m_target = target;
    if (!m_connection) {
        // A refusal comes at once and may be tried again at once; a server that kept us waiting is not.
        if (tried.elapsed() >= kSlowTryMs)
            m_connectAgain.setRemainingTime(kConnectAgainMs);
        DbError::report(error, m_lastFailure);
        return nullptr;
    }
    // Through: a failure told from now on is one found after this.
    m_lastFailure.clear();
    if (m_onConnected)
        m_onConnected(*m_connection);
    return m_connection;
}

void PgSession::waitBeforeConnecting(const DbError &why)
{
    // A given reason wins. Otherwise an earlier failure is kept, and only when there is none is a
    // generic ServerUnreachable made for the target.
    if (why)
        m_lastFailure = why;
    else if (!m_lastFailure)
        m_lastFailure = DbError::make(DbOutcome::ServerUnreachable, PgConnection::describe(m_target));
    m_connectAgain.setRemainingTime(kConnectAgainMs);
}

std::unique_ptr<Database> PgSession::createDatabase(const QString &target, const QString &, DbError *error)
{
    std::shared_ptr<PgConnection> connected = connection(target, error);
    if (!connected)
        return nullptr;
    std::unique_ptr<PgDatabase> db = PgDatabase::open(connected, true, false, error);
    if (!db)
        return nullptr;
    const QList<TableDef> tables = db->tableDefs(error);
    // Existence is judged by tables: a server database with none counts as new.
    if (!tables.isEmpty()) {
        DbError::report(error, DbOutcome::DatabaseExists);
        return nullptr;
    }
    return db;
}

std::unique_ptr<Database> PgSession::openDatabase(const QString &target, bool exclusive, bool readOnly, const QString &,
                                                  DbError *error)
{
    std::shared_ptr<PgConnection> connected = connection(target, error);
    if (!connected)
        return nullptr;
    return PgDatabase::open(connected, exclusive, readOnly, error);
}

std::unique_ptr<Database> PgSession::openCopy(const QString &path, const QString &, DbError *error)
{
    DbError::report(error, DbOutcome::FileNotFound, path);
    return nullptr;
}

bool PgSession::beginTrans(DbError *error)
{
    // Only the outermost level connects; deeper levels reuse the connection their outer
    // transaction runs on.
    if (m_level == 0 && !connection(m_target, error))
        return false;
    // Savepoints take the level before the increment. Going from 1 to 2 makes level_1, which
    // commit and rollback at level 2 find again because they decrement first.
    const bool done = m_level == 0 ? m_connection->begin(error)
                                   : m_connection->run(QStringLiteral("SAVEPOINT level_%1").arg(m_level), {}, error);
    if (done)
        ++m_level;
    return done;
}

bool PgSession::commitTrans(DbError *error)
{
    if (!m_connection || m_level == 0)
        return DbError::report(error, DbOutcome::ObjectClosed);
    // The level drops before the server call, so a failed commit or release still leaves the count
    // one lower.
    --m_level;
    return m_level == 0 ? m_connection->commit(error)
                        : m_connection->run(QStringLiteral("RELEASE SAVEPOINT level_%1").arg(m_level), {}, error);
}

bool PgSession::rollback(DbError *error)
{
    if (!m_connection || m_level == 0)
        return DbError::report(error, DbOutcome::ObjectClosed);
    --m_level;
    if (m_level == 0) {
        // The outermost rollback returns true, whatever happened on the server.
        m_connection->rollback();
        return true;
    }
    return m_connection->run(QStringLiteral("ROLLBACK TO SAVEPOINT level_%1").arg(m_level), {}, error);
}

void PgSession::close()
{
    // An open transaction is rolled back before the connection is dropped; the destructor relies
    // on this.
    if (m_connection)
        m_connection->rollback();
    m_level = 0;
    m_connection.reset();
}
