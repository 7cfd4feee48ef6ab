/*
 * Walks one SQLite table record by record and edits it through buffered changes. The order is
 * loaded lazily: moveFirst and seek only note where to stand (m_atFirst, m_soughtRowid), and
 * ensureOrder later reads every rowid in the index's order and turns that note into m_position.
 * loadCurrent takes the current record's values from rows prefetched by a narrowed read-only
 * cursor, or else with one SELECT by rowid. addNew or edit opens a buffer that setValueAt fills
 * and update writes with one INSERT or UPDATE, inside the session's transaction or one of its own.
 */
#include "engine/SqliteCursor.h"

#include "engine/SqliteDatabase.h"
#include "engine/SqliteSession.h"
#include "engine/DbTypes.h"
#include "engine/FieldValue.h"
#include "engine/SqliteStatement.h"

#include <sqlite3.h>

SqliteCursor::SqliteCursor(SqliteDatabase *db, const TableDef &table, bool readOnly)
    : m_db(db), m_table(table), m_readOnly(readOnly)
{
}

QString SqliteCursor::selectRow() const
{
    // Made when first needed: a cursor that reads its fields with the order never needs it.
    QStringList cols;
    if (m_positionsRead.isEmpty()) {
        for (const Field &f : std::as_const(m_table.fields))
            cols << Sqlite::quoted(f.name);
    } else {
        for (const int i : std::as_const(m_positionsRead))
            cols << Sqlite::quoted(m_table.fields[i].name);
    }
    // Columns follow m_positionsRead when it is set, so column c holds field m_positionsRead[c];
    // loadCurrent maps them back.
    return QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(cols.join(QStringLiteral(", ")), Sqlite::quoted(m_table.name));
}

SqliteCursor::~SqliteCursor()
{
    close();
}

void SqliteCursor::close()
{
    // Leaves the database's list of cursors; with m_db null, every later call fails with
    // ObjectClosed through ensureOpen.
    if (m_db)
        m_db->m_cursors.removeAll(this);
    m_db = nullptr;
    m_rowids.clear();
    m_rowsRead.clear();
    m_currentRead = -1;
    m_orderLoaded = false;
    m_editMode = EditMode::None;
}

bool SqliteCursor::ensureOpen(DbError *error) const
{
    return (m_db && m_db->isOpen()) || DbError::report(error, DbOutcome::ObjectClosed);
}

QString SqliteCursor::orderClause() const
{
    // When m_index names no index, plain rowid order is used. Otherwise every key sorts ascending
    // and rowid breaks ties, so equal keys keep a fixed order between loads.
    const ::Index *index = m_table.index(m_index);
    if (!index)
        return QStringLiteral(" ORDER BY rowid");
    QStringList cols;
    // Each index field must name a table field: the lookup's result is dereferenced directly.
    for (const QString &name : index->fields)
        cols << Sqlite::quoted(m_table.field(name)->name);
    return QStringLiteral(" ORDER BY ") + cols.join(QStringLiteral(", ")) + QStringLiteral(", rowid");
}

void SqliteCursor::readFieldsOnly(const QList<int> &positions)
{
    // A writable cursor ignores the call and keeps reading every field.
    if (!m_readOnly)
        return;
    QList<int> read;
    for (const int i : positions) {
        // Out-of-range and repeated positions are dropped, and a list left empty changes nothing.
        // Example with five fields and positions {3, 1, 3, 9}: read becomes {3, 1} and m_columnOf
        // becomes {-1, 1, -1, 0, -1}.
        if (i < 0 || i >= m_table.fields.size() || read.contains(i))
            continue;
        read << i;
    }
    if (read.isEmpty())
        return;
    m_positionsRead = read;
    m_columnOf = QList<int>(m_table.fields.size(), -1);
    for (qsizetype c = 0; c < read.size(); ++c)
        m_columnOf[read.at(c)] = int(c);
    // Everything cached was built for the old field set. The loaded order stays, but its
    // prefetched rows go, so reads use one SELECT per record until the order is loaded again.
    m_selectRow.clear();
    m_current.clear();
    m_currentRowid = -1;
    m_currentRead = -1;
    m_rowsRead.clear();
}

