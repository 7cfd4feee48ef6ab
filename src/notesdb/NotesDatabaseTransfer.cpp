// Whole notes moved between a file and a server: backups of a server, its restore, import and export.
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/PgConnection.h"
#include "engine/PgDatabase.h"
#include "engine/PgSession.h"
#include "engine/Session.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesIdentity.h"
#include "notesdb/RecordValues.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "util/SystemText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <cstdio>

using namespace RecordValues;

namespace {
// Shared by every Quillbox that has a server's notes open (the key of notes' marks, note 0); a restore takes it alone.
constexpr int kInLocks = 20301;
// Property holding the last restore as four lines (by, UTC time, source, kept), written by
// replaceServerNotes and parsed by serverRestore.
const QString kLastRestore = QStringLiteral("LastRestore");
// The trailing space separates the prefix from the user name appended to it, giving each user a
// property of their own, such as "RestoreTold <user>".
const QString kRestoreTold = QStringLiteral("RestoreTold ");

// The in-use marks stay where they were made: a copy carries none.
bool isMark(NoteField f)
{
    // writeRecords uses this to leave these four fields out of what it copies.
    return f == NoteField::Locked || f == NoteField::LockedBy || f == NoteField::LockedSince || f == NoteField::Signature;
}

// Every character that is not a letter, digit, '-', '_' or '.' becomes '_'; "notes on host:5432"
// becomes "notes_on_host_5432".
QString nameSafe(QString s)
{
    for (QChar &c : s)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return s;
}
}

QString NotesDatabase::copyConnect() const
{
    // A server, or a file opened without a kept password, uses the configured password; otherwise
    // the kept one.
    return isServer() || m_connect.isEmpty() ? configuredConnect() : m_connect;
}

// Reads every record of the notes table as raw values for fields 1 to kNoteFieldCount, so index
// n-1 holds field n. Records are sorted by their first field, which writeRecords treats as the
// note number. An empty result also reports NoCurrentRecord, so callers can test the list alone.
NotesDatabase::Records NotesDatabase::recordsIn(Database &db, DbError *error)
{
    Records records;
    std::unique_ptr<Cursor> rs = db.openCursor(m_settings.tableName, Db::Access::ReadOnly, error);
    if (!rs)
        return records;
    QList<int> positions;
    for (int n = 1; n <= kNoteFieldCount; ++n)
        positions << rs->fieldPosition(field(static_cast<NoteField>(n)));
    // Capped by kMaxFolders like the other record reads; a failing moveNext ends the read early.
    const int count = std::min(rs->recordCount(), kMaxFolders);
    for (int r = 0; r < count; ++r) {
        QVariantList values;
        for (const int at : positions)
            values << rs->valueAt(at);
        records << values;
        if (!rs->moveNext())
            break;
    }
    std::sort(records.begin(), records.end(),
              [](const QVariantList &a, const QVariantList &b) { return a.value(0).toInt() < b.value(0).toInt(); });
    if (records.isEmpty())
        DbError::report(error, DbOutcome::NoCurrentRecord);
    return records;
}

NotesDatabase::Records NotesDatabase::readRecords(DbError *error)
{
    if (!ensureSession()) {
        DbError::report(error, DbOutcome::ObjectClosed);
        return {};
    }
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, false, true, m_connect, error);
    // A failed open leaves its error and gives an empty list.
    return db ? recordsIn(*db, error) : Records();
}

NotesDatabase::Records NotesDatabase::readRecordsFromCopy(const QString &copy, DbError *error)
{
    std::unique_ptr<Database> db = openCopy(copy, error);
    return db ? recordsIn(*db, error) : Records();
}

// A record counts when its Note or Memo field holds more than whitespace; the index is the field's
// number minus one, as recordsIn lays records out.
int NotesDatabase::notesWithText(const Records &records)
{
    const auto hasText = [](const QVariantList &r) {
        return !textOf(r.value(int(NoteField::Note) - 1)).trimmed().isEmpty()
               || !textOf(r.value(int(NoteField::Memo) - 1)).trimmed().isEmpty();
    };
    return static_cast<int>(std::count_if(records.cbegin(), records.cend(), hasText));
}

