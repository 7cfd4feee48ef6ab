/*
 * Builds, opens and checks notes databases through an engine session. Creation lays out the notes
 * table and a table list in one transaction inside a side file, renames that file into place, and
 * leaves the folder sync pending until settleNewFile or closeSession. Opening sends server names
 * to openServer. For a file, it uses a checked connection that tries the configured password first
 * and asks the host for another only on a wrong password. It then verifies the notes table's
 * fields, runs the engine's quick check, and reports any failure through showOpenFailure.
 * m_session, m_file, m_connect and m_readOnly are shared by these steps: ensureSession must
 * succeed before any engine call, and switchTo puts back the previous file and password when the
 * new one fails.
 */
#include "notesdb/NotesDatabase.h"

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/PgConnection.h"
#include "engine/PgSession.h"
#include "engine/Session.h"
#include "notesdb/NoteField.h"
#include "notesdb/NotesFileUsers.h"
#include "notesdb/NotesHost.h"
#include "notesdb/NotesIdentity.h"
#include "notesdb/NotesServerConnecting.h"
#include "notesdb/RecordValues.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "util/Clock.h"
#include "util/FileChecks.h"
#include "util/LineEnds.h"
#include "util/SystemText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

using namespace RecordValues;

namespace {

// The shape of one notes-table column as createNotesTable builds it: engine type, size, whether an
// empty string is allowed (only for text fields) and the field attributes.
struct FieldSpec
{
    int type;
    int size;
    int zeroLength;  // -1 not a text field, 0 not allowed, 1 allowed
    int attributes;
};

// The first column alone is fixed and auto-incrementing; every other column in the table is only
// updatable.
constexpr int kKey = Db::kFixedField | Db::kAutoIncrField;
constexpr int kUpd = Db::kUpdatableField;

// Fields 1..30 of the notes table, in the order they are created.
constexpr FieldSpec kNotesFields[kNoteFieldCount] = {
    {Db::Long, 4, -1, kKey},    {Db::Text, 255, 0, kUpd},   {Db::Text, 255, 1, kUpd},  {Db::Text, 255, 1, kUpd},
    {Db::Text, 255, 1, kUpd},   {Db::Integer, 2, -1, kUpd}, {Db::Text, 255, 1, kUpd},  {Db::Memo, 0, 1, kUpd},
    {Db::Long, 4, -1, kUpd},    {Db::Text, 255, 1, kUpd},   {Db::Long, 4, -1, kUpd},   {Db::Long, 4, -1, kUpd},
    {Db::Text, 255, 1, kUpd},   {Db::Single, 4, -1, kUpd},  {Db::Integer, 2, -1, kUpd}, {Db::Long, 4, -1, kUpd},
    {Db::Long, 4, -1, kUpd},    {Db::Long, 4, -1, kUpd},    {Db::Text, 255, 1, kUpd},  {Db::Long, 4, -1, kUpd},
    {Db::Boolean, 1, -1, kUpd}, {Db::Boolean, 1, -1, kUpd}, {Db::Text, 255, 1, kUpd},  {Db::Long, 4, -1, kUpd},
    {Db::Integer, 2, -1, kUpd}, {Db::Long, 4, -1, kUpd},    {Db::Long, 4, -1, kUpd},   {Db::Text, 255, 1, kUpd},
    {Db::Long, 4, -1, kUpd},    {Db::Double, 8, -1, kUpd},
};

// The file a new database is built in before it is renamed into place, so a
// notes file exists either whole or not at all.
QString buildingName(const QString &path)
{
    // For example, "notes.db" is built as "notes.db.part" and renamed once it is whole.
    return path + QStringLiteral(".part");
}

// Clears a side file together with its journal and lock file; a file that is not there is simply
// not removed.
void removeBuilding(const QString &building)
{
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    QFile::remove(FileLock::lockFileFor(building));
}

}

NotesDatabase::NotesDatabase(NotesHost &host, Engine &engine, NotesSettings settings)
    : m_settings(std::move(settings)), m_host(host), m_engine(engine)
{
    // A clock from the settings replaces the database's own; otherwise m_clock keeps pointing at
    // m_ownClock, so clock() always has one to return.
    if (m_settings.clock)
        m_clock = m_settings.clock;
}

