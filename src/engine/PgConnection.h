#pragma once

#include "engine/DbError.h"
#include "engine/TableDef.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>

struct pg_conn;
struct pg_result;

// One answer of the server; cleared when it goes.
class PgResult
{
public:
    PgResult() = default;
    explicit PgResult(pg_result *result);

    bool ok() const;
    bool isValid() const { return m_result != nullptr; }
    int rows() const;
    int columns() const;
    int column(const QString &name) const;
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;
    qint64 integer(int row, int column) const;
    // The value in the form a field of type holds it (DbTypes.h); null stays null.
    QVariant value(int row, int column, int type) const;
    QString sqlState() const;
    QString message() const;

private:
    struct Clear
    {
        void operator()(pg_result *result) const;
    };
    std::unique_ptr<pg_result, Clear> m_result;
};

// A connection to a PostgreSQL database, named the way libpq names one: a
// URI ("postgresql://host/db") or key=value words ("service=office"). The
// password, when one is needed, comes from libpq's own places (~/.pgpass,
// PGPASSWORD, pg_service.conf); nothing here keeps one. Nothing waits for
// ever: connecting has a timeout, every statement a time limit, and TCP
// keepalives notice a network that went away.
class PgConnection
{
public:
    struct Limits
    {
        int connectSeconds = 5;
        int statementMilliseconds = 8000;
        // Oldest server accepted (PQserverVersion's form: 120000 is 12.0).
        int oldestServer = 120000;
        // A record another writer holds is waited for this long, then the step fails as "in use".
        int lockMilliseconds() const { return std::min(3000, statementMilliseconds / 2); }
        // What a statement that carries a big value (a long note's text) is given on top, per MB it carries:
        // the time such a value takes over a slow link (0.5 MB/s) must not end it.
        int millisecondsPerMegabyte = 2000;
        // The server ends a statement at its limit; a server that does not answer by
        // this (stopped, or the network gone) is given up on by the caller.
        int answerMilliseconds() const { return statementMilliseconds + 2000; }
        // The statement limit for one that carries bytes: the limit above, and more for each MB from the first.
        int statementMillisecondsFor(qint64 bytes) const
        {
            const qint64 megabytes = bytes / kMegabyte;
            return static_cast<int>(std::min<qint64>(statementMilliseconds + megabytes * millisecondsPerMegabyte, 24 * 3600 * 1000));
        }
        static constexpr qint64 kMegabyte = 1024 * 1024;
        bool operator==(const Limits &) const = default;
    };

    // True when name is a server's rather than a file's.
    static bool namesServer(const QString &name);
    // Where the notes are, in parts a message words in the user's language: the
    // database and its host (empty: this computer), or the service a name gives.
    struct Place
    {
        QString database{};
        QString host{};
        QString service{};
        bool operator==(const Place &) const = default;
    };
    // The place a name points at, without connecting and never with a password.
    static Place placeOf(const QString &target);
    // The same in the engine's English ("office on notes.example"), for its own descriptions.
    static QString describe(const QString &target);
    // target with any password taken out, in key='value' words.
    static QString withoutPassword(const QString &target);

    [[nodiscard]] static std::unique_ptr<PgConnection> open(const QString &target, DbError *error = nullptr);
    [[nodiscard]] static std::unique_ptr<PgConnection> open(const QString &target, const Limits &limits,
                                                            DbError *error = nullptr);
    // The same, given up at once when stopFd (-1: none) becomes readable while
    // the server is waited for, connecting or answering until forgetStop():
    // a connect begun on a thread, and its first step, can be ended.
    [[nodiscard]] static std::unique_ptr<PgConnection> open(const QString &target, const Limits &limits, int stopFd,
                                                            DbError *error);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // The database and server reached, in parts; no password.
    Place place() const { return m_place; }
    // The same in the engine's English: "office on notes.example".
    QString displayName() const { return m_displayName; }
    // This session's server process and when it started: what a mark tied to the session names.
    int backendPid() const;
    // False once the server or the network went away.
    bool isUsable() const;
    // stopFd no longer ends anything (its owner hands the connection over).
    void forgetStop() { m_stopFd = -1; }
    // The server did not answer a statement in time: the connection was given up.
    bool timedOut() const { return m_timedOut; }
    // Reads what the server sent meanwhile without waiting: a server that ended
    // the session (a restart) is noticed here rather than by the next statement.
    bool stillUsable();

    // Runs one statement with $1.. parameters. A failure gives an invalid
    // result and, in error, what went wrong.
    // answerBytes: how big the answer is known to be, which is given time as a big statement is.
    [[nodiscard]] PgResult exec(const QString &sql, const QVariantList &parameters = {}, DbError *error = nullptr,
                                qint64 answerBytes = 0);
    [[nodiscard]] bool run(const QString &sql, const QVariantList &parameters = {}, DbError *error = nullptr);

    [[nodiscard]] bool begin(DbError *error = nullptr);
    [[nodiscard]] bool commit(DbError *error = nullptr);
    // Safe to call with no transaction open.
    void rollback();
    bool inTransaction() const;
    // How many statements were sent on this connection.
    int statementsSent() const { return m_statements; }

    // Notices from other sessions (LISTEN / NOTIFY).
    struct Notice
    {
        QString channel;
        QString payload;
        int fromPid = 0;
    };
    [[nodiscard]] bool listen(const QString &channel, DbError *error = nullptr);
    // The socket to watch for notices; -1 when there is none.
    int socket() const;
    // Reads what arrived without waiting.
    QList<Notice> takeNotices();
    // Waits up to milliseconds for a notice (for callers with no event loop).
    QList<Notice> waitForNotices(int milliseconds);

    // An error for this server from a result that failed, told as the engine's outcome.
    DbError errorFrom(const PgResult &result) const;
    // Why the connection is no longer usable, in the server's or libpq's words.
    DbError connectionLost() const;

    // The tables' definitions as last read over this connection, by lower-case
    // name: tables change only when they are made, so the opens of one
    // connection share one reading of the catalogue instead of a round of
    // catalogue queries each.
    QHash<QString, TableDef> &definitions() { return m_definitions; }
    // What the first open on this connection asks first, read ahead of it on the
    // thread that made the connection (PgDatabase::readAhead); each part is handed over once.
    struct ReadAhead
    {
        std::optional<QList<TableDef>> tables;
        std::optional<bool> mayChangeAll;
    };
    ReadAhead &readAhead() { return m_readAhead; }

private:
    explicit PgConnection(pg_conn *connection);
    // Sends what is queued and reads until an answer is whole, or the deadline passed; what arrives moves
    // the deadline by the time its size is given.
    bool waitForAnswer(QDeadlineTimer &deadline);

    pg_conn *m_connection = nullptr;
    Place m_place;
    QString m_displayName;
    int m_answerMilliseconds = 10000;
    Limits m_limits;
    int m_stopFd = -1;
    bool m_broken = false;
    QHash<QString, TableDef> m_definitions;
    ReadAhead m_readAhead;
    bool m_timedOut = false;
    int m_statements = 0;
};