bool SqliteCursor::ensureOrder(DbError *error)
{
    if (m_orderLoaded)
        return true;
    if (!ensureOpen(error))
        return false;
    QVector<qint64> rowids;
    // A read-only cursor that reads a few fields takes them in the same walk:
    // no statement per record.
    QString read;
    // Each read field adds a column after rowid, so column c + 1 of the result holds field
    // m_positionsRead[c].
    for (const int i : std::as_const(m_positionsRead))
        read += QStringLiteral(", ") + Sqlite::quoted(m_table.fields[i].name);
    StatementLease q(m_db->lease(QStringLiteral("SELECT rowid") + read + QStringLiteral(" FROM ")
                                 + Sqlite::quoted(m_table.name) + orderClause()));
    QList<QVariantList> rows;
    int rc;
    while ((rc = q->step()) == SQLITE_ROW) {
        rowids.append(q->column(0).toLongLong());
        if (m_positionsRead.isEmpty())
            continue;
        // Only the fields read, in the order of m_positionsRead.
        QVariantList row;
        row.reserve(m_positionsRead.size());
        for (qsizetype c = 0; c < m_positionsRead.size(); ++c)
            row.append(q->columnAs(int(c) + 1, m_table.fields[m_positionsRead.at(c)]));
        rows.append(row);
    }
    // On a failed step the earlier order, rows and position stay untouched.
    if (rc != SQLITE_DONE) {
        if (error)
            *error = m_db->sqliteError(rc);
        return false;
    }
    m_rowids = rowids;
    m_rowsRead = rows;
    m_currentRead = -1;
    m_orderLoaded = true;
    // The noted position becomes an index: being at first gives 0, and a sought rowid gives its
    // place. No match, or a rowid missing from the order (indexOf gives -1), gives the end.
    if (m_atFirst)
        m_position = 0;
    else
        m_position = m_soughtRowid >= 0 ? m_rowids.indexOf(m_soughtRowid) : m_rowids.size();
    if (m_position < 0)
        m_position = m_rowids.size();
    return true;
}

qint64 SqliteCursor::currentRowid()
{
    // Before the order is loaded, a seek's result is answered directly without reading every
    // rowid; moveFirst still needs the order to know which record is first.
    if (!m_orderLoaded && !m_atFirst)
        return m_soughtRowid;
    if (!ensureOrder())
        return -1;
    return m_position >= 0 && m_position < m_rowids.size() ? m_rowids.at(m_position) : -1;
}

int SqliteCursor::recordCount()
{
    // A failed load is not reported; the count is then of the rowids already held.
    ensureOrder();
    return static_cast<int>(m_rowids.size());
}

bool SqliteCursor::endOfFile()
{
    // Same shortcut as currentRowid: after a seek with the order unread, end of file means the
    // seek found nothing.
    if (!m_orderLoaded && !m_atFirst)
        return m_soughtRowid < 0;
    ensureOrder();
    return m_position >= m_rowids.size();
}