NotesFileUsers *NotesDatabase::marks() const
{
    // Marks started for another file (or withdrawn from this one before a switch) say nothing of this one.
    NotesFileUsers *const users = m_settings.users;
    return users && !m_file.isEmpty() && users->notesFile() == m_file ? users : nullptr;
}

// Only the path and password are taken: no session is opened, nothing is checked, and m_readOnly
// keeps its current value.
void NotesDatabase::useOpened(const Opened &opened)
{
    m_file = opened.file;
    m_connect = opened.connect;
}

bool NotesDatabase::switchTo(const QString &path)
{
    // The previous file and password are captured before the session closes. m_connect is then
    // cleared so that checkedDatabase tries the configured password on the new path.
    const Opened previous = opened();
    closeSession();
    m_connect.clear();
    if (openDatabaseFile(path))
        return true;
    // The old password goes back first so that reopening the previous file does not ask for it
    // again. Whether that reopen works is not checked, and false is returned either way.
    m_connect = previous.connect;
    static_cast<void>(openDatabaseFile(previous.file));
    return false;
}

QString NotesDatabase::text(MessageId id) const
{
    return m_host.getResourceString(id);
}

QString NotesDatabase::field(NoteField f) const
{
    return noteFieldName(static_cast<int>(f));
}

// isError is passed on to the host unchanged; any outcome not listed below falls back to the
// in-use message, with that text trimmed.
void NotesDatabase::showOpenFailure(const QString &path, const DbError &error, bool isError)
{
    // Name what the engine found, so nobody goes looking for another user when the file is damaged.
    switch (error.outcome) {
    case DbOutcome::NotADatabase:
        m_host.showMessage(path + kCrLf + text(MessageId::NotANotesFileOrDamaged),
                           isError, MessageId::NotANotesFileOrDamaged);
        break;
    case DbOutcome::NotFound:
        m_host.showMessage(path + kCrLf
                               + text(MessageId::NotesTableOrFieldsMissing),
                           isError, MessageId::NotesTableOrFieldsMissing);
        break;
    case DbOutcome::ReadWriteFailed:
        m_host.showMessage(path + kCrLf
                               + text(MessageId::NotesFileDamagedLeftAlone),
                           isError, MessageId::NotesFileDamagedLeftAlone);
        break;
    case DbOutcome::CannotOpen:
    case DbOutcome::ReadOnly:
        m_host.showMessage(path + kCrLf + text(MessageId::NoPermissionToOpen),
                           isError, MessageId::NoPermissionToOpen);
        break;
    default:
        m_host.showMessage(path + kCrLf + text(MessageId::IsInUse).trimmed(), isError,
                           MessageId::IsInUse);
        break;
    }
}

bool NotesDatabase::ensureSession()
{
    // A server's notes go through a session of their own; a file's through the engine's.
    if (isServer()) {
        // A new server session is made when none exists or it serves another target. The marks set
        // is cleared because its locks belonged to the old session, and the connected callback
        // takes the marks again on every new connection.
        if (!m_serverSession || m_serverSession->target() != m_file) {
            m_serverSession = std::make_shared<PgSession>(&m_engine, m_file, m_settings.serverLimits);
            m_serverMarks.clear();
            m_serverSession->setOnConnected([this](PgConnection &connection) { takeServerMarks(connection); });
            // Connections begun at the program's start are offered to this new session only.
            if (m_settings.serverConnecting)
                m_serverSession->connectFirstWith(&m_settings.serverConnecting->window());
        }
        m_session = m_serverSession.get();
    } else if (!m_session || m_session == m_serverSession.get()) {
        m_session = &m_engine.session();
    }
    return m_session != nullptr;
}

// std::exchange empties the pending folder before syncing it, so a second call does nothing; a
// failed sync is ignored.
void NotesDatabase::settleNewFile()
{
    if (!m_folderToSettle.isEmpty())
        static_cast<void>(FileSystem::syncFolder(std::exchange(m_folderToSettle, QString())));
}

