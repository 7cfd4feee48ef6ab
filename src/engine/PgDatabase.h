#pragma once

#include "engine/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class PgConnection;
class PgCursor;

// A notes database kept on a PostgreSQL server: the same tables, field names
// and values as a file, so a record moves between them unchanged. A
// database opened exclusively works in a transaction of its own: a record
// it seeks is locked against other writers until its change is committed,
// which update() does at once (or takes back when a step failed). Every change is announced to the other sessions on the server
// (kChangeChannel, "table key") once it is committed.
class PgDatabase final : public Database
{
public:
    static constexpr const char *kChangeChannel = "quillbox_changes";
    // The notice a restore sends on that channel: every note was replaced.
    static constexpr const char *kReplacedNotice = "replaced";
    // The engine's own table of database properties.
    static constexpr const char *kPropertiesTable = "_engine_properties";

    // Opens the database the connection leads to. readOnly opens refuse
    // every change; exclusive ones begin their transaction here.
    [[nodiscard]] static std::unique_ptr<PgDatabase> open(std::shared_ptr<PgConnection> connection, bool exclusive,
                                                          bool readOnly, DbError *error = nullptr);
    // Reads what an open asks first (the tables' definitions, whether the login
    // may change them) on a connection nobody uses yet, as its next open would:
    // a connection made ahead of time has them ready, and that open takes them.
    static bool readAhead(PgConnection &connection, DbError *error = nullptr);
    ~PgDatabase() override;

    QString name() const override;
    bool isOpen() const override { return m_connection != nullptr; }
    // Not opened read-only, and the login's role may change every ordinary table.
    bool updatable() const override;
    bool exclusive() const override { return m_exclusive; }
    QString version() const override;
    QString sortOrder() const override;
    PgConnection &connection() const { return *m_connection; }

    // Commits what an exclusive open changed, unless a change failed.
    void close() override;
    // Closes and reports whether what was changed is on the server.
    [[nodiscard]] bool commitAndClose(DbError *error = nullptr);

    // The server answers, so its tables can be read.
    bool quickCheck(DbError *error = nullptr) override;
    // Not yet: a server's notes are not copied into a file from here.
    bool backupTo(const QString &target, const std::function<bool()> &between, DbError *error = nullptr) override;
    QString copiedFrom() override { return QString(); }
    void readDefinitionsFresh() override;

    // Tables of the database's schema; the engine's own ones carry the system-object attribute.
    QList<TableDef> tableDefs(DbError *error = nullptr) override;
    bool appendTableDef(const TableDef &table, DbError *error = nullptr) override;
    // Whether this login may change the table's records (its role's rights).
    bool mayChange(const QString &table) const;

    bool appendProperty(const Property &property, DbError *error = nullptr) override;
    QList<Property> properties(DbError *error = nullptr) override;

    std::unique_ptr<Cursor> openCursor(const QString &table, Db::Access access = Db::Access::Writable,
                                       DbError *error = nullptr) override;
    // The server keeps its own logins and passwords: there is nothing to set in the database.
    bool newPassword(const QString &oldPassword, const QString &newPassword, DbError *error = nullptr) override;

private:
    friend class PgCursor;
    PgDatabase(std::shared_ptr<PgConnection> connection, bool exclusive, bool readOnly);
    const TableDef *tableDef(const QString &name, DbError *error);
    QList<TableDef> readTableDefs(DbError *error);
    // A failed statement inside the transaction spoils it: close takes everything back.
    void failed() { m_spoiled = true; }
    // In an open of its own, a change is committed as soon as it is made, so
    // the caller learns whether it reached the server; the next change gets
    // a new transaction. Inside the session's transaction nothing is done.
    bool commitChange(DbError *error);

    std::shared_ptr<PgConnection> m_connection;
    bool m_exclusive = false;
    bool m_readOnly = true;
    bool m_spoiled = false;
    bool m_ownTransaction = false;
    mutable int m_mayChangeAll = -1;  // -1 not asked yet
};
