#pragma once

#include "engine/DbError.h"
#include "engine/DbTypes.h"
#include "engine/Property.h"
#include "engine/TableDef.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Cursor;

// An open database: its table definitions, properties and cursors are
// reached from here; closing it (or destroying it) lets go of what it holds.
// A backend implements it (SqliteDatabase for files).
class Database
{
public:
    virtual ~Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    virtual QString name() const = 0;
    virtual bool isOpen() const = 0;
    virtual bool updatable() const = 0;
    virtual bool exclusive() const = 0;
    // The format version the database recorded when it was made ("3.0").
    virtual QString version() const = 0;
    // The sort order it was made with (Db::kGeneralSortOrder).
    virtual QString sortOrder() const = 0;

    virtual void close() = 0;

    // A quick check of the whole database: false with UnrecognisedFormat
    // when it finds damage.
    [[nodiscard]] virtual bool quickCheck(DbError *error = nullptr) = 0;

    // Copies the database whole into a new file at target (made 0600), a few
    // pages at a time; between runs after each step, so the caller can keep
    // its windows painted, and ends the copy (Cancelled) by returning false.
    // The copy records where it was made from (copiedFrom) and must pass an
    // integrity check, or it is removed again and false returned.
    [[nodiscard]] virtual bool backupTo(const QString &target, const std::function<bool()> &between,
                                        DbError *error = nullptr) = 0;
    // What this database is a copy of; empty for an original.
    virtual QString copiedFrom() = 0;

    // Reads table definitions from this database's own catalogue only, never
    // from what other opens of the same schema have read: for checking a
    // database that may have lost catalogue rows (a damaged copy).
    virtual void readDefinitionsFresh() = 0;

    // Ordinary tables (attributes 0) first, then the engine's own tables,
    // which carry the system-object attribute.
    virtual QList<TableDef> tableDefs(DbError *error = nullptr) = 0;
    // Creates the table with its fields and indexes.
    [[nodiscard]] virtual bool appendTableDef(const TableDef &table, DbError *error = nullptr) = 0;

    static Property createProperty(const QString &name, int type, const QVariant &value)
    {
        return Property{name, type, value};
    }
    [[nodiscard]] virtual bool appendProperty(const Property &property, DbError *error = nullptr) = 0;
    virtual QList<Property> properties(DbError *error = nullptr) = 0;

    // A cursor on the named table, positioned on its first record.
    [[nodiscard]] virtual std::unique_ptr<Cursor> openCursor(const QString &table,
                                                             Db::Access access = Db::Access::Writable,
                                                             DbError *error = nullptr) = 0;

    // Needs the database open exclusively; oldPassword must match the current one.
    [[nodiscard]] virtual bool newPassword(const QString &oldPassword, const QString &newPassword,
                                           DbError *error = nullptr) = 0;

protected:
    Database() = default;
};