void NotesDatabase::closeSession()
{
    // Any pending folder is synced before the session goes, so a freshly made file's name is
    // durable at shut-down.
    settleNewFile();
    if (m_session) {
        m_session->close();
        m_session = nullptr;
    }
}

// Inclusive ranges are checked in order and the first match wins. For example, p = 5 gives 64, p =
// 84 gives 128, and p = 1 or 88 matches nothing and gets the fallback 4210752.
qint32 NotesDatabase::initialBackColor(int p)
{
    auto in = [p](int from, int to) { return p >= from && p <= to; };
    if (in(3, 5) || p == 72)
        return 64;
    if (in(6, 9) || in(82, 86))
        return 128;
    if (p == 13)
        return 2039583;
    if (p == 14 || in(75, 80))
        return 8421504;
    if (in(18, 20) || in(48, 58))
        return 4194368;
    if (in(24, 27) || in(61, 65))
        return 6062643;
    if (in(28, 31) || in(45, 46))
        return 32;
    if (in(34, 36))
        return 4194304;
    if (in(39, 41) || in(69, 71))
        return 4210688;
    return 4210752;
}

// ---------------------------------------------------------------- creation

void NotesDatabase::createDatabase(const QString &path)
{
    // No drive letters here: messages name the file's folder instead.
    const QString folder = QFileInfo(path).absolutePath();
    // Write protection is shown as a plain message (isError false); lack of space is shown as an
    // error.
    if (isWriteProtected(path)) {
        m_host.showMessage(folder + QLatin1Char(' ') + text(MessageId::IsWriteProtected),
                           false, MessageId::IsWriteProtected);
        return;
    }
    if (!enoughDiskSpace(path, 80000)) {
        m_host.showMessage(text(MessageId::NoSpaceAtDestination), true,
                           MessageId::NoSpaceAtDestination);
        return;
    }
    // Busy is set for the whole creation and cleared even when no session could be had.
    m_busy = true;
    if (ensureSession()) {
        // The whole file is built in one transaction under another name and
        // renamed into place: a crash leaves no half-made notes file behind.
        const QString building = buildingName(path);
        // A leftover side file is removed only when no other process holds it exclusively, so
        // another start's build is not deleted from under it.
        if (!FileLock::isHeldExclusively(building))
            removeBuilding(building);
        DbError error;
        bool made = buildNotes(building, &error);
        // QFile::rename does not overwrite, so if a notes file appears at path in the meantime, it
        // is kept and this build counts as failed.
        made = made && QFile::rename(building, path);
        if (made) {
            // The file itself is synced by its commit; its name waits for settleNewFile.
            settleNewFile();
            m_folderToSettle = folder;
        } else if (error.outcome != DbOutcome::FileLocked) {
            // Not while another start is building it.
            removeBuilding(building);
        }
        // The side file's lock file is removed on success and on failure alike.
        QFile::remove(FileLock::lockFileFor(building));
        if (!made)
            m_host.showMessage(path + kCrLf + text(MessageId::CouldNotBeCreated), true,
                               MessageId::CouldNotBeCreated);
    }
    m_busy = false;
}

// The table creations must succeed. Failures in the rows, the list entry and the properties are
// ignored, but a password that cannot be set fails the build.
bool NotesDatabase::buildNotes(const QString &where, DbError *error)
{
    bool made = false;
    if (m_session->beginTrans(error)) {
        std::unique_ptr<Database> db =
            m_session->createDatabase(where, QString::fromLatin1(Db::kGeneralSortOrder), error);
        made = db && createNotesTable(*db) && createTableList(*db);
        if (made) {
            // Errors here are passed over as before: a note row, the list entry or a property less is no reason to fail.
            fillNotesTable(*db);
            addTableListEntry(*db, QString());
            setDatabaseProperties(*db);
            made = setDatabasePassword(*db);
        }
        made = made ? m_session->commitTrans(error) : !m_session->rollback();
        // The database is closed whether or not the commit went through; when beginTrans fails,
        // nothing is created and false is returned.
        if (db)
            db->close();
    }
    return made;
}

