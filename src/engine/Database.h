#pragma once

#include "engine/DbError.h"
#include "engine/Property.h"
#include "engine/TableDef.h"
#include "platform/core/FileLock.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
class SqliteStatement;
class Cursor;
class Session;

// An open database file. Its table definitions, properties and cursors
// are reached from here; closing it (or destroying it) lets go of its lock.
class Database
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString name() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    bool updatable() const { return !m_readOnly; }
    bool exclusive() const { return m_exclusive; }
    // "3.0" for a file created with format option 32.
    QString version() const;
    QString locale() const;

    void close();

    // SQLite's quick check of the whole file: false with UnrecognisedFormat
    // when it finds damage.
    [[nodiscard]] bool quickCheck(DbError *error = nullptr);

    // Copies the open file whole into a new file at target (made 0600) with
    // SQLite's online backup, a few pages at a time; between runs after each
    // step, so the caller can keep its windows painted, and ends the copy
    // (Cancelled) by returning false. The copy records the real path of the
    // file it was made of (copiedFrom), and must pass SQLite's integrity
    // check, or it is removed again and false returned.
    [[nodiscard]] bool backupTo(const QString &target, const std::function<bool()> &between,
                                DbError *error = nullptr);
    // The real path of the file this one is a copy of; empty for an original.
    QString copiedFrom();

    // Reads table definitions from this file's own catalogue only, never from
    // the definitions other opens of the same schema have read: for checking
    // a file that may have lost catalogue rows (a damaged copy).
    void readDefinitionsFresh() { m_sharedDefinitions = false; }

    // Ordinary tables (attributes 0) first, then the engine's own tables,
    // which carry the system-object attribute.
    QList<TableDef> tableDefs(DbError *error = nullptr);
    // Creates the table with its fields and indexes.
    [[nodiscard]] bool appendTableDef(const TableDef &table, DbError *error = nullptr);

    static Property createProperty(const QString &name, int type, const QVariant &value);
    [[nodiscard]] bool appendProperty(const Property &property, DbError *error = nullptr);
    QList<Property> properties(DbError *error = nullptr);

    // A table-type cursor on the named table, positioned on its first record.
    [[nodiscard]] std::unique_ptr<Cursor> openCursor(const QString &table, int type = 1, int options = 0,
                                             DbError *error = nullptr);

    // Needs the database open exclusively; oldPassword must match the current one.
    [[nodiscard]] bool newPassword(const QString &oldPassword, const QString &newPassword, DbError *error = nullptr);

private:
    // A fresh id for the catalogue, which keys the cache of table definitions.
    static QString newSchemaId();
    friend class Session;
    friend class Cursor;
    Database(Session *session, const QString &path);

    bool openFile(bool create, bool exclusive, bool readOnly, int lockTimeoutMs, DbError *error);
    bool openFinishedCopy(DbError *error);
    bool initialiseNew(const QString &locale, int options, DbError *error);
    bool checkFormat(DbError *error);
    bool checkPassword(const QString &connect, DbError *error);
    QString info(const QString &key);
    bool setInfo(const QString &key, const QVariant &value, DbError *error);
    const TableDef *tableDef(const QString &name, DbError *error);

    // Runs work inside a transaction of its own unless the session has one open.
    // A statement prepared once per open database and reused.
    SqliteStatement *lease(const QString &sql);
    int runCached(const QString &sql);

    bool inTransaction(const std::function<bool(DbError *)> &work, DbError *error);

    bool beginLevel(int level);
    bool endLevel(int level, bool commit);
    DbError sqliteError(int code) const;

    Session *m_session;
    QString m_path;
    sqlite3 *m_db = nullptr;
    FileLock m_lock;
    bool m_readOnly = true;
    bool m_exclusive = false;
    bool m_createdFile = false;  // this open made the file
    QHash<QString, TableDef> m_tables;  // by lower-case name, loaded on demand
    QString m_schemaId;                 // changes whenever a table is added
    bool m_sharedDefinitions = true;
    QList<Cursor *> m_cursors;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_statements;
    QList<std::shared_ptr<SqliteStatement>> m_failed;  // unprepared statements, alive until close
};
