#pragma once

#include "engine/PgConnection.h"
#include "engine/Session.h"

class PgConnecting;

#include <QDeadlineTimer>

#include <functional>
#include <memory>

// Sessions over a PostgreSQL server: a database is named the way libpq
// names one (PgConnection). One connection is kept and made again when the
// server or the network dropped it; transactions are the connection's.
class PgSession final : public Session
{
public:
    // target names the server's database the program works with.
    PgSession(Engine *engine, const QString &target, const PgConnection::Limits &limits = {});
    ~PgSession() override;

    // A database with no tables yet, open exclusively and writable; DatabaseExists when it has some.
    std::unique_ptr<Database> createDatabase(const QString &target, const QString &sortOrder,
                                             DbError *error) override;
    // connect is not used: the server's login comes from libpq's own places.
    std::unique_ptr<Database> openDatabase(const QString &target, bool exclusive, bool readOnly,
                                           const QString &connect, DbError *error) override;
    // Copies are files, not a server's.
    std::unique_ptr<Database> openCopy(const QString &path, const QString &connect, DbError *error) override;

    bool beginTrans(DbError *error) override;
    bool commitTrans(DbError *error) override;
    bool rollback(DbError *error) override;
    int transactionLevel() const override { return m_level; }

    void close() override;

    QString target() const { return m_target; }
    // The connection as it is, none made: null when there is none.
    const PgConnection *current() const { return m_connection.get(); }
    // Runs on each new connection before anyone uses it: what a session holds on
    // the server (its locks) went with the connection it was taken on.
    using Connected = std::function<void(PgConnection &)>;
    void setOnConnected(Connected connected) { m_onConnected = std::move(connected); }
    // A connection begun before the session (at the program's start): the first
    // connect takes it when it serves this session's target and limits.
    // early must outlive the session or be taken.
    void connectFirstWith(PgConnecting *early) { m_early = early; }
    // The connection to target, made when there is none or the last one broke.
    // After a server that did not answer, or a connect that kept the caller
    // waiting kSlowTryMs or more, the next try waits kConnectAgainMs (each could
    // hold the caller for the whole connect deadline); until then the last
    // failure is told at once.
    std::shared_ptr<PgConnection> connection(const QString &target, DbError *error);
    static constexpr int kConnectAgainMs = 3000;
    static constexpr int kSlowTryMs = 1000;
    // The server answers again (another connection reached it): the next call connects at once. A connection
    // given up on outside a transaction goes now, or it would keep saying the server is silent until a call.
    void connectAgainNow()
    {
        m_connectAgain.setRemainingTime(0);
        if (m_connection && m_connection->timedOut() && m_level == 0)
            m_connection.reset();
    }
    // Another connection lost the server: none is made here for the next kConnectAgainMs, and what that
    // connection found (why, when given) is told meanwhile; without it, this session's own last failure.
    void waitBeforeConnecting(const DbError &why = {});
    // A connection was given up on or a connect kept the caller waiting, and the wait after it is not over.
    bool waitingToConnect() const
    {
        return !m_connectAgain.hasExpired() || (m_connection && m_connection->timedOut());
    }

private:
    PgConnection::Limits m_limits;
    QString m_target;
    std::shared_ptr<PgConnection> m_connection;
    Connected m_onConnected;
    PgConnecting *m_early = nullptr;
    QDeadlineTimer m_connectAgain{0};
    DbError m_lastFailure;
    int m_level = 0;
};