// The message gives the engine's error number, the table's name and the engine's description;
// false stops the caller's chain of creations.
bool NotesDatabase::appendTable(Database &db, const TableDef &table)
{
    DbError error;
    if (db.appendTableDef(table, &error))
        return true;
    m_host.showMessage(text(MessageId::Error) + QStringLiteral(": ") + QString::number(error.shownNumber())
                           + kCrLf + table.name + QLatin1Char(' ')
                           + text(MessageId::CouldNotBeCreated) + kCrLf + error.description,
                       true, MessageId::CouldNotBeCreated);
    return false;
}

namespace {
// A single-field index that is both unique and primary.
Index primaryIndex(const QString &name, const QString &fieldName)
{
    Index index = TableDef::createIndex(name);
    index.createField(fieldName);
    index.unique = true;
    index.primary = true;
    return index;
}
}

bool NotesDatabase::createNotesTable(Database &db)
{
    TableDef table;
    table.name = m_settings.tableName;
    for (int n = 1; n <= kNoteFieldCount; ++n) {
        const FieldSpec &shape = kNotesFields[n - 1];
        Field f = TableDef::createField(noteFieldName(n), shape.type, shape.size);
        f.attributes = shape.attributes;
        // A zeroLength of -1 leaves the engine's default for non-text columns untouched.
        if (shape.zeroLength >= 0)
            f.allowZeroLength = shape.zeroLength == 1;
        table.appendField(f);
    }
    // For the table "Notes1" this makes "Notes1_Index", primary on Number, and "Notes1_Index2",
    // unique on ID.
    table.appendIndex(primaryIndex(m_settings.tableName + QStringLiteral("_Index"), field(NoteField::Number)));
    Index byId = TableDef::createIndex(m_settings.tableName + QStringLiteral("_Index") + QString::number(2));
    byId.createField(field(NoteField::ID));
    byId.unique = true;
    table.appendIndex(byId);
    return appendTable(db, table);
}

bool NotesDatabase::createTableList(Database &db)
{
    TableDef table;
    table.name = QStringLiteral("TableList");
    Field id = TableDef::createField(QStringLiteral("ID"), Db::Long, 4);
    id.attributes = kKey;
    table.appendField(id);
    for (const QString &name : {QStringLiteral("Tablename"), QStringLiteral("Description")}) {
        Field f = TableDef::createField(name, Db::Text, 255);
        f.attributes = kUpd;
        f.allowZeroLength = true;
        table.appendField(f);
    }
    table.appendIndex(primaryIndex(QStringLiteral("TableList_Index"), QStringLiteral("ID")));
    return appendTable(db, table);
}

// One row per folder position from 1 to kMaxFolders, each titled with the number abbreviation and
// its position, such as "No. 12".
bool NotesDatabase::fillNotesTable(Database &db)
{
    const QString number = text(MessageId::NumberAbbreviation);
    std::unique_ptr<Cursor> rs = db.openCursor(m_settings.tableName);
    if (!rs)
        return false;
    const int today = m_clock->today();
    // Each field's name is looked up once, not once a note.
    const auto at = [&rs, this](NoteField f) { return rs->fieldPosition(field(f)); };
    const int id = at(NoteField::ID), order = at(NoteField::Order), created = at(NoteField::Created),
              title = at(NoteField::Title), back = at(NoteField::BackColor), fore = at(NoteField::ForeColor),
              fontBack = at(NoteField::FontBackColor), fontFore = at(NoteField::FontForeColor);
    bool all = true;
    for (int p = 1; p <= kMaxFolders; ++p) {
        // The chain stops at the first failing step. cancelUpdate then drops the partial row, and
        // the loop goes on to the next position; `all` reports whether every row went in.
        const bool added = rs->addNew() && rs->setValueAt(id, createGuidString()) && rs->setValueAt(order, p)
                           && rs->setValueAt(created, today)
                           && rs->setValueAt(title, number + QLatin1Char(' ') + QString::number(p))
                           && rs->setValueAt(back, initialBackColor(p)) && rs->setValueAt(fore, 0)
                           && rs->setValueAt(fontBack, kSystemWindowBackground)
                           && rs->setValueAt(fontFore, kSystemWindowText) && rs->update();
        if (!added) {
            rs->cancelUpdate();
            all = false;
        }
        // The host is told after every row, whether or not it was added.
        m_host.stillWorking();
    }
    return all;
}

