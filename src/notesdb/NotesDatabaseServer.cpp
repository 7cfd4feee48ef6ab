#include "engine/Database.h"
#include "engine/PgConnection.h"
#include "engine/PgDatabase.h"
#include "engine/PgSession.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesHost.h"
#include "notesdb/NotesServerConnecting.h"
#include "notesdb/RecordValues.h"
#include "util/LineEnds.h"

#include <QDataStream>
#include <QIODevice>

#include <optional>

using namespace RecordValues;

namespace {
// The first key of the advisory locks that tie notes' marks to sessions; the second is the note's number.
constexpr int kMarkLocks = 20301;
// Whether a session (%1: this one or another) holds the mark lock of note $2.
const QString kMarkLockHeldBy =
    QStringLiteral("EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted "
                   "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                   "AND classid = $1::oid AND objid = $2::oid AND objsubid = 2 AND pid %1 pg_backend_pid())");
}

bool NotesDatabase::isServer() const
{
    return PgConnection::namesServer(m_file);
}

bool NotesDatabase::namesServer(const QString &place)
{
    return PgConnection::namesServer(place);
}

QString NotesDatabase::shownPlace(const QString &place)
{
    return namesServer(place) ? PgConnection::withoutPassword(place) : place;
}

// Under the window's own limits: the window connects again only once this one has, so a shorter connect
// would keep a slow server's window waiting for good.
void NotesDatabase::beginListening()
{
    m_listenerComing = std::make_unique<PgConnecting>(
        m_file, m_settings.serverLimits, [](PgConnection &connection, DbError *error) {
            return connection.listen(QString::fromLatin1(PgDatabase::kChangeChannel), error);
        });
}

int NotesDatabase::changeSocket()
{
    if (!isServer()) {
        m_listener.reset();
        m_serverLost = false;
        return -1;
    }
    if (!std::exchange(m_listenBegun, true)) {
        // The first ask, once the wall is up: nothing is lost while this connects, off the window's thread.
        beginListening();
        return -1;
    }
    if (m_listenerComing && m_listenerComing->ready()) {
        DbError failure;
        m_listener = m_listenerComing->take(&failure);
        m_listenerComing.reset();
        m_listenerFailure = failure;
        if (!m_listener)
            m_listenAgain.setRemainingTime(kListenAgainMs);
        else if (!m_serverLost)
            m_unheardChanges = true;  // the first listener: writes since the open's read were not heard
    }
    // The window's own connection found the server silent; a Unix socket has no keepalives to tell the listener.
    // What it found is the latest reason, so the session's own is told.
    if (m_serverSession && m_serverSession->waitingToConnect() && !m_serverLost) {
        m_listener.reset();
        m_listenerFailure.clear();
    }
    const bool listening = m_listener && m_listener->isUsable();
    if (m_listener && !listening)
        m_listenerFailure = m_listener->connectionLost();
    if (!listening && !m_listenerComing) {
        // Gone: said at once, and tried again a little later, off the window's thread.
        m_serverLost = true;
        m_listener.reset();
        if (m_listenAgain.hasExpired())
            beginListening();
    }
    if (m_serverSession && !listening && m_serverLost)
        m_serverSession->waitBeforeConnecting(m_listenerFailure);  // the listener tries off the window's thread; the window waits for it
    else if (m_serverSession && m_serverLost)
        m_serverSession->connectAgainNow();  // heard again: the window's own connection may follow at once
    if (listening && std::exchange(m_serverLost, false))
        m_mayHaveBeenReplaced = true;  // what happened meanwhile was never heard
    return listening ? m_listener->socket() : -1;
}

int NotesDatabase::serverStatements() const
{
    const PgConnection *connection = m_serverSession ? m_serverSession->current() : nullptr;
    return connection ? connection->statementsSent() : 0;
}

bool NotesDatabase::serverLost() const
{
    // Also when the window's own connection found the server silent, before the listener hears of it.
    return m_serverLost || (isServer() && m_serverSession && m_serverSession->waitingToConnect());
}

