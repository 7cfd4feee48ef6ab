/*
 * Wraps one prepared SQLite statement: the SQL is prepared in the constructor, parameters are
 * bound from QVariant values, step runs it and column or columnAs read the current row back as
 * QVariant. A failed prepare leaves a null statement; bind and reset then do nothing, and step
 * reports the stored prepare code. The Sqlite helpers run SQL without results, quote identifiers
 * and turn SQLite result codes into the engine's DbError outcomes.
 */
#include "engine/SqliteStatement.h"

#include "engine/DbTypes.h"
#include "engine/FieldValue.h"

#include <limits>
#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // The byte length is passed so SQLite does not scan for a terminator; only the first statement
    // in the text is prepared, and the unused tail is ignored.
    m_rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr);
    if (m_rc != SQLITE_OK) {
        // sqlite3_finalize accepts a null handle, and m_rc keeps the failing code for step to
        // return.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int position, const QVariant &value)
{
    if (!m_stmt)
        return;
    // Both an invalid and a null QVariant bind as SQL NULL.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(m_stmt, position);
        return;
    }
    // The listed integer kinds, Bool included, bind as 64-bit integers and the two real kinds as
    // doubles; every other type binds as the UTF-8 text of toString.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
        sqlite3_bind_int64(m_stmt, position, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, position, value.toDouble());
        break;
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because utf8 is destroyed at the
        // end of this block.
        sqlite3_bind_text(m_stmt, position, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

void SqliteStatement::bindAll(const QVariantList &values)
{
    // SQLite parameters count from 1, so values[0] binds to ?1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

int SqliteStatement::step()
{
    // Empty or whitespace-only SQL prepares with SQLITE_OK and no statement, so m_rc is 0 and
    // SQLITE_MISUSE is returned instead.
    if (!m_stmt)
        return m_rc ? m_rc : SQLITE_MISUSE;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    // Errors come back as the connection's extended code, e.g. SQLITE_CONSTRAINT_UNIQUE rather
    // than plain SQLITE_CONSTRAINT.
    return sqlite3_extended_errcode(m_db);
}

void SqliteStatement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // Clearing the bindings sets every parameter back to NULL, so the next use never inherits
        // values bound for this one.
        sqlite3_clear_bindings(m_stmt);
    }
}

QVariant SqliteStatement::column(int index) const
{
    // No null check: a valid statement with a current row is required.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_NULL:
        return QVariant();
    // Text and blobs both arrive here; the byte count is read after the text so it describes the
    // UTF-8 form just produced.
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index)));
    }
    }
}

QVariant SqliteStatement::columnAs(int index, const Field &field) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        if (field.type == Db::Long || field.type == Db::Integer) {
            const qint64 n = sqlite3_column_int64(m_stmt, index);
            // A value outside the 32-bit range, such as 3000000000, gives a null QVariant rather
            // than a truncated int.
            if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
                return QVariant(static_cast<int>(n));
            return QVariant();
        }
        break;
    case SQLITE_TEXT:
        if (field.type == Db::Text || field.type == Db::Memo) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index)));
        }
        break;
    default:
        break;
    }
    // Every other type pairing goes through the generic column value and FieldValue::fromStorage.
    return FieldValue::fromStorage(field, column(index));
}

namespace Sqlite {
int exec(sqlite3 *db, const QString &sql)
{
    // sqlite3_exec runs every statement in the string, and any rows they yield are discarded.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? rc : sqlite3_extended_errcode(db);
}

QString quoted(const QString &name)
{
    QString q = name;
    // Embedded quotes are doubled, so a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}
}

namespace Sqlite {
DbError toDbError(int code, const QString &path, const QString &message)
{
    switch (code) {
    // A hot journal the reader may not roll back: a matter of permission, not of damage.
    case SQLITE_READONLY_RECOVERY:
    // These extended codes are matched before masking, because code & 0xff would reduce them to
    // SQLITE_READONLY and report ReadOnly.
    case SQLITE_READONLY_CANTLOCK:
    case SQLITE_READONLY_DIRECTORY:
        return DbError::make(DbOutcome::CannotOpen, path);
    default:
        break;
    }
    // The low byte is the primary code; e.g. SQLITE_BUSY_SNAPSHOT reduces to SQLITE_BUSY and gives
    // FileLocked.
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return DbError::make(DbOutcome::DuplicateKey);
    case SQLITE_READONLY:
        return DbError::make(DbOutcome::ReadOnly);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::make(DbOutcome::FileLocked, path);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return DbError::make(DbOutcome::NotADatabase, path);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbError::make(DbOutcome::CannotOpen, path);
    default: {
        DbError e = DbError::make(DbOutcome::ReadWriteFailed);
        // SQLite's own message is appended only to the general disk error.
        if (!message.isEmpty())
            e.description += QLatin1Char(' ') + message;
        return e;
    }
    }
}
}
