/*
 * Opens, creates, checks, copies and secures an SQLite file that carries this engine's own
 * catalogue tables, and runs its transactions. An open is a sequence: openFile takes the lock
 * beside the file and opens the connection, then either initialiseNew builds the catalogue in a
 * new file or checkOpened verifies the header id and password; settle then joins the session's
 * open transaction levels. Prepared statements are cached by SQL text in lease and live until
 * close. Cursors opened here keep a back-pointer that close clears, and writes go through
 * inTransaction, which nests as a savepoint inside any session transaction.
 */
#include "engine/SqliteDatabase.h"

#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/SqliteCursor.h"
#include "engine/SqliteSession.h"
#include "engine/SqliteStatement.h"
#include "platform/core/FileSystem.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <sqlite3.h>
#include <unistd.h>

namespace {
// Marks files of this engine in the SQLite header ("NDBE").
constexpr int kApplicationId = 0x4E444245;

// The five catalogue tables every new file gets. Their name columns use COLLATE NOCASE, so lookups
// by table, field, index or property name ignore case.
const char *const kSchema[] = {
    "CREATE TABLE _engine_info(key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE _engine_tables(name TEXT PRIMARY KEY COLLATE NOCASE, attributes INTEGER NOT NULL)",
    "CREATE TABLE _engine_fields(table_name TEXT COLLATE NOCASE, ordinal INTEGER, name TEXT COLLATE NOCASE,"
    " type INTEGER, size INTEGER, attributes INTEGER, allow_zero_length INTEGER, required INTEGER,"
    " PRIMARY KEY(table_name, ordinal))",
    "CREATE TABLE _engine_indexes(table_name TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, fields TEXT,"
    " is_unique INTEGER, is_primary INTEGER, PRIMARY KEY(table_name, name))",
    "CREATE TABLE _engine_properties(name TEXT PRIMARY KEY COLLATE NOCASE, type INTEGER, value TEXT)",
};

// Pulls the password out of a connect string, or returns an empty string when none is found.
QString passwordFrom(const QString &connect)
{
    // ";PWD=" + password + ";" as the program builds it: the password is
    // everything between, ";" and "=" included.
    static const QString kPrefix = QStringLiteral(";PWD=");
    // The whole string is taken as one password only when it both starts with ";PWD=" and ends
    // with ";", so ";PWD=a;b;" gives "a;b" rather than being split at the inner ";".
    if (connect.startsWith(kPrefix, Qt::CaseInsensitive) && connect.endsWith(QLatin1Char(';'))
        && connect.size() > kPrefix.size())
        return connect.mid(kPrefix.size(), connect.size() - kPrefix.size() - 1);
    // Otherwise the string is split on ";" and the first part whose key, trimmed and compared
    // without case, is "PWD" wins: "DSN=x; pwd =abc" gives "abc". A part with "=" first (eq == 0)
    // has no key and is skipped.
    const QStringList parts = connect.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return {};
}

QString randomHex(int bytes)
{
    // Each byte comes from the system generator, and hex encoding doubles the length: 16 bytes
    // become 32 characters.
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &c : data)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toHex());
}