bool NotesDatabase::changesArrived()
{
    if (!m_listener)
        return false;
    const QList<PgConnection::Notice> notices = m_listener->takeNotices();
    for (const PgConnection::Notice &notice : notices)
        if (notice.payload == QLatin1String(PgDatabase::kReplacedNotice))
            m_mayHaveBeenReplaced = true;
    return !notices.isEmpty();
}

QString NotesDatabase::placeName() const
{
    return isServer() && !m_serverName.isEmpty() ? m_serverName : m_file;
}

bool NotesDatabase::openServer(const QString &target)
{
    m_readOnly = false;
    m_file = target;
    m_serverName.clear();
    if (!ensureSession())
        return false;
    DbError error;
    std::unique_ptr<Database> db = m_session->openDatabase(target, false, false, QString(), &error);
    if (!db) {
        showServerFailure(target, error);
        return false;
    }
    const auto *reached = dynamic_cast<const PgDatabase *>(db.get());
    m_serverName = reached ? serverName(reached->connection().place()) : db->name();
    QList<TableDef> tables = db->tableDefs(&error);
    // Tables read ahead at the program's start may be older than another
    // program's first start that made the notes meanwhile: read them again.
    if (!error && tables.isEmpty())
        tables = db->tableDefs(&error);
    if (error) {
        showServerFailure(target, error);
        return false;
    }
    if (tables.isEmpty()) {
        // An empty database the user named becomes the team's notes, all 88 or none.
        db->close();
        m_busy = true;
        const bool made = buildNotes(target, &error);
        m_busy = false;
        if (!made) {
            m_host.showMessage(m_serverName + kCrLf + text(MessageId::CouldNotBeCreated)
                                   + kCrLf + error.description,
                               true, MessageId::CouldNotBeCreated);
            abandonServer();
            return false;
        }
        db = m_session->openDatabase(target, false, false, QString(), &error);
        if (!db) {
            showServerFailure(target, error);
            return false;
        }
        tables = db->tableDefs(&error);
    }
    if (!hasNoteFields(tables, m_settings.tableName, &error)) {
        m_host.showMessage(m_serverName + kCrLf
                               + text(MessageId::ServerHoldsOtherTables),
                           true, MessageId::ServerHoldsOtherTables);
        db->close();
        abandonServer();
        return false;
    }
    // A role that may only read gets what a read-only file gives.
    m_readOnly = !db->updatable();
    ensureServerIdentity(*db);
    // In while the session lives: a restore waits until nobody else is.
    holdServerMark(0, true);
    // The listener is made when the wall first asks for it (once it is on the screen): the open waits for
    // one connection only. What others write before it listens is read when it does (takeUnheardChanges).
    m_listenerComing.reset();
    m_listener.reset();
    m_listenerFailure.clear();
    m_listenBegun = false;
    m_serverLost = false;
    m_unheardChanges = false;
    return true;
}

namespace {
// The message that says why a server did not let this program in; none for a failure that is no refusal.
std::optional<MessageId> refusalMessage(DbOutcome outcome)
{
    switch (outcome) {
    case DbOutcome::ServerLoginRefused:
        return MessageId::ServerLoginRefused;
    case DbOutcome::ServerNoDatabase:
        return MessageId::ServerNoDatabase;
    case DbOutcome::ServerTooOld:
        return MessageId::ServerTooOld;
    case DbOutcome::ServerNotTrusted:
        return MessageId::ServerNotTrusted;
    case DbOutcome::ServerWithoutTls:
        return MessageId::ServerWithoutTls;
    default:
        return std::nullopt;
    }
}

// The server's own words, when it gave some: the engine's description is English.
QString serverWords(const DbError &error)
{
    return error.serverSaid.isEmpty() ? error.description : error.serverSaid;
}
}

bool NotesDatabase::outOfReach(const DbError &error)
{
    return error.outcome == DbOutcome::ServerUnreachable || error.outcome == DbOutcome::ServerTimeout
           || refusalMessage(error.outcome).has_value();
}