// An empty description leaves that field unset; any failing step returns false without calling
// update.
bool NotesDatabase::addTableListEntry(Database &db, const QString &description)
{
    std::unique_ptr<Cursor> rs = db.openCursor(QStringLiteral("TableList"));
    if (!rs || !rs->addNew() || !rs->setValue(QStringLiteral("Tablename"), m_settings.tableName))
        return false;
    if (!description.isEmpty() && !rs->setValue(QStringLiteral("Description"), description))
        return false;
    return rs->update();
}

void NotesDatabase::setDatabaseProperties(Database &db, const QString &identity)
{
    // A property that cannot be added is skipped.
    for (const auto &[name, value] : newFileProperties(m_clock->now())) {
        // Only the "GUID" property takes the given identity, and only when one is given; every
        // other property keeps the value newFileProperties supplies.
        const bool isIdentity = name == QLatin1String("GUID") && !identity.isEmpty();
        static_cast<void>(db.appendProperty(Database::createProperty(name, Db::Text, isIdentity ? identity : value)));
    }
}

bool NotesDatabase::setDatabasePassword(Database &db)
{
    // The password changes from an empty one to databasePassword(), so this must run while the new
    // file has no password yet.
    return db.newPassword(QString(), databasePassword());
}

// ---------------------------------------------------------------- opening

bool NotesDatabase::openDatabaseFile(const QString &path, QList<NoteFolder> *folders)
{
    // For a server, folders are read through a separate readFolders call after openServer
    // succeeds.
    if (PgConnection::namesServer(path)) {
        const bool served = openServer(path);
        if (served && folders)
            *folders = readFolders();
        return served;
    }
    bool result = false;
    m_readOnly = false;
    if (!fileExists(path)) {
        createDatabase(path);
        // m_file is set to path even when creation failed; the result comes from whether the file
        // now exists.
        m_file = path;
        // A creation that failed has said so; reading would only say it again.
        result = fileExists(path);
        // The new file has the configured password.
        if (result && m_connect.isEmpty())
            m_connect = configuredConnect();
    } else if (isFileAvailable(path)) {
        // The lock file is ours; the notes file's permissions are its owner's.
        const QString lockFile = FileLock::lockFileFor(path);
        // Whether a lock file existed before this open is recorded, so a failed check removes only
        // a lock file that this open left.
        const bool lockExisted = QFileInfo::exists(lockFile);
        setFileAttributes(lockFile, 32);
        std::unique_ptr<Database> checked = checkedDatabase(path, m_settings.tableName);
        result = checked != nullptr;
        if (result) {
            // The real file: every user of it, through whatever link, shares one lock file
            // and one folder of backups, and a restore never replaces a link.
            const QString real = QFileInfo(path).canonicalFilePath();
            // canonicalFilePath is empty when the path cannot be resolved; the given path is used
            // then.
            m_file = real.isEmpty() ? path : real;
            // Its permissions decide, even for a user the system would let write anyway.
            m_readOnly = !QFileInfo(path).isWritable() || (FileSystem::permissions(path) & 0222) == 0;
            if (folders) {
                *folders = readFoldersIn(*checked);
                // Nulling folders keeps the shared read at the end from reading them a second
                // time.
                folders = nullptr;
            }
        } else if (!lockExisted && !FileLock::isHeldExclusively(path)) {
            // Nothing of ours is left beside a file that is not ours.
            QFile::remove(lockFile);
        }
    } else if (FileLock::isHeldExclusively(path)) {
        // A file that another process holds exclusively is reported as in use, as a plain message
        // rather than an error.
        m_host.showMessage(path + QLatin1Char(' ') + text(MessageId::IsInUse).trimmed(),
                           false, MessageId::IsInUse);
    } else {
        // Any other unavailable file is reported as one that cannot be opened (the no-permission
        // message).
        showOpenFailure(path, DbError::make(DbOutcome::CannotOpen, path), false);
    }
    // A new file is read the usual way.
    if (result && folders)
        *folders = readFolders();
    return result;
}