QString passwordHash(const QString &salt, const QString &password)
{
    // The salt is hashed as Latin-1, which is enough because it is itself hex text, and the
    // password as UTF-8, concatenated in that order; the result is 64 hex characters of SHA-256.
    return QString::fromLatin1(
        QCryptographicHash::hash(salt.toLatin1() + password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The format version every new file records, as files made before this engine record it.
const QString kFormatVersion = QStringLiteral("3.0");

}

SqliteDatabase::SqliteDatabase(SqliteSession *session, const QString &path) : m_session(session), m_path(path) {}

SqliteDatabase::~SqliteDatabase()
{
    // Closing is harmless on a database that is already closed, because every step in close checks
    // for or clears its own state.
    close();
}

QString SqliteDatabase::newSchemaId()
{
    return randomHex(16);
}

void SqliteDatabase::close()
{
    // Cursors outlive this object's connection, so each is cut loose here rather than left
    // pointing at a closed database.
    for (SqliteCursor *rs : std::as_const(m_cursors))
        rs->m_db = nullptr;
    m_cursors.clear();
    // Statements are dropped before the connection closes, so none of them is still held when
    // sqlite3_close_v2 runs.
    m_statements.clear();
    m_failed.clear();
    if (m_db) {
        // An open transaction is rolled back by the close.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    // The lock is released only after the connection is gone, so no other process can open the
    // file while this one still has it open.
    m_lock.release();
    m_tables.clear();
    // Let go of the session both ways: a closed database never reaches it again.
    if (m_session)
        m_session->detach(this);
    m_session = nullptr;
}

bool SqliteDatabase::openFile(bool create, bool exclusive, bool readOnly, int lockTimeoutMs, DbError *error)
{
    // The lock comes first, and every failure below releases it again before returning.
    if (!m_lock.acquire(m_path, exclusive ? FileLock::Mode::Exclusive : FileLock::Mode::Shared, lockTimeoutMs))
        return DbError::report(error, DbOutcome::FileLocked, m_path);
    // Readers open writable when they may, so that a journal left by a writer
    // that died is rolled back; query_only keeps them from writing.
    // A new file is made by us, private to its owner; SQLite would give it the umask's permissions.
    if (create) {
        // Creating the file ourselves with mode 0600 means an existing file is never overwritten.
        // The error says DatabaseExists when the file is already there and CannotOpen for any
        // other failure.
        if (!FileSystem::createFile(m_path, 0600)) {
            m_lock.release();
            return DbError::report(error, QFileInfo::exists(m_path) ? DbOutcome::DatabaseExists : DbOutcome::CannotOpen, m_path);
        }
        m_createdFile = true;
    }
    const QFileInfo info(m_path);
    // A new file is treated as writable without asking, because this process has just created it.
    const bool writable = create || info.isWritable();
    // A connection is used only by the thread that opened it: no mutex around each call.
    int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here as well.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_lock.release();
        return DbError::report(error, DbOutcome::CannotOpen, m_path);
    }
    // If the session has gone away in the meantime, the database cannot join it; close releases
    // the lock and the connection.
    if (!m_session) {
        close();
        return DbError::report(error, DbOutcome::ObjectClosed);
    }
    // Extended codes are turned on, which is why sqliteError masks the code with 0xff before
    // comparing it with SQLITE_FULL.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, lockTimeoutMs);
    // A caller asked for write access to a file that cannot be written. When access() says the
    // file is writable after all, the cause is reported as EACCES; otherwise access's own errno,
    // such as EROFS, is reported.
    if (!readOnly && !writable) {
        // Read-only file, read-only file system or a folder we may not write: say which.
        const int why = ::access(QFile::encodeName(m_path).constData(), W_OK) == 0 ? EACCES : errno;
        close();
        DbError e = DbError::make(DbOutcome::CannotOpen, m_path);
        e.systemError = why;
        return DbError::report(error, e);
    }
    m_readOnly = readOnly;
    m_exclusive = exclusive;
    if (readOnly)
        Sqlite::exec(m_db, QStringLiteral("PRAGMA query_only=1"));
    m_session->attach(this);
    return true;
}

void SqliteDatabase::undoInMemory()
{
    m_undoInMemory = Sqlite::exec(m_db, QStringLiteral("PRAGMA journal_mode=MEMORY")) == SQLITE_OK;
}

void SqliteDatabase::journalOnDisk()
{
    // Rollback journal, not WAL: the file may live on a network share.
    if (std::exchange(m_undoInMemory, false) && m_db)
        Sqlite::exec(m_db, QStringLiteral("PRAGMA journal_mode=DELETE"));
}

// Called only after the checks pass. With two session levels open, the loop runs BEGIN and then
// SAVEPOINT level2, so this database's transaction depth matches the session's.
void SqliteDatabase::settle()
{
    // Outside any transaction: SQLite refuses to change the safety level inside one.
    Sqlite::exec(m_db, QStringLiteral("PRAGMA synchronous=FULL"));
    for (int level = 1; level <= m_session->transactionLevel(); ++level)
        beginLevel(level);
}

bool SqliteDatabase::checkOpened(const QString &connect, DbError *error)
{
    // Both checks under one shared lock: the schema, the header and the
    // engine's own table are read in one go rather than one lock each.
    const bool own = Sqlite::exec(m_db, QStringLiteral("BEGIN")) == SQLITE_OK;
    const bool ok = checkFormat(error) && checkPassword(connect, error);
    if (own)
        Sqlite::exec(m_db, QStringLiteral("COMMIT"));
    if (ok)
        settle();
    return ok;
}

// Opens a finished copy read-only with no lock file and no session transactions joined. The URI
// form is needed for the immutable parameter, and the path is made absolute for the file: URL.
bool SqliteDatabase::openFinishedCopy(DbError *error)
{
    // Immutable: SQLite takes none of its locks and never looks for a journal.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath());
    uri.setQuery(QStringLiteral("immutable=1"));
    const int rc = sqlite3_open_v2(uri.toEncoded().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // A failure to open and a missing session are reported the same way, as CannotOpen.
    if (rc != SQLITE_OK || !m_session) {
        close();
        return DbError::report(error, DbOutcome::CannotOpen, m_path);
    }
    sqlite3_extended_result_codes(m_db, 1);
    m_readOnly = true;
    m_exclusive = false;
    Sqlite::exec(m_db, QStringLiteral("PRAGMA query_only=1"));
    m_session->attach(this);
    return true;
}

bool SqliteDatabase::initialiseNew(const QString &sortOrder, DbError *error)
{
    // The application id is written before the savepoint and is not checked; checkFormat is what
    // later rejects a file without it.
    Sqlite::exec(m_db, QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
    return inTransaction(
        [&](DbError *e) {
            // Each schema table is created inside the savepoint, so a failure part way rolls back
            // every table already made as well as the info rows.
            for (const char *sql : kSchema) {
                const int rc = Sqlite::exec(m_db, QString::fromLatin1(sql));
                if (rc != SQLITE_OK) {
                    DbError::report(e, sqliteError(rc));
                    return false;
                }
            }
            // A fresh schema id is stored with the new file, so cached definitions from any other
            // file are never used for this one.
            m_schemaId = newSchemaId();
            return setInfo(QStringLiteral("locale"), sortOrder, e) && setInfo(QStringLiteral("version"), kFormatVersion, e)
                   && setInfo(QStringLiteral("schema_id"), m_schemaId, e);
        },
        error);
}

bool SqliteDatabase::checkFormat(DbError *error)
{
    StatementLease id(lease(QStringLiteral("PRAGMA application_id")));
    const int rc = id->step();
    // A file SQLite cannot read says why (damaged, not a database, no permission, in use).
    if (rc != SQLITE_ROW)
        return DbError::report(error, sqliteError(rc));
    if (id->column(0).toInt() != kApplicationId)
        return DbError::report(error, DbOutcome::NotADatabase, m_path);
    return true;
}

bool SqliteDatabase::checkPassword(const QString &connect, DbError *error)
{
    // Also proves the engine's own tables are there. The table holds a handful
    // of rows: a plain walk is cheaper to prepare than a lookup of three keys.
    StatementLease q(lease(QStringLiteral("SELECT key, value FROM _engine_info")));
    // A statement that fails to prepare means the catalogue table is missing, which is taken to
    // mean this is not one of our databases.
    if (!q->isValid())
        return DbError::report(error, DbOutcome::NotADatabase, m_path);
    QString salt, hash;
    while (q->step() == SQLITE_ROW) {
        const QString key = q->column(0).toString();
        if (key == QLatin1String("password_hash"))
            hash = q->column(1).toString();
        else if (key == QLatin1String("password_salt"))
            salt = q->column(1).toString();
        else if (key == QLatin1String("schema_id"))
            m_schemaId = q->column(1).toString();
    }
    // A file with no stored hash has no password, so any connect string is accepted. Otherwise the
    // password from the connect string is hashed with the stored salt and compared; a missing salt
    // hashes as an empty string.
    if (hash.isEmpty() || passwordHash(salt, passwordFrom(connect)) == hash)
        return true;
    return DbError::report(error, DbOutcome::WrongPassword);
}

QString SqliteDatabase::info(const QString &key)
{
    StatementLease q(lease(QStringLiteral("SELECT value FROM _engine_info WHERE key=?")));
    q->bind(1, key);
    // A missing key gives an empty string, with no separate error.
    return q->step() == SQLITE_ROW ? q->column(0).toString() : QString();
}

bool SqliteDatabase::setInfo(const QString &key, const QVariant &value, DbError *error)
{
    StatementLease q(lease(QStringLiteral("INSERT OR REPLACE INTO _engine_info(key, value) VALUES(?, ?)")));
    q->bindAll({key, value});
    const int rc = q->step();
    // REPLACE lets the same key be written again, so setting a password a second time updates its
    // rows instead of failing.
    return rc == SQLITE_DONE || DbError::report(error, sqliteError(rc));
}

QString SqliteDatabase::version() const
{
    // info leases statements, which changes the cache, hence the const_cast. A closed database
    // gives an empty string.
    return m_db ? const_cast<SqliteDatabase *>(this)->info(QStringLiteral("version")) : QString();
}

QString SqliteDatabase::sortOrder() const
{
    return m_db ? const_cast<SqliteDatabase *>(this)->info(QStringLiteral("locale")) : QString();
}

// Returns a statement owned by this database, never by the caller; the pointer is valid until
// close.
SqliteStatement *SqliteDatabase::lease(const QString &sql)
{
    auto found = m_statements.constFind(sql);
    if (found != m_statements.constEnd())
        return found.value().get();
    auto statement = std::make_shared<SqliteStatement>(m_db, sql);
    // A statement that did not prepare is handed out all the same: its step reports the error.
    if (statement->isValid())
        m_statements.insert(sql, statement);
    else
        m_failed.append(statement);
    return statement.get();
}

int SqliteDatabase::runCached(const QString &sql)
{
    StatementLease s(lease(sql));
    const int rc = s->step();
    // For callers that only care about success, both "done" and "a row came back" count as
    // SQLITE_OK.
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

bool SqliteDatabase::inTransaction(const std::function<bool(DbError *)> &work, DbError *error)
{
    // A savepoint begins a transaction when none is open and nests inside the session's
    // transaction otherwise, so the same code covers both cases.
    const int begun = runCached(QStringLiteral("SAVEPOINT engine_op"));
    if (begun != SQLITE_OK)
        return DbError::report(error, sqliteError(begun));
    DbError e;
    if (work(&e)) {
        // The engine's beforeCommit hook, when set, runs inside the savepoint just before the
        // release, so anything it writes is committed or rolled back together with the work.
        if (m_session && m_session->engine() && m_session->engine()->beforeCommit())
            m_session->engine()->beforeCommit()();
        const int rc = runCached(QStringLiteral("RELEASE engine_op"));
        if (rc == SQLITE_OK)
            return true;
        e = sqliteError(rc);
    }
    // Savepoint names nest. ROLLBACK TO undoes the work but leaves engine_op on the stack, so the
    // RELEASE is still needed to remove it.
    runCached(QStringLiteral("ROLLBACK TO engine_op"));
    runCached(QStringLiteral("RELEASE engine_op"));
    // A failure always carries its number, even from a step that forgot to say.
    if (!e)
        e = DbError::make(DbOutcome::ReadWriteFailed);
    return DbError::report(error, e);
}

bool SqliteDatabase::beginLevel(int level)
{
    if (!m_db)
        return false;
    // Level 1 is the real transaction; each deeper level is a savepoint named after its number,
    // which endLevel relies on to find it again.
    const QString sql = level == 1 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT level%1").arg(level);
    return Sqlite::exec(m_db, sql) == SQLITE_OK;
}

bool SqliteDatabase::endLevel(int level, bool commit)
{
    if (!m_db)
        return false;
    if (level == 1) {
        // journalOnDisk runs whether the outcome was commit or rollback, so a new file's in-memory
        // journal lasts exactly one top-level transaction.
        const bool ended = Sqlite::exec(m_db, commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) == SQLITE_OK;
        journalOnDisk();
        return ended;
    }
    const QString name = QStringLiteral("level%1").arg(level);
    // The savepoint is released after a rollback too, so the next level with the same number can
    // be opened again cleanly.
    if (!commit)
        Sqlite::exec(m_db, QStringLiteral("ROLLBACK TO ") + name);
    return Sqlite::exec(m_db, QStringLiteral("RELEASE ") + name) == SQLITE_OK;
}

DbError SqliteDatabase::sqliteError(int code) const
{
    // The message and the system errno are read from the connection while it is open; once it is
    // closed, neither is available.
    DbError e = Sqlite::toDbError(code, m_path, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
    e.systemError = m_db ? sqlite3_system_errno(m_db) : 0;
    // A full disk may come without an errno of its own; ENOSPC is put in so the error still names
    // the cause.
    if (e.systemError == 0 && (code & 0xff) == SQLITE_FULL)
        e.systemError = ENOSPC;
    return e;
}

QString SqliteDatabase::copiedFrom()
{
    return m_db ? info(QStringLiteral("copied_from")) : QString();
}

bool SqliteDatabase::backupTo(const QString &target, const std::function<bool()> &between, DbError *error)
{
    // Copies the file in steps of 256 pages. between is called after each step that did not
    // finish; if it returns false, the copy is cancelled and deleted.
    constexpr int kPagesPerStep = 256;
    if (!m_db)
        return DbError::report(error, DbOutcome::ObjectClosed);
    // The target is created by this process, with owner-only permissions, and an existing file is
    // refused. errno is read right after the call so it still describes that failure.
    if (!FileSystem::createFile(target, 0600)) {
        DbError e = DbError::make(QFileInfo::exists(target) ? DbOutcome::DatabaseExists : DbOutcome::CannotOpen, target);
        e.systemError = errno;
        return DbError::report(error, e);
    }
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    bool whole = false;
    bool cancelled = false;
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", m_db, "main");
        if (backup) {
            do {
                rc = sqlite3_backup_step(backup, kPagesPerStep);
                if (between && rc != SQLITE_DONE && !between()) {
                    cancelled = true;
                    break;
                }
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            sqlite3_backup_finish(backup);
        } else {
            // When the backup could not start, the copy connection's error code stands in for the
            // step result.
            rc = sqlite3_errcode(copy);
        }
        if (rc == SQLITE_DONE && !cancelled) {
            // Which file this is a copy of: a copy found later is never taken for another file's.
            const QString source = QFileInfo(m_path).canonicalFilePath();
            sqlite3_stmt *record = nullptr;
            sqlite3_prepare_v2(copy, "INSERT OR REPLACE INTO _engine_info(key, value) VALUES('copied_from', ?)", -1,
                               &record, nullptr);
            // The canonical path is used when it can be found, so two paths to the same file
            // record the same source; m_path is the fallback.
            const QByteArray utf8 = (source.isEmpty() ? m_path : source).toUtf8();
            if (record)
                sqlite3_bind_text(record, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            // If the insert failed to prepare, the copy connection's error is used instead of a
            // step result.
            const int recorded = record ? sqlite3_step(record) : sqlite3_errcode(copy);
            sqlite3_finalize(record);
            if (recorded != SQLITE_DONE)
                rc = recorded;
        }
        if (rc == SQLITE_DONE && !cancelled) {
            sqlite3_stmt *check = nullptr;
            // One integrity_check row reading "ok" is the only outcome that counts as a whole
            // copy.
            sqlite3_prepare_v2(copy, "PRAGMA integrity_check(1)", -1, &check, nullptr);
            whole = check && sqlite3_step(check) == SQLITE_ROW
                    && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") == 0;
            sqlite3_finalize(check);
        }
    }
    // When every step finished but the check failed, the copy is reported as NotADatabase.
    DbError e = cancelled            ? DbError::make(DbOutcome::Cancelled)
                : rc == SQLITE_DONE ? DbError::make(DbOutcome::NotADatabase, target)
                                    : Sqlite::toDbError(rc, target);
    e.systemError = copy ? sqlite3_system_errno(copy) : 0;
    // A full disk may come without an errno of its own.
    if (e.systemError == 0 && (rc & 0xff) == SQLITE_FULL)
        e.systemError = ENOSPC;
    sqlite3_close_v2(copy);
    if (whole)
        return true;
    // Any copy that is not whole is deleted, so a failed or cancelled backup never leaves a
    // partial file behind.
    QFile::remove(target);
    return DbError::report(error, e);
}

bool SqliteDatabase::quickCheck(DbError *error)
{
    if (!m_db)
        return DbError::report(error, DbOutcome::ObjectClosed);
    // The limit of 1 makes SQLite stop at the first problem it finds; a healthy file gives one row
    // reading "ok".
    StatementLease q(lease(QStringLiteral("PRAGMA quick_check(1)")));
    const int rc = q->step();
    if (rc != SQLITE_ROW)
        return DbError::report(error, sqliteError(rc));
    if (q->column(0).toString() != QLatin1String("ok"))
        return DbError::report(error, DbOutcome::NotADatabase, m_path);
    return true;
}

std::unique_ptr<Cursor> SqliteDatabase::openCursor(const QString &table, Db::Access access, DbError *error)
{
    if (!m_db) {
        DbError::report(error, DbOutcome::ObjectClosed);
        return nullptr;
    }
    const TableDef *def = tableDef(table, error);
    if (!def)
        return nullptr;
    // A cursor is read-only when either the database or the requested access is; it is listed in
    // m_cursors so close can detach it.
    std::unique_ptr<SqliteCursor> rs(new SqliteCursor(this, *def, m_readOnly || access == Db::Access::ReadOnly));
    m_cursors.append(rs.get());
    return rs;
}

bool SqliteDatabase::newPassword(const QString &oldPassword, const QString &newPassword, DbError *error)
{
    if (!m_db)
        return DbError::report(error, DbOutcome::ObjectClosed);
    // Changing the password needs an exclusive, writable open, so no other connection can hold the
    // file open while its password changes.
    if (!m_exclusive)
        return DbError::report(error, DbOutcome::PasswordChangeWhileShared);
    if (m_readOnly)
        return DbError::report(error, DbOutcome::ReadOnly);
    const QString hash = info(QStringLiteral("password_hash"));
    // With no stored hash, the old password must be given as empty.
    const bool oldFits = hash.isEmpty() ? oldPassword.isEmpty()
                                        : passwordHash(info(QStringLiteral("password_salt")), oldPassword) == hash;
    if (!oldFits)
        return DbError::report(error, DbOutcome::WrongPassword);
    return inTransaction(
        [&](DbError *e) {
            // An empty new password deletes both the salt and the hash rows, which leaves
            // checkPassword accepting any connect string.
            if (newPassword.isEmpty()) {
                StatementLease del(lease(QStringLiteral("DELETE FROM _engine_info WHERE key IN ('password_salt', 'password_hash')")));
                const int rc = del->step();
                return rc == SQLITE_DONE || DbError::report(e, sqliteError(rc));
            }
            QByteArray salt(16, Qt::Uninitialized);
            // Four 32-bit words fill the 16-byte buffer exactly; hex encoding turns it into a
            // 32-character salt.
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
            const QString saltText = QString::fromLatin1(salt.toHex());
            return setInfo(QStringLiteral("password_salt"), saltText, e)
                   && setInfo(QStringLiteral("password_hash"), passwordHash(saltText, newPassword), e);
        },
        error);
}
