/*
 * Maintains the table catalogue of an engine file: it checks new table definitions, creates their
 * SQLite tables and indexes, records them in the catalogue tables, and reads them back.
 * Definitions found are cached per database in m_tables and, across every open of any file, in a
 * shared cache keyed by schema id; adding a table changes that id, so stale entries are never
 * used. Named properties are stored and listed here too. Writes go through inTransaction and read
 * through statements from lease.
 */
#include "engine/SqliteDatabase.h"

#include "engine/DbTypes.h"
#include "engine/SqliteStatement.h"
#include "platform/core/FileSystem.h"
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <sqlite3.h>
#include <unistd.h>

namespace {
const QString kReservedPrefix = QStringLiteral("_engine_");
const char *const kEngineTables[] = {"_engine_info", "_engine_tables", "_engine_fields", "_engine_indexes",
                                     "_engine_properties"};

// Names may not be empty, too long, begin with a blank or hold . ! ` [ ] or control characters.
bool validName(const QString &name)
{
    // Besides the characters below, a name may not be longer than 64 characters or start with the
    // reserved prefix in any case, so no user object can clash with the engine's own tables and
    // indexes.
    if (name.isEmpty() || name.size() > 64 || name.front().isSpace() || name.startsWith(kReservedPrefix, Qt::CaseInsensitive))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 32 || QStringLiteral(".!`[]").contains(c))
            return false;
    return true;
}

// Table definitions by schema id, shared by every open of any file: a
// definition never changes once its table exists, and adding a table gives
// the file a new schema id. A few schemas are kept (the notes file, its
// backups being checked); past that the cache starts again.
constexpr qsizetype kMostKnownSchemas = 16;

// Returns the definitions cached for one schema id. Asking for a 17th id empties the whole cache
// first, so the shared cache never holds more than 16 schemas.
QHash<QString, TableDef> &knownTables(const QString &schemaId)
{
    static QHash<QString, QHash<QString, TableDef>> known;
    if (!known.contains(schemaId) && known.size() >= kMostKnownSchemas)
        known.clear();
    return known[schemaId];
}

QString columnType(const Field &f)
{
    // An auto-increment field becomes SQLite's rowid alias. appendTableDef relies on this and
    // makes no separate index for a key on that field alone.
    if (f.attributes & Db::kAutoIncrField)
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    switch (f.type) {
    case Db::Text:
    case Db::Memo:
        return QStringLiteral("TEXT");
    case Db::Single:
    case Db::Double:
        return QStringLiteral("REAL");
    // Every type other than text and floating point is stored as INTEGER.
    default:
        return QStringLiteral("INTEGER");
    }
}

QString physicalIndexName(const QString &table, const QString &index)
{
    // For example, table Notes with index ByDate gives _engine_ix_Notes_ByDate. The reserved
    // prefix means it cannot collide with a user's own table name.
    return kReservedPrefix + QStringLiteral("ix_") + table + QLatin1Char('_') + index;
}
}

namespace {
// Checks a new table's fields and indexes and settles their sizes and
// attributes; the columns of its CREATE TABLE come back in columns.
bool settledDefinition(TableDef &def, QStringList &columns, DbError *error)
{
    // Works on a copy that the caller may change: ordinals are renumbered from 0 in list order and
    // sizes are overwritten.
    int autoFields = 0;
    for (int i = 0; i < def.fields.size(); ++i) {
        Field &f = def.fields[i];
        f.ordinalPosition = i;
        if (!validName(f.name))
            return DbError::report(error, DbOutcome::InvalidName, f.name);
        if (!Db::isKnownType(f.type))
            return DbError::report(error, DbOutcome::InvalidFieldType);
        if (f.type == Db::Text) {
            // A text field without a size gets 50. Sizes up to 255 are allowed and larger ones are
            // refused.
            if (f.size <= 0)
                f.size = 50;
            if (f.size > 255)
                return DbError::report(error, DbOutcome::InvalidArgument);
        } else {
            f.size = Db::fixedSize(f.type);
        }
        if (f.attributes & Db::kAutoIncrField) {
            // Only a Long may auto-increment, and only one field per table; a second such field
            // fails here, when the counter reaches 2.
            if (f.type != Db::Long || ++autoFields > 1)
                return DbError::report(error, DbOutcome::InvalidArgument);
            f.attributes |= Db::kFixedField;
        }
        if (f.type != Db::Text && f.type != Db::Memo)
            f.allowZeroLength = false;
        // Columns are built as the fields go; on failure the caller drops the partial list.
        columns << Sqlite::quoted(f.name) + QLatin1Char(' ') + columnType(f);
    }
    int primaries = 0;
    for (const Index &i : std::as_const(def.indexes)) {
        if (!validName(i.name))
            return DbError::report(error, DbOutcome::InvalidName, i.name);
        if (i.fields.isEmpty())
            return DbError::report(error, DbOutcome::NoFieldDefined);
        // Field names are checked with def.field, which the catalogue later relies on:
        // appendTableDef dereferences that lookup without checking it again.
        for (const QString &name : i.fields)
            if (!def.field(name))
                return DbError::report(error, DbOutcome::NoSuchItem);
        // More than one primary index is reported as NameTaken.
        if (i.primary && ++primaries > 1)
            return DbError::report(error, DbOutcome::NameTaken);
    }
    return true;
}
}

