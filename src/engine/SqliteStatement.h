#pragma once

#include "engine/DbError.h"
#include "engine/Field.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// A prepared SQLite statement (engine-internal). Values bind and read as
// QVariant: null is an invalid QVariant, integers qint64, reals double,
// text QString.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    void bind(int position, const QVariant &value);
    void bindAll(const QVariantList &values);
    // SQLITE_ROW, SQLITE_DONE or an error code (extended).
    int step();
    void reset();
    QVariant column(int index) const;
    // The column as the field's type, as FieldValue::fromStorage(field, column(index))
    // gives it, without the detour through a stored value where the types agree.
    QVariant columnAs(int index, const Field &field) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = 0;
};

// A cached statement handed out for one use; reset when the lease ends so no
// read stays open behind the caller's back.
class StatementLease
{
public:
    explicit StatementLease(SqliteStatement *statement) : m_statement(statement) {}
    ~StatementLease()
    {
        if (m_statement)
            m_statement->reset();
    }
    StatementLease(const StatementLease &) = delete;
    StatementLease &operator=(const StatementLease &) = delete;
    SqliteStatement *operator->() const { return m_statement; }

private:
    SqliteStatement *m_statement;
};

namespace Sqlite {
// The engine error for an SQLite result code (extended codes included); path
// names the file in the texts that take one, message is SQLite's own words,
// added to the general disk error.
DbError toDbError(int code, const QString &path, const QString &message = QString());
// Runs statements without results; returns the (extended) result code.
int exec(sqlite3 *db, const QString &sql);
// Quotes an identifier for SQL.
QString quoted(const QString &name);
}