bool SqliteCursor::loadCurrent(DbError *error)
{
    if (!ensureOpen(error))
        return false;
    const qint64 rowid = currentRowid();
    if (rowid < 0)
        return DbError::report(error, DbOutcome::NoCurrentRecord);
    // The record is already in hand, in m_current or as a prefetched row, so nothing is read
    // again.
    if (rowid == m_currentRowid && (!m_current.isEmpty() || m_currentRead >= 0))
        return true;
    // m_rowsRead is only filled for a narrowed cursor; the rowid check makes sure the prefetched
    // row belongs to this record.
    if (m_orderLoaded && m_position < m_rowsRead.size() && m_rowids.at(m_position) == rowid) {
        m_current.clear();
        m_currentRead = m_position;
        m_currentRowid = rowid;
        return true;
    }
    m_currentRead = -1;
    if (m_selectRow.isEmpty())
        m_selectRow = selectRow();
    StatementLease q(m_db->lease(m_selectRow));
    q->bind(1, rowid);
    const int rc = q->step();
    if (rc != SQLITE_ROW) {
        // DONE means the rowid has no record any more, for example one deleted after the order was
        // loaded.
        if (rc == SQLITE_DONE)
            return DbError::report(error, DbOutcome::NoCurrentRecord);
        if (error)
            *error = m_db->sqliteError(rc);
        return false;
    }
    m_current.clear();
    if (m_positionsRead.isEmpty()) {
        for (int i = 0; i < m_table.fields.size(); ++i)
            m_current.append(q->columnAs(i, m_table.fields[i]));
    } else {
        // Unread fields stay null QVariants, so m_current is indexed by field position either way.
        m_current.resize(m_table.fields.size());
        for (qsizetype c = 0; c < m_positionsRead.size(); ++c) {
            const int i = m_positionsRead.at(c);
            m_current[i] = q->columnAs(int(c), m_table.fields[i]);
        }
    }
    m_currentRowid = rowid;
    return true;
}

bool SqliteCursor::moveFirst(DbError *error)
{
    if (!ensureOpen(error))
        return false;
    // A pending addNew or edit is dropped unstored; moveNext and seek do the same.
    cancelUpdate();
    m_noMatch = false;
    m_atFirst = true;
    m_position = 0;
    return true;
}

bool SqliteCursor::moveNext(DbError *error)
{
    if (!ensureOrder(error))
        return false;
    // Stepping past the last record lands on end of file once; a further moveNext then fails with
    // NoCurrentRecord.
    if (endOfFile())
        return DbError::report(error, DbOutcome::NoCurrentRecord);
    cancelUpdate();
    ++m_position;
    return true;
}

bool SqliteCursor::setIndex(const QString &indexName, DbError *error)
{
    if (!ensureOpen(error))
        return false;
    const ::Index *index = m_table.index(indexName);
    if (!index)
        return DbError::report(error, DbOutcome::NotAnIndex, indexName);
    m_index = index->name;
    // Positioned on the first record in the new order, read when needed.
    m_orderLoaded = false;
    m_rowids.clear();
    m_rowsRead.clear();
    m_currentRead = -1;
    m_atFirst = true;
    return true;
}

bool SqliteCursor::seek(const QString &comparison, const QVariant &key, DbError *error)
{
    if (!ensureOpen(error))
        return false;
    const ::Index *index = m_table.index(m_index);
    if (!index)
        return DbError::report(error, DbOutcome::NoIndexChosen);
    const QString op = comparison.trimmed();
    static const QStringList kOperators = {QStringLiteral("="), QStringLiteral(">="), QStringLiteral(">"),
                                           QStringLiteral("<="), QStringLiteral("<")};
    if (!kOperators.contains(op))
        return DbError::report(error, DbOutcome::InvalidArgument);
    cancelUpdate();
    // Only the index's first field is compared, so on a multi-field index the key matches the
    // leading column alone.
    const Field *field = m_table.field(index->fields.first());
    QVariant stored;
    // The key is converted against a loosened copy of the field (empty text allowed, size at least
    // 255) rather than the field's own limits.
    Field probe = *field;
    probe.allowZeroLength = true;
    probe.size = std::max(probe.size, 255);
    if (!FieldValue::toStorage(probe, QString(), key, &stored, error))
        return false;
    // For < and <= the nearest smaller key is wanted, so those sort descending. Example with keys
    // 10, 20, 30: "<" 25 finds 20, ">=" 25 finds 30, "=" 25 finds nothing. Among equal keys the
    // lowest rowid is taken.
    const bool descending = op.startsWith(QLatin1Char('<'));
    const QString col = Sqlite::quoted(field->name);
    StatementLease q(m_db->lease(QStringLiteral("SELECT rowid FROM %1 WHERE %2 %3 ? ORDER BY %2 %4, rowid LIMIT 1")
                                     .arg(Sqlite::quoted(m_table.name), col, op,
                                          descending ? QStringLiteral("DESC") : QStringLiteral("ASC"))));
    q->bind(1, stored);
    const int rc = q->step();
    qint64 found = -1;
    if (rc == SQLITE_ROW) {
        found = q->column(0).toLongLong();
    } else if (rc != SQLITE_DONE) {
        if (error)
            *error = m_db->sqliteError(rc);
        return false;
    }
    // With no match the cursor stands at end of file: a sought rowid of -1 makes endOfFile true,
    // and a loaded order puts m_position at its size.
    m_noMatch = found < 0;
    m_atFirst = false;
    m_soughtRowid = found;
    // Without a loaded order, ensureOrder turns m_soughtRowid into the position when it loads.
    if (m_orderLoaded) {
        m_position = found >= 0 ? m_rowids.indexOf(found) : m_rowids.size();
        if (m_position < 0)
            m_position = m_rowids.size();
    }
    return true;
}