const TableDef *SqliteDatabase::tableDef(const QString &name, DbError *error)
{
    const QString key = name.toLower();
    auto found = m_tables.constFind(key);
    if (found != m_tables.constEnd())
        return &found.value();
    // The shared cache is used only while a schema id is known and definitions are shared; the
    // value is copied into m_tables, so the pointer returned belongs to this database.
    if (m_sharedDefinitions && !m_schemaId.isEmpty()) {
        const QHash<QString, TableDef> &known = knownTables(m_schemaId);
        auto shared = known.constFind(key);
        if (shared != known.constEnd())
            return &m_tables.insert(key, shared.value()).value();
    }

    StatementLease fields(lease(QStringLiteral("SELECT name, type, size, attributes, allow_zero_length, required, "
                                                "table_name FROM _engine_fields WHERE table_name=? ORDER BY ordinal")));
    // table_name is a NOCASE column, so any casing of the name finds the rows. def.name then takes
    // the stored spelling, which is why indexes are bound with def.name rather than name.
    fields->bind(1, name);
    TableDef def;
    while (fields->step() == SQLITE_ROW) {
        Field f = TableDef::createField(fields->column(0).toString(), fields->column(1).toInt(), fields->column(2).toInt());
        f.attributes = fields->column(3).toInt();
        f.allowZeroLength = fields->column(4).toInt() != 0;
        f.required = fields->column(5).toInt() != 0;
        def.name = fields->column(6).toString();
        def.appendField(f);
    }
    // Every table of ours has fields: none means no such table.
    if (def.fields.isEmpty()) {
        DbError::report(error, DbOutcome::NotFound, name);
        return nullptr;
    }
    StatementLease indexes(lease(QStringLiteral("SELECT name, fields, is_unique, is_primary FROM _engine_indexes "
                                                 "WHERE table_name=? ORDER BY rowid")));
    indexes->bind(1, def.name);
    while (indexes->step() == SQLITE_ROW) {
        Index i = TableDef::createIndex(indexes->column(0).toString());
        // An index's field names are stored joined with ";", the separator appendTableDef writes;
        // empty pieces are dropped.
        i.fields = indexes->column(1).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        i.unique = indexes->column(2).toInt() != 0;
        i.primary = indexes->column(3).toInt() != 0;
        def.appendIndex(i);
    }
    if (m_sharedDefinitions && !m_schemaId.isEmpty())
        knownTables(m_schemaId).insert(key, def);
    return &m_tables.insert(key, def).value();
}

QList<TableDef> SqliteDatabase::tableDefs(DbError *error)
{
    QList<TableDef> result;
    if (!m_db) {
        DbError::report(error, DbOutcome::ObjectClosed);
        return result;
    }
    QStringList names;
    StatementLease q(lease(QStringLiteral("SELECT name FROM _engine_tables ORDER BY rowid")));
    while (q->step() == SQLITE_ROW)
        names << q->column(0).toString();
    // Tables are listed in the order they were added. A table whose definition cannot be read is
    // left out, with its error reported.
    for (const QString &name : std::as_const(names))
        if (const TableDef *def = tableDef(name, error))
            result.append(*def);
    // The engine's own tables are listed as system objects with no fields; tableDef would not find
    // them, since they have no catalogue rows.
    for (const char *name : kEngineTables) {
        TableDef system;
        system.name = QString::fromLatin1(name);
        system.attributes = Db::kSystemObject;
        result.append(system);
    }
    return result;
}

