#pragma once

#include "engine/DbError.h"
#include "engine/DbTypes.h"
#include "engine/Property.h"
#include "engine/TableDef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class PgConnection;
class PgCursor;

// A notes database kept on a PostgreSQL server: the same tables, field names
// and values as a file, so a record moves between them unchanged. A
// database opened exclusively works in one transaction of its own: the
// records it seeks to change are locked against other writers until it
// closes, which commits what it changed (or takes it all back when a step
// failed). Every change is announced to the other sessions on the server
// (kChangeChannel, "table key") once it is committed.
class PgDatabase
{
public:
    static constexpr const char *kChangeChannel = "quillbox_changes";
    // The engine's own table of database properties.
    static constexpr const char *kPropertiesTable = "_engine_properties";

    // Opens the database the connection leads to. readOnly opens refuse
    // every change; exclusive ones begin their transaction here.
    [[nodiscard]] static std::unique_ptr<PgDatabase> open(std::shared_ptr<PgConnection> connection, bool exclusive,
                                                          bool readOnly, DbError *error = nullptr);
    ~PgDatabase();
    PgDatabase(const PgDatabase &) = delete;
    PgDatabase &operator=(const PgDatabase &) = delete;

    QString name() const;
    bool isOpen() const { return m_connection != nullptr; }
    bool updatable() const { return !m_readOnly; }
    bool exclusive() const { return m_exclusive; }
    PgConnection &connection() const { return *m_connection; }

    // Commits what an exclusive open changed, unless a change failed.
    void close();
    // Closes and reports whether what was changed is on the server.
    [[nodiscard]] bool commitAndClose(DbError *error = nullptr);

    // The server answers, so its tables can be read.
    [[nodiscard]] bool quickCheck(DbError *error = nullptr);

    // Tables of the database's schema; the engine's own ones carry the system-object attribute.
    QList<TableDef> tableDefs(DbError *error = nullptr);
    [[nodiscard]] bool appendTableDef(const TableDef &table, DbError *error = nullptr);
    // Whether this login may change the table's records (its role's rights).
    bool mayChange(const QString &table);

    [[nodiscard]] bool appendProperty(const Property &property, DbError *error = nullptr);
    QList<Property> properties(DbError *error = nullptr);

    [[nodiscard]] std::unique_ptr<PgCursor> openCursor(const QString &table, Db::Access access = Db::Access::Writable,
                                                       DbError *error = nullptr);

private:
    friend class PgCursor;
    PgDatabase(std::shared_ptr<PgConnection> connection, bool exclusive, bool readOnly);
    const TableDef *tableDef(const QString &name, DbError *error);
    // A failed statement inside the transaction spoils it: close takes everything back.
    void failed() { m_spoiled = true; }

    std::shared_ptr<PgConnection> m_connection;
    bool m_exclusive = false;
    bool m_readOnly = true;
    bool m_spoiled = false;
    bool m_ownTransaction = false;
    QHash<QString, TableDef> m_tables;  // by lower-case name
};