bool SqliteCursor::validPosition(int position, DbError *error) const
{
    return (position >= 0 && position < m_table.fields.size()) || DbError::report(error, DbOutcome::NoSuchItem);
}

QVariant SqliteCursor::valueAt(int i, DbError *error)
{
    if (!ensureOpen(error) || !validPosition(i, error))
        return {};
    // A buffered value wins and is turned back from its stored form, so the caller reads what
    // update will write.
    if (m_editMode != EditMode::None && m_changed.at(i))
        return FieldValue::fromStorage(m_table.fields[i], m_buffer.at(i));
    // A new record has nothing on disk: fields not yet set read as null.
    if (m_editMode == EditMode::Add)
        return {};
    if (!loadCurrent(error))
        return {};
    if (m_currentRead >= 0) {
        const int c = m_columnOf.at(i);
        // A field outside the narrowed set has no column and reads as null.
        return c < 0 ? QVariant() : m_rowsRead.at(m_currentRead).at(c);
    }
    return m_current.at(i);
}

bool SqliteCursor::setValueAt(int i, const QVariant &value, DbError *error)
{
    if (!ensureOpen(error) || !validPosition(i, error))
        return false;
    if (m_editMode == EditMode::None)
        return DbError::report(error, DbOutcome::StoreWithoutEdit);
    const Field &f = m_table.fields[i];
    if (f.attributes & Db::kAutoIncrField)
        return DbError::report(error, DbOutcome::FieldNotUpdatable);
    QVariant stored;
    // The value is converted when set, so a value the field refuses fails here, not at update.
    if (!FieldValue::toStorage(f, m_table.name, value, &stored, error))
        return false;
    m_buffer[i] = stored;
    m_changed[i] = true;
    return true;
}

bool SqliteCursor::addNew(DbError *error)
{
    if (!ensureOpen(error))
        return false;
    if (m_readOnly)
        return DbError::report(error, DbOutcome::ReadOnly);
    // Every field starts unchanged; update writes only those set, leaving the rest to the table's
    // defaults.
    m_buffer = QVariantList(m_table.fields.size());
    m_changed = QList<bool>(m_table.fields.size(), false);
    m_editMode = EditMode::Add;
    return true;
}

bool SqliteCursor::edit(DbError *error)
{
    if (!ensureOpen(error))
        return false;
    if (m_readOnly)
        return DbError::report(error, DbOutcome::ReadOnly);
    if (!loadCurrent(error))
        return false;
    m_buffer = QVariantList(m_table.fields.size());
    m_changed = QList<bool>(m_table.fields.size(), false);
    m_editMode = EditMode::Edit;
    return true;
}