bool SqliteDatabase::appendTableDef(const TableDef &table, DbError *error)
{
    if (!m_db)
        return DbError::report(error, DbOutcome::ObjectClosed);
    if (m_readOnly)
        return DbError::report(error, DbOutcome::ReadOnly);
    if (!validName(table.name))
        return DbError::report(error, DbOutcome::InvalidName, table.name);
    if (table.fields.isEmpty())
        return DbError::report(error, DbOutcome::NoFieldDefined);
    // The error pointer is null here, so a missing table, which is the normal case, reports
    // nothing to the caller.
    if (tableDef(table.name, nullptr))
        return DbError::report(error, DbOutcome::TableExists, table.name);

    TableDef def = table;
    // The caller's attributes are dropped, and the catalogue row below stores 0.
    def.attributes = 0;
    QStringList columns;
    if (!settledDefinition(def, columns, error))
        return false;

    const bool ok = inTransaction(
        [&](DbError *e) {
            auto run = [&](const QString &sql, const QVariantList &values = {}) {
                StatementLease s(lease(sql));
                s->bindAll(values);
                const int rc = s->step();
                if (rc != SQLITE_DONE)
                    DbError::report(e, sqliteError(rc));
                return rc == SQLITE_DONE;
            };
            if (!run(QStringLiteral("CREATE TABLE %1 (%2)").arg(Sqlite::quoted(def.name), columns.join(QStringLiteral(", ")))))
                return false;
            for (const Index &i : std::as_const(def.indexes)) {
                const Field *first = def.field(i.fields.first());
                // A single-field index on the auto-increment column needs no SQLite index, because
                // that column is the rowid. It is still recorded in the catalogue below.
                const bool isRowid = i.fields.size() == 1 && (first->attributes & Db::kAutoIncrField);
                if (!isRowid) {
                    QStringList cols;
                    for (const QString &name : i.fields)
                        cols << Sqlite::quoted(def.field(name)->name);
                    // A primary index is made UNIQUE as well, and is_unique is stored the same
                    // way.
                    const QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                            .arg(i.unique || i.primary ? QStringLiteral("UNIQUE ") : QString(),
                                                 Sqlite::quoted(physicalIndexName(def.name, i.name)),
                                                 Sqlite::quoted(def.name), cols.join(QStringLiteral(", ")));
                    if (!run(sql))
                        return false;
                }
                if (!run(QStringLiteral("INSERT INTO _engine_indexes(table_name, name, fields, is_unique, is_primary) "
                                        "VALUES(?, ?, ?, ?, ?)"),
                         {def.name, i.name, i.fields.join(QLatin1Char(';')), int(i.unique || i.primary), int(i.primary)}))
                    return false;
            }
            for (const Field &f : std::as_const(def.fields))
                if (!run(QStringLiteral("INSERT INTO _engine_fields(table_name, ordinal, name, type, size, attributes, "
                                        "allow_zero_length, required) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
                         {def.name, f.ordinalPosition, f.name, f.type, f.size, f.attributes, int(f.allowZeroLength),
                          int(f.required)}))
                    return false;
            // A new schema id is written in the same savepoint as the table, so the definition
            // caches switch to it only together with the table.
            const QString schemaId = newSchemaId();
            if (!run(QStringLiteral("INSERT INTO _engine_tables(name, attributes) VALUES(?, 0)"), {def.name})
                || !setInfo(QStringLiteral("schema_id"), schemaId, e))
                return false;
            m_schemaId = schemaId;
            return true;
        },
        error);
    // The name is removed from m_tables whatever the outcome, so the next lookup reads the
    // catalogue afresh.
    m_tables.remove(def.name.toLower());
    return ok;
}

bool SqliteDatabase::appendProperty(const Property &property, DbError *error)
{
    if (!m_db)
        return DbError::report(error, DbOutcome::ObjectClosed);
    if (m_readOnly)
        return DbError::report(error, DbOutcome::ReadOnly);
    if (!validName(property.name))
        return DbError::report(error, DbOutcome::InvalidName, property.name);
    if (!Db::isKnownType(property.type))
        return DbError::report(error, DbOutcome::InvalidFieldType);
    // The name check runs before the savepoint, so a taken name is refused without starting a
    // transaction.
    StatementLease exists(lease(QStringLiteral("SELECT 1 FROM _engine_properties WHERE name=?")));
    exists->bind(1, property.name);
    if (exists->step() == SQLITE_ROW)
        return DbError::report(error, DbOutcome::NameTaken);
    return inTransaction(
        [&](DbError *e) {
            StatementLease insert(lease(QStringLiteral("INSERT INTO _engine_properties(name, type, value) VALUES(?, ?, ?)")));
            // The value is stored as text, whatever its type; properties gives it back as the
            // column's variant, and the type column says how to read it.
            insert->bindAll({property.name, property.type, property.value.toString()});
            const int rc = insert->step();
            if (rc != SQLITE_DONE)
                DbError::report(e, sqliteError(rc));
            return rc == SQLITE_DONE;
        },
        error);
}

QList<Property> SqliteDatabase::properties(DbError *error)
{
    QList<Property> result;
    if (!m_db) {
        DbError::report(error, DbOutcome::ObjectClosed);
        return result;
    }
    // Properties are listed in the order they were added.
    StatementLease q(lease(QStringLiteral("SELECT name, type, value FROM _engine_properties ORDER BY rowid")));
    while (q->step() == SQLITE_ROW)
        result.append(Property{q->column(0).toString(), q->column(1).toInt(), q->column(2)});
    return result;
}