// Copies each record onto the target's existing record with the same number, which must already
// exist or seekNote fails. The marks are cleared and every other field from 2 on is copied; field
// 1, the number, is not written. A failing record cancels its own edit and stops the loop, leaving
// earlier records written for the caller's transaction to undo. between runs after each record,
// and false ends the copy as Cancelled.
bool NotesDatabase::writeRecords(Database &db, const Records &records, const std::function<bool()> &between,
                                 DbError *error)
{
    for (const QVariantList &record : records) {
        std::unique_ptr<Cursor> rs = seekNote(db, record.value(0).toInt(), true, error);
        if (!rs || !rs->edit(error))
            return false;
        bool set = rs->setValue(field(NoteField::Locked), false, error)
                   && rs->setValue(field(NoteField::LockedBy), QString(), error)
                   && rs->setValue(field(NoteField::Signature), QString(), error);
        // Stops at record.size(), so a record with fewer values leaves the target's remaining
        // fields as they are.
        for (int n = 2; set && n <= kNoteFieldCount && n <= record.size(); ++n)
            if (!isMark(static_cast<NoteField>(n)))
                set = rs->setValue(field(static_cast<NoteField>(n)), record.at(n - 1), error);
        if (!set || !rs->update(error)) {
            rs->cancelUpdate();
            return false;
        }
        if (between && !between())
            return DbError::report(error, DbOutcome::Cancelled);
    }
    return true;
}

bool NotesDatabase::writeNotesFile(const QString &target, const Records &records, const QString &identity,
                                   const std::function<bool()> &between, DbError *error)
{
    // Refuses with no records, and never writes over an existing file.
    if (records.isEmpty())
        return DbError::report(error, DbOutcome::NoCurrentRecord);
    if (QFileInfo::exists(target))
        return DbError::report(error, DbOutcome::DatabaseExists, target);
    // Built beside target and renamed into place: whoever holds target's lock (a
    // backup writing it) keeps it, and a failure leaves no file under its name.
    const QString building = buildingFileFor(target);
    // Removes the build file together with its journal and its lock file.
    const auto removeBuilding = [&building] {
        for (const QString &f : {building, building + QStringLiteral("-journal"), FileLock::lockFileFor(building)})
            QFile::remove(f);
    };
    // Leftovers from an earlier failed build are cleared first, since createDatabase starts from
    // nothing.
    removeBuilding();
    // Always a file, whatever the open notes are.
    Session &files = m_engine.session();
    if (!files.beginTrans(error))
        return false;
    std::unique_ptr<Database> db = files.createDatabase(building, QString::fromLatin1(Db::kGeneralSortOrder), error);
    // fillNotesTable runs before writeRecords, so each number the records carry has a record to
    // seek.
    bool made = db && createNotesTable(*db) && createTableList(*db) && fillNotesTable(*db)
                && writeRecords(*db, records, between, error);
    if (made) {
        static_cast<void>(addTableListEntry(*db, QString()));
        setDatabaseProperties(*db, identity);
        made = setDatabasePassword(*db);
    }
    made = made ? files.commitTrans(error) : !files.rollback();
    if (db)
        db->close();
    // Reopened with the configured password, since the copy is given that password before it is
    // checked.
    if (made) {
        // Sound as an open would find it, or no file at all.
        std::unique_ptr<Database> copy = files.openCopy(building, configuredConnect(), error);
        made = copy && copy->quickCheck(error);
    }
    // Renamed only once the check passed; a failed rename keeps errno in the error.
    if (made && ::rename(QFile::encodeName(building).constData(), QFile::encodeName(target).constData()) != 0) {
        DbError e = DbError::make(DbOutcome::ReadWriteFailed, target);
        e.systemError = errno;
        made = DbError::report(error, e);
    }
    // After a successful rename only the journal and lock leftovers remain to be removed.
    removeBuilding();
    return made;
}

QString NotesDatabase::buildingFileFor(const QString &target)
{
    return target + QStringLiteral(".building");
}