void SqliteCursor::cancelUpdate()
{
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_changed.clear();
}

bool SqliteCursor::update(DbError *error)
{
    if (!ensureOpen(error))
        return false;
    if (m_editMode == EditMode::None)
        return DbError::report(error, DbOutcome::StoreWithoutEdit);
    // Values and columns both walk the fields in order and take only changed ones, so the nth
    // value binds to the nth column.
    QVariantList values;
    for (int i = 0; i < m_table.fields.size(); ++i) {
        if (m_changed[i])
            values << m_buffer[i];
    }
    const auto columns = [this] {
        QStringList cols;
        for (int i = 0; i < m_table.fields.size(); ++i) {
            if (m_changed[i])
                cols << Sqlite::quoted(m_table.fields[i].name);
        }
        return cols;
    };
    const bool adding = m_editMode == EditMode::Add;
    const qint64 editedRowid = adding ? -1 : currentRowid();
    qint64 newRowid = -1;
    const auto store = [&](DbError *e) {
        QString sql;
        if (adding) {
            // Records added one after another set the same fields: the statement is made once.
            if (m_insertSql.isEmpty() || m_insertFields != m_changed) {
                const QStringList cols = columns();
                const QString table = Sqlite::quoted(m_table.name);
                m_insertFields = m_changed;
                m_insertSql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(table, cols.join(QStringLiteral(", ")),
                                                        QStringList(cols.size(), QStringLiteral("?"))
                                                            .join(QStringLiteral(", ")));
            }
            sql = m_insertSql;
        } else {
            // An edit that set nothing writes nothing and still counts as stored.
            if (values.isEmpty())
                return true;
            // Joining with "=?, " and ending on "=?" gives a=?, c=?; the rowid is bound last for
            // the WHERE.
            sql = QStringLiteral("UPDATE %1 SET %2=? WHERE rowid=?")
                      .arg(Sqlite::quoted(m_table.name), columns().join(QStringLiteral("=?, ")));
            values << editedRowid;
        }
        StatementLease s(m_db->lease(sql));
        s->bindAll(values);
        const int rc = s->step();
        if (rc != SQLITE_DONE) {
            if (e)
                *e = m_db->sqliteError(rc);
            return false;
        }
        if (adding)
            newRowid = sqlite3_last_insert_rowid(m_db->m_db);
        return true;
    };
    // One statement is whole or undone by itself: inside the session's
    // transaction it needs no savepoint of its own; alone it is a transaction,
    // with its commit step.
    bool ok = false;
    if (m_db->m_session && m_db->m_session->transactionLevel() > 0) {
        DbError e;
        // A failure that left no error of its own is reported as ReadWriteFailed.
        ok = store(&e) || DbError::report(error, e ? e : DbError::make(DbOutcome::ReadWriteFailed));
    } else {
        ok = m_db->inTransaction(store, error);
    }
    if (!ok)
        return false;
    cancelUpdate();
    // The next read fetches the stored record afresh rather than the values cached before.
    m_current.clear();
    m_currentRowid = -1;
    m_currentRead = -1;
    // Adding needs a writable cursor and prefetching a read-only one, so m_rowsRead has nothing to
    // extend here.
    if (adding && m_orderLoaded) {
        // The record that was current stays current; the new one takes its place in the order.
        const qint64 current = m_position < m_rowids.size() ? m_rowids.at(m_position) : -1;
        // Without an index the new rowid is appended to the order. With one, the order is
        // reloaded, with m_soughtRowid set to the record that was current.
        if (m_index.isEmpty()) {
            m_rowids.append(newRowid);
        } else {
            m_orderLoaded = false;
            m_atFirst = false;
            m_soughtRowid = current;
            ensureOrder();
        }
        // At end of file, current is -1 and the cursor stays at the end, past the new record too.
        m_position = current >= 0 ? m_rowids.indexOf(current) : m_rowids.size();
    }
    return true;
}
