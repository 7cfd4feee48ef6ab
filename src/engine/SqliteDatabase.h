#pragma once

#include "engine/Database.h"
#include "platform/core/FileLock.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
class SqliteStatement;
class SqliteCursor;
class SqliteSession;

// A database that is an SQLite file, locked beside it while open.
class SqliteDatabase final : public Database
{
public:
    ~SqliteDatabase() override;

    QString name() const override { return m_path; }
    bool isOpen() const override { return m_db != nullptr; }
    bool updatable() const override { return !m_readOnly; }
    bool exclusive() const override { return m_exclusive; }
    QString version() const override;
    QString sortOrder() const override;

    void close() override;

    // SQLite's quick check.
    bool quickCheck(DbError *error) override;
    // SQLite's online backup; the copy records the real path of this file.
    bool backupTo(const QString &target, const std::function<bool()> &between, DbError *error) override;
    // The real path of the file this one is a copy of.
    QString copiedFrom() override;
    void readDefinitionsFresh() override { m_sharedDefinitions = false; }

    QList<TableDef> tableDefs(DbError *error) override;
    bool appendTableDef(const TableDef &table, DbError *error) override;
    bool appendProperty(const Property &property, DbError *error) override;
    QList<Property> properties(DbError *error) override;
    std::unique_ptr<Cursor> openCursor(const QString &table, Db::Access access, DbError *error) override;
    bool newPassword(const QString &oldPassword, const QString &newPassword, DbError *error) override;

private:
    // A fresh id for the catalogue, which keys the cache of table definitions.
    static QString newSchemaId();
    friend class SqliteSession;
    friend class SqliteCursor;
    SqliteDatabase(SqliteSession *session, const QString &path);

    bool openFile(bool create, bool exclusive, bool readOnly, int lockTimeoutMs, DbError *error);
    bool openFinishedCopy(DbError *error);
    bool initialiseNew(const QString &sortOrder, DbError *error);
    // Until journalOnDisk, which the end of the first transaction calls, changes are undone from memory.
    void undoInMemory();
    void journalOnDisk();
    bool checkFormat(DbError *error);
    bool checkPassword(const QString &connect, DbError *error);
    // After openFile: the format and password checked, then the database joins the session.
    bool checkOpened(const QString &connect, DbError *error);
    // The safety level set and the session's open transactions joined.
    void settle();
    QString info(const QString &key);
    bool setInfo(const QString &key, const QVariant &value, DbError *error);
    const TableDef *tableDef(const QString &name, DbError *error);

    // A statement prepared once per open database and reused.
    SqliteStatement *lease(const QString &sql);
    int runCached(const QString &sql);

    // Runs work inside a transaction of its own unless the session has one open.
    bool inTransaction(const std::function<bool(DbError *)> &work, DbError *error);

    bool beginLevel(int level);
    bool endLevel(int level, bool commit);
    DbError sqliteError(int code) const;

    SqliteSession *m_session;
    QString m_path;
    sqlite3 *m_db = nullptr;
    FileLock m_lock;
    bool m_readOnly = true;
    bool m_exclusive = false;
    bool m_createdFile = false;  // this open made the file
    bool m_undoInMemory = false;  // a new file's first transaction, which nobody else sees
    QHash<QString, TableDef> m_tables;  // by lower-case name, loaded on demand
    QString m_schemaId;                 // changes whenever a table is added
    bool m_sharedDefinitions = true;
    QList<SqliteCursor *> m_cursors;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_statements;
    QList<std::shared_ptr<SqliteStatement>> m_failed;  // unprepared statements, alive until close
};
