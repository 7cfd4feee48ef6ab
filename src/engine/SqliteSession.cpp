#include "engine/SqliteSession.h"

#include "engine/Engine.h"
#include "engine/SqliteDatabase.h"

#include <QFileInfo>

namespace {
// FolderMissing when the folder the path lies in does not exist.
bool folderMissing(const QString &path)
{
    return path.trimmed().isEmpty() || !QFileInfo(QFileInfo(path).absolutePath()).isDir();
}
}

SqliteSession::SqliteSession(Engine *engine) : Session(engine) {}

SqliteSession::~SqliteSession()
{
    close();
}

std::unique_ptr<Database> SqliteSession::createDatabase(const QString &path, const QString &sortOrder, DbError *error)
{
    if (folderMissing(path)) {
        DbError::report(error, DbError::make(DbOutcome::FolderMissing, path));
        return nullptr;
    }
    if (QFileInfo::exists(path)) {
        DbError::report(error, DbError::make(DbOutcome::DatabaseExists));
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(this, path));
    DbError e;
    const bool opened = db->openFile(true, true, false, engine()->lockTimeout(), &e);
    if (opened) {
        // Nobody opens the new file before its first transaction ends (its
        // makers build it under a name of their own and rename it into
        // place): the undo stays in memory, and the commit's one sync of the
        // file is all it costs; a file left by a crash is thrown away.
        db->undoInMemory();
        db->settle();
    }
    if (!opened || !db->initialiseNew(sortOrder, &e)) {
        const bool made = db->m_createdFile;
        db->close();
        if (made)
            QFile::remove(path);
        DbError::report(error, e ? e : DbError::make(DbOutcome::ReadWriteFailed));
        return nullptr;
    }
    // Without a transaction of the session's, the first one has ended already.
    if (m_level == 0)
        db->journalOnDisk();
    return db;
}

std::unique_ptr<Database> SqliteSession::openDatabase(const QString &path, bool exclusive, bool readOnly,
                                                  const QString &connect, DbError *error)
{
    if (folderMissing(path)) {
        DbError::report(error, DbError::make(DbOutcome::FolderMissing, path));
        return nullptr;
    }
    if (!QFileInfo(path).isFile()) {
        DbError::report(error, DbError::make(DbOutcome::FileNotFound, path));
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(this, path));
    DbError e;
    if (!db->openFile(false, exclusive, readOnly, engine()->lockTimeout(), &e) || !db->checkOpened(connect, &e)) {
        db->close();
        DbError::report(error, e ? e : DbError::make(DbOutcome::ReadWriteFailed));
        return nullptr;
    }
    return db;
}

std::unique_ptr<Database> SqliteSession::openCopy(const QString &path, const QString &connect, DbError *error)
{
    if (!QFileInfo(path).isFile()) {
        DbError::report(error, DbError::make(DbOutcome::FileNotFound, path));
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(this, path));
    DbError e;
    if (!db->openFinishedCopy(&e) || !db->checkFormat(&e) || !db->checkPassword(connect, &e)) {
        db->close();
        DbError::report(error, e ? e : DbError::make(DbOutcome::ReadWriteFailed));
        return nullptr;
    }
    return db;
}

bool SqliteSession::beginTrans(DbError *error)
{
    const int level = m_level + 1;
    for (SqliteDatabase *db : std::as_const(m_databases)) {
        if (!db->beginLevel(level)) {
            DbError::report(error, DbError::make(DbOutcome::ReadWriteFailed));
            return false;
        }
    }
    m_level = level;
    return true;
}

bool SqliteSession::commitTrans(DbError *error)
{
    return endTransaction(true, error);
}

bool SqliteSession::rollback(DbError *error)
{
    return endTransaction(false, error);
}

bool SqliteSession::endTransaction(bool commit, DbError *error)
{
    if (m_level == 0)
        return true;
    bool ok = true;
    for (SqliteDatabase *db : std::as_const(m_databases))
        ok = db->endLevel(m_level, commit) && ok;
    --m_level;
    if (!ok)
        DbError::report(error, DbError::make(DbOutcome::ReadWriteFailed));
    return ok;
}

void SqliteSession::close()
{
    // Each database lets go of this session as it closes.
    const QList<SqliteDatabase *> open = m_databases;
    for (SqliteDatabase *db : open)
        db->close();
    m_databases.clear();
    m_level = 0;
}

void SqliteSession::attach(SqliteDatabase *db)
{
    if (!m_databases.contains(db))
        m_databases.append(db);
}

void SqliteSession::detach(SqliteDatabase *db)
{
    m_databases.removeAll(db);
    if (m_databases.isEmpty())
        m_level = 0;
}