QString NotesDatabase::serverRefusal(const DbError &error) const
{
    const std::optional<MessageId> said = refusalMessage(error.outcome);
    if (!said)
        return QString();
    return text(*said).arg(placeName()) + kCrLf + serverWords(error);
}

QString NotesDatabase::serverPlaceName(const QString &target) const
{
    return serverName(PgConnection::placeOf(target));
}

void NotesDatabase::showServerFailure(const QString &target, const DbError &error)
{
    // Named from the parts of the name the user gave, never with a password.
    const QString name = m_serverName.isEmpty() ? serverName(PgConnection::placeOf(target)) : m_serverName;
    const MessageId said = refusalMessage(error.outcome).value_or(MessageId::ServerUnreachable);
    m_host.showMessage(text(said).arg(name) + kCrLf + serverWords(error), true, said);
    abandonServer();
}

QString NotesDatabase::serverName(const PgConnection::Place &place) const
{
    if (!place.database.isEmpty())
        return place.host.isEmpty() ? text(MessageId::ServerDatabaseOnThisComputer).arg(place.database)
                                    : text(MessageId::ServerDatabaseOnHost).arg(place.database, place.host);
    if (!place.service.isEmpty())
        return text(MessageId::ServerService).arg(place.service);
    return place.host.isEmpty() ? QStringLiteral("localhost") : place.host;
}

void NotesDatabase::abandonServer()
{
    // Whatever opens next (the notes file instead) goes through the engine's own session.
    m_session = nullptr;
    m_serverSession.reset();
    m_serverMarks.clear();
    m_file.clear();
}

QByteArray NotesDatabase::serverStamp() const
{
    if (!m_serverSession)
        return {};
    // Every write gives the rows it changes a newer transaction number: their sum moves with each.
    const std::shared_ptr<PgConnection> connection = m_serverSession->connection(m_file, nullptr);
    if (!connection)
        return {};
    const PgResult result = connection->exec(
        QStringLiteral("SELECT count(*), coalesce(sum(xmin::text::bigint), 0) FROM \"%1\"").arg(m_settings.tableName));
    if (!result.ok())
        return {};
    QByteArray stamp;
    QDataStream out(&stamp, QIODevice::WriteOnly);
    out << result.text(0, 0) << result.text(0, 1);
    return stamp;
}

void NotesDatabase::holdServerMark(int number, bool hold)
{
    // Kept first: a connection made below (or after a loss) takes what is kept.
    if (hold)
        m_serverMarks.insert(number);
    else
        m_serverMarks.remove(number);
    const std::shared_ptr<PgConnection> connection =
        m_serverSession ? m_serverSession->connection(m_file, nullptr) : nullptr;
    if (!connection)
        return;
    // Shared, so that a second user's mark never waits; taken once, however often the mark is refreshed
    // (asked and taken in one statement).
    const QString held = kMarkLockHeldBy.arg(QLatin1Char('='));
    static_cast<void>(connection->run(hold ? QStringLiteral("SELECT pg_advisory_lock_shared($1::int, $2::int) WHERE NOT ") + held
                                           : QStringLiteral("SELECT pg_advisory_unlock_shared($1::int, $2::int) WHERE ") + held,
                                      {kMarkLocks, number}));
}

void NotesDatabase::takeServerMarks(PgConnection &connection)
{
    for (const int number : std::as_const(m_serverMarks))
        static_cast<void>(connection.run(QStringLiteral("SELECT pg_advisory_lock_shared($1, $2)"), {kMarkLocks, number}));
}

bool NotesDatabase::serverMarkHeld(int number) const
{
    const std::shared_ptr<PgConnection> connection =
        m_serverSession ? m_serverSession->connection(m_file, nullptr) : nullptr;
    if (!connection)
        return false;
    const PgResult held = connection->exec(QStringLiteral("SELECT ") + kMarkLockHeldBy.arg(QStringLiteral("<>")),
                                           {kMarkLocks, number});
    return held.ok() && held.text(0, 0) == QLatin1String("t");
}