// Lists the distinct user names of other server sessions in this database holding any advisory
// lock whose first key is kInLocks, with objsubid 2 marking the two-key form, sorted by name.
// Without a connection, or when the query fails, the list is empty.
QStringList NotesDatabase::othersOnServer() const
{
    QStringList names;
    const std::shared_ptr<PgConnection> connection =
        m_serverSession ? m_serverSession->connection(m_file, nullptr) : nullptr;
    if (!connection)
        return names;
    const PgResult in = connection->exec(
        QStringLiteral("SELECT DISTINCT a.usename FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                       "WHERE l.locktype = 'advisory' AND l.granted AND l.database = (SELECT oid FROM pg_database "
                       "WHERE datname = current_database()) AND l.classid = $1::oid AND l.objsubid = 2 "
                       " AND l.pid <> pg_backend_pid() ORDER BY 1"),
        {kInLocks});
    for (int r = 0; in.ok() && r < in.rows(); ++r)
        names << in.text(r, 0);
    return names;
}

// Replaces every note on the server with the given records in one transaction. Server, writable,
// records present and a session are checked in turn. It goes ahead only when the exclusive lock on
// (kInLocks, 0) is granted and othersOnServer names nobody; otherwise it rolls back, passes those
// users to holders and reports FileLocked. After the records comes a notice to listeners, then the
// restore property when restore is set, then the commit; any failure rolls back.
bool NotesDatabase::replaceServerNotes(const Records &records, DbError *error, QStringList *holders,
                                       const NotesFileUsers::Restore &restore)
{
    if (!isServer())
        return DbError::report(error, DbOutcome::InvalidArgument);
    if (m_readOnly)
        return DbError::report(error, DbOutcome::ReadOnly);
    if (records.isEmpty())
        return DbError::report(error, DbOutcome::NoCurrentRecord);
    if (!ensureSession())
        return DbError::report(error, DbOutcome::ObjectClosed);
    const std::shared_ptr<PgConnection> connection = m_serverSession->connection(m_file, error);
    if (!connection || !m_session->beginTrans(error))
        return false;
    // Every other Quillbox holds this lock shared while it is in: taken alone, it
    // says nobody else is, and one that comes meanwhile waits for the commit.
    // A session with a note open (its mark's lock) is in as well.
    const PgResult alone = connection->exec(QStringLiteral("SELECT pg_try_advisory_xact_lock($1, 0)"), {kInLocks}, error);
    // Other sessions are only looked up when the lock query itself ran.
    const QStringList others = alone.ok() ? othersOnServer() : QStringList();
    if (!alone.ok() || alone.text(0, 0) != QLatin1String("t") || !others.isEmpty()) {
        static_cast<void>(m_session->rollback());
        if (!alone.ok())
            return false;
        if (holders)
            *holders = others;
        return DbError::report(error, DbOutcome::FileLocked, placeName());
    }
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, true, false, QString(), error);
    bool done = db && writeRecords(*db, records, {}, error);
    if (db)
        db->close();
    // Every other wall hears that the notes were replaced whole, and asks who did it.
    if (done)
        done = connection->run(QStringLiteral("SELECT pg_notify($1, $2)"),
                               {QString::fromLatin1(PgDatabase::kChangeChannel), QString::fromLatin1(PgDatabase::kReplacedNotice)},
                               error);
    if (done && restore.isSet())
        done = setServerProperty(kLastRestore,
                                 restore.by + QLatin1Char('\n') + restore.when.toUTC().toString(Qt::ISODate)
                                     + QLatin1Char('\n') + restore.from + QLatin1Char('\n') + restore.kept,
                                 error);
    if (done)
        return m_session->commitTrans(error);
    static_cast<void>(m_session->rollback());
    return false;
}

// Creates the properties table when it is missing, then inserts the property or overwrites the
// value of an existing one with the same name; the type is always Db::Text. Both statements must
// succeed.
bool NotesDatabase::setServerProperty(const QString &name, const QString &value, DbError *error)
{
    const std::shared_ptr<PgConnection> connection =
        m_serverSession ? m_serverSession->connection(m_file, error) : nullptr;
    if (!connection)
        return false;
    const QString table = QLatin1Char('"') + QLatin1String(PgDatabase::kPropertiesTable) + QLatin1Char('"');
    return connection->run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name text PRIMARY KEY, type integer NOT NULL, "
                                          "value text)")
                               .arg(table),
                           {}, error)
           && connection->run(QStringLiteral("INSERT INTO %1 (name, type, value) VALUES ($1, $2, $3) "
                                             "ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value")
                                  .arg(table),
                              {name, int(Db::Text), value}, error);
}

// Names match without regard to case. Not a server, no session, a failed open or a missing
// property all give an empty string.
QString NotesDatabase::serverProperty(const QString &name)
{
    if (!isServer() || !ensureSession())
        return {};
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, false, true, QString());
    if (!db)
        return {};
    for (const Property &p : db->properties())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value.toString();
    return {};
}

// An existing GUID property, in any case, is kept. A read-only role writes none, and a failed
// write is ignored, so the next open tries again.
void NotesDatabase::ensureServerIdentity(Database &db)
{
    if (m_readOnly)
        return;
    for (const Property &p : db.properties())
        if (p.name.compare(QStringLiteral("GUID"), Qt::CaseInsensitive) == 0)
            return;
    // Made before server databases had one: it gets its own now, once.
    static_cast<void>(setServerProperty(QStringLiteral("GUID"), createGuidString()));
}