QString NotesDatabase::databasePassword() const
{
    return m_settings.configuredPassword.isEmpty() ? builtInDatabasePassword() : m_settings.configuredPassword;
}

QString NotesDatabase::configuredConnect() const
{
    const QString password = databasePassword();
    // For example, the password "abc" gives ";PWD=abc;"; an empty password gives an empty connect
    // string.
    return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
}

bool NotesDatabase::hasNoteFields(Database &db, const QString &tableName, DbError *error)
{
    return hasNoteFields(db.tableDefs(error), tableName, error);
}

// Only a table with no attributes whose name matches case-insensitively counts, and the first such
// table decides. Each numbered field must be present, matched case-insensitively; extra fields are
// allowed. The first missing field is reported as NotFound with its name, and a missing table is
// reported with the table's name.
bool NotesDatabase::hasNoteFields(const QList<TableDef> &tables, const QString &tableName, DbError *error)
{
    for (const TableDef &table : tables) {
        if (table.attributes != 0 || table.name.compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        for (int n = 1; n <= kNoteFieldCount; ++n) {
            const QString name = noteFieldName(n);
            const bool found = std::any_of(table.fields.cbegin(), table.fields.cend(), [&](const Field &f) {
                return f.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!found)
                return DbError::report(error, DbOutcome::NotFound, name);
        }
        return true;
    }
    return DbError::report(error, DbOutcome::NotFound, tableName);
}

// Opens, checks and closes again; any failure has already been shown by checkedDatabase.
bool NotesDatabase::checkDatabase(const QString &path, const QString &tableName)
{
    std::unique_ptr<Database> db = checkedDatabase(path, tableName);
    if (!db)
        return false;
    db->close();
    return true;
}

std::unique_ptr<Database> NotesDatabase::checkedDatabase(const QString &path, const QString &tableName)
{
    // The first open tries the configured password straight away: most files
    // have it, and no dialog needs building for it.
    QString connect = m_connect.isEmpty() ? configuredConnect() : m_connect;
    // When the configured password is tried first, attempts starts at 1, so the host's password
    // query knows one try has already failed.
    int attempts = m_connect.isEmpty() ? 1 : 0;
    if (!ensureSession())
        return nullptr;
    std::unique_ptr<Database> db;
    DbError openError;
    for (;;) {
        openError.clear();
        // Only WrongPassword leads to another try; an empty answer from the query ends the loop
        // with that error still set.
        db = m_session->openDatabase(path, false, true, connect, &openError);
        if (db || openError.outcome != DbOutcome::WrongPassword)
            break;
        connect = m_host.passwordQuery(attempts);
        if (connect.isEmpty())
            break;
        ++attempts;
    }
    if (!db) {
        showOpenFailure(path, openError, true);
        return nullptr;
    }
    // The password that worked is kept for later opens and for copies.
    if (!connect.isEmpty())
        m_connect = connect;

    // A file of some other program, or a damaged one, says what is wrong
    // instead of showing an empty wall or empty notes.
    DbError error;
    // What this file's own catalogue says, not what an earlier open of the same schema read.
    db->readDefinitionsFresh();
    bool result = hasNoteFields(*db, tableName, &error);
    // The quick check runs only when the fields were found. NotADatabase is turned into
    // ReadWriteFailed here because the file did open, so the message says the file is damaged and
    // left alone.
    if (result && !db->quickCheck(&error)) {
        result = false;
        if (error.outcome == DbOutcome::NotADatabase)
            error = DbError::make(DbOutcome::ReadWriteFailed);
    } else if (!result && error.outcome == DbOutcome::NotADatabase) {
        error = DbError::make(DbOutcome::ReadWriteFailed);
    }
    if (result)
        return db;
    db->close();
    showOpenFailure(path, error, true);
    return nullptr;
}