NotesFileUsers::Restore NotesDatabase::serverRestore()
{
    // A missing property splits into one empty line, which the size test below turns into an empty
    // Restore.
    const QStringList lines = serverProperty(kLastRestore).split(QLatin1Char('\n'));
    NotesFileUsers::Restore r;
    if (lines.size() < 2)
        return r;
    r.by = lines.at(0);
    r.when = QDateTime::fromString(lines.at(1), Qt::ISODate);
    // value() leaves a missing third or fourth line empty.
    r.from = lines.value(2);
    r.kept = lines.value(3);
    return r;
}

QDateTime NotesDatabase::serverRestoreTold()
{
    // A missing property gives an invalid QDateTime.
    return QDateTime::fromString(serverProperty(kRestoreTold + m_settings.userName), Qt::ISODate);
}

void NotesDatabase::setServerRestoreTold(const QDateTime &when)
{
    // A role that may only read cannot write it here; the program keeps that elsewhere.
    if (!m_readOnly)
        static_cast<void>(setServerProperty(kRestoreTold + m_settings.userName, when.toUTC().toString(Qt::ISODate)));
}

// The name stays the same for the same server however its password changes, since the hash is
// taken over the target without the password: the first 8 hex digits of its SHA-1, after the
// nameSafe form of its description.
QString NotesDatabase::serverFolderName(const QString &target)
{
    const QByteArray hash =
        QCryptographicHash::hash(PgConnection::withoutPassword(target).toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("server-") + nameSafe(PgConnection::describe(target)) + QLatin1Char('-') + QString::fromLatin1(hash);
}

// Imports a notes file onto the open server. The file must pass inspectCopy. A server that already
// holds notes with text keeps them unless replace is set, and t.notesWithText gives the count.
// Another session in the way gives InUse with its users in t.holders. Any other failure leaves the
// outcome at its default with t.error filled.
NotesDatabase::Transfer NotesDatabase::importNotesFile(const QString &file, bool replace)
{
    Transfer t;
    if (!isServer()) {
        t.error = DbError::make(DbOutcome::InvalidArgument);
        return t;
    }
    if (!inspectCopy(file).sound) {
        t.outcome = Transfer::Outcome::NotANotesFile;
        return t;
    }
    const Records records = readRecordsFromCopy(file, &t.error);
    // Either read returning nothing ends the import with that read's error.
    if (records.isEmpty())
        return t;
    const Records here = readRecords(&t.error);
    if (here.isEmpty())
        return t;
    t.notesWithText = notesWithText(here);
    if (t.notesWithText > 0 && !replace) {
        t.outcome = Transfer::Outcome::TargetHoldsNotes;
        return t;
    }
    if (replaceServerNotes(records, &t.error, &t.holders))
        t.outcome = Transfer::Outcome::Done;
    else if (t.error.outcome == DbOutcome::FileLocked)
        t.outcome = Transfer::Outcome::InUse;
    return t;
}

// Exports the open notes to a file. An existing file must be a sound notes file, and one holding
// notes with text is only replaced when replace is set. The notes are written whole to file +
// ".part", which writeNotesFile itself builds under its own suffix, and that part file is then
// renamed over the file.
NotesDatabase::Transfer NotesDatabase::exportNotesFile(const QString &file, bool replace)
{
    Transfer t;
    if (QFileInfo::exists(file)) {
        const CopyFacts there = inspectCopy(file);
        if (!there.sound) {
            t.outcome = Transfer::Outcome::NotANotesFile;
            return t;
        }
        t.notesWithText = there.notesWithText;
        if (t.notesWithText > 0 && !replace) {
            t.outcome = Transfer::Outcome::TargetHoldsNotes;
            return t;
        }
    }
    const Records records = readRecords(&t.error);
    if (records.isEmpty())
        return t;
    // Made whole under another name and renamed over the file: the old notes or the new ones, never half.
    const QString building = file + QStringLiteral(".part");
    // Removed first because writeNotesFile refuses a target that already exists.
    QFile::remove(building);
    if (!writeNotesFile(building, records, QString(), {}, &t.error))
        return t;
    // A failed rename leaves the old file as it was and removes the part file.
    if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(file).constData()) != 0) {
        t.error = DbError::make(DbOutcome::ReadWriteFailed, file);
        t.error.systemError = errno;
        QFile::remove(building);
        return t;
    }
    FileSystem::syncFolder(QFileInfo(file).absolutePath());
    t.outcome = Transfer::Outcome::Done;
    return t;
}
