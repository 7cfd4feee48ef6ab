/*
 * Serves one server table to the engine's cursor interface through the PgDatabase connection it
 * was made by. A walk reads every record at once into m_rows, ordered by the chosen index's first
 * field or the key, and leaves each Memo column as NULL until valueAt fills that column for every
 * held record in one query. A seek reads just the nearest matching record, locked in an exclusive
 * writable open, and brings its long texts along unless they total a MB or more, in which case the
 * record is read again with more time. Edits collect in m_buffer with m_changed flags; update
 * sends INSERT or UPDATE … RETURNING, queues a change notice and commits through commitChange, and
 * any failed statement marks the database spoiled through failed().
 */
#include "engine/PgCursor.h"

#include "engine/DbTypes.h"
#include "engine/FieldValue.h"
#include "engine/PgConnection.h"
#include "engine/PgDatabase.h"

namespace {

// Doubles each embedded quote so any name becomes one quoted identifier: a"b gives "a""b". The
// copy is needed because replace changes its string in place.
QString quotedName(const QString &name)
{
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// What the server takes for a value FieldValue settled for the field.
QVariant forServer(const Field &field, const QVariant &stored)
{
    // Both an invalid and a null value go to the server as SQL NULL.
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    // A Boolean's settled value is read as a number: any nonzero value, -1 for one, is sent as
    // true, and zero as false.
    if (field.type == Db::Boolean)
        return QVariant(stored.toLongLong() != 0);
    return stored;
}

}

PgCursor::PgCursor(PgDatabase *db, const TableDef &table, bool readOnly)
    : m_db(db), m_table(table), m_readOnly(readOnly)
{
    // One flag per field, all false; readRows sets them once records are held.
    m_longRead = QList<bool>(m_table.fields.size(), false);
}

QString PgCursor::keyField() const
{
    // The primary index's first field; without one, the table's first field; empty for a table
    // with no fields.
    for (const Index &index : m_table.indexes)
        if (index.primary && !index.fields.isEmpty())
            return index.fields.first();
    return m_table.fields.isEmpty() ? QString() : m_table.fields.first().name;
}

QString PgCursor::orderField() const
{
    // m_index is empty until setIndex, so the key orders until then; only the index's first field
    // orders the records.
    if (const Index *index = m_table.index(m_index); index && !index->fields.isEmpty())
        return index->fields.first();
    return keyField();
}

QString PgCursor::columns() const
{
    // Listed in definition order, so answer column c is m_table.fields[c]; update uses this for
    // RETURNING.
    QStringList list;
    for (const Field &f : m_table.fields)
        list.append(quotedName(f.name));
    return list.join(u',');
}

bool PgCursor::readRows(const QString &where, const QVariantList &parameters, bool lock, DbError *error)
{
    if (!m_db->isOpen())
        return DbError::report(error, DbOutcome::ObjectClosed);
    // The long texts' size, in bytes, of a sought record.
    QStringList longTexts;
    for (const Field &f : m_table.fields)
        if (f.type == Db::Memo)
            longTexts.append(QStringLiteral("coalesce(octet_length(%1), 0)").arg(quotedName(f.name)));
    // Two Memo fields give "coalesce(octet_length("a"), 0)+coalesce(octet_length("b"), 0)".
    const QString bytes = longTexts.join(u'+');
    // Without a where or a Memo field there is no size column and only one statement is sent.
    const bool sought = !where.isEmpty() && !longTexts.isEmpty();
    // Walking leaves long texts on the server until one is asked for. A sought record brings them along with
    // their size, unless they come to a MB or more: over a slow link those take longer to come than a
    // statement may, so the record is read again by a statement given time by their size. Below a MB a
    // statement is given no more time anyway, and the read costs one round trip, not a measuring one besides.
    const QString small = QStringLiteral("(%1) < %2").arg(bytes).arg(PgConnection::Limits::kMegabyte);
    // With onlySmall, the CASE yields NULL for every long text of a record whose texts total a MB
    // or more, and the size sum is appended as column fields.size().
    const auto select = [&](bool onlySmall) {
        QStringList list;
        for (const Field &f : m_table.fields) {
            if (f.type != Db::Memo)
                list.append(quotedName(f.name));
            else if (where.isEmpty())
                list.append(QStringLiteral("NULL"));
            else if (onlySmall)
                list.append(QStringLiteral("CASE WHEN %1 THEN %2 END").arg(small, quotedName(f.name)));
            else
                list.append(quotedName(f.name));
        }
        if (onlySmall)
            list.append(bytes);
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(list.join(u','), quotedName(m_table.name));
        // A seek's where carries its own ORDER BY and LIMIT, so only a walk is ordered here.
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        else
            sql += QStringLiteral(" ORDER BY ") + quotedName(orderField());
        if (lock)
            sql += QStringLiteral(" FOR UPDATE");
        return sql;
    };
    PgResult result = m_db->connection().exec(select(sought), parameters, error);
    if (sought && result.ok()) {
        qint64 answerBytes = 0;
        const int sizeColumn = static_cast<int>(m_table.fields.size());
        // Seek's LIMIT 1 leaves one row. A 1.5 MB text gives 1572864 bytes, at least 1048576, so
        // the record is read whole and exec adds one MB's 2000 ms: 8000 ms becomes 10000.
        for (int r = 0; r < result.rows(); ++r)
            answerBytes += result.integer(r, sizeColumn);
        // Read whole again, so that every value comes from one reading of the record.
        if (answerBytes >= PgConnection::Limits::kMegabyte)
            result = m_db->connection().exec(select(false), parameters, error, answerBytes);
    }
    // This covers a failed re-read too; exec has already filled error.
    if (!result.ok()) {
        m_db->failed();
        return false;
    }
    m_rows.clear();
    for (int r = 0; r < result.rows(); ++r) {
        QVariantList row;
        // Only the fields' columns are kept; the size column is dropped.
        for (int c = 0; c < m_table.fields.size(); ++c)
            row.append(result.value(r, c, m_table.fields[c].type));
        m_rows.append(row);
    }
    // A seek has every long text of its record, whether it came through the CASE or through the
    // re-read; a walk has none yet.
    for (int c = 0; c < m_table.fields.size(); ++c)
        m_longRead[c] = m_table.fields[c].type != Db::Memo || !where.isEmpty();
    m_position = 0;
    return true;
}

bool PgCursor::load(DbError *error)
{
    // Stays loaded until setIndex, seek or an added record clears m_loaded.
    if (m_loaded)
        return true;
    // A walk after a seek goes on from the record found.
    const int key = fieldIndex(keyField(), nullptr);
    // The key of the record a seek found is taken before the walk replaces m_rows; with no current
    // record it is invalid and the walk starts at the first record.
    const QVariant sought = m_rows.isEmpty() || key < 0 ? QVariant() : m_rows.value(m_position).value(key);
    if (!readRows(QString(), {}, false, error))
        return false;
    m_loaded = true;
    if (sought.isValid()) {
        // The last record with that key wins; with none found, the position stays 0.
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].value(key) == sought)
                m_position = i;
    }
    return true;
}

int PgCursor::recordCount()
{
    // A failed load counts as no records.
    return load(nullptr) ? static_cast<int>(m_rows.size()) : 0;
}

bool PgCursor::endOfFile()
{
    // A failed load reads as end of file.
    return !load(nullptr) || m_position >= m_rows.size();
}

bool PgCursor::moveFirst(DbError *error)
{
    if (!load(error))
        return false;
    m_position = 0;
    m_noMatch = false;
    return true;
}

bool PgCursor::moveNext(DbError *error)
{
    if (!load(error))
        return false;
    // The position may reach m_rows.size(), which is end of file, but never go past it.
    if (m_position >= m_rows.size())
        return DbError::report(error, DbOutcome::NoCurrentRecord);
    ++m_position;
    return true;
}

bool PgCursor::setIndex(const QString &indexName, DbError *error)
{
    if (!m_table.index(indexName))
        return DbError::report(error, DbOutcome::NotAnIndex, indexName);
    // The name is kept as the definition spells it, and the held records are dropped so the next
    // walk is read in the new order.
    m_index = m_table.index(indexName)->name;
    m_loaded = false;
    m_rows.clear();
    return true;
}

bool PgCursor::seek(const QString &comparison, const QVariant &key, DbError *error)
{
    if (m_index.isEmpty())
        return DbError::report(error, DbOutcome::NoIndexChosen);
    // Only these operators are ever put into the SQL; the key itself goes as $1.
    static const QStringList kComparisons = {QStringLiteral("="), QStringLiteral(">="), QStringLiteral(">"),
                                             QStringLiteral("<="), QStringLiteral("<")};
    if (!kComparisons.contains(comparison))
        return DbError::report(error, DbOutcome::InvalidArgument);
    const QString field = quotedName(orderField());
    // Downward seeks order DESC to find the nearest record below: with keys 3, 5 and 8, "<" 8
    // finds 5.
    const bool downward = comparison.startsWith(QLatin1Char('<'));
    // Whoever writes what it read here holds the record until its transaction ends.
    const bool lock = m_db->exclusive() && !m_readOnly;
    const QString where = QStringLiteral("%1 %2 $1 ORDER BY %1 %3 LIMIT 1")
                              .arg(field, comparison, downward ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    if (!readRows(where, {key}, lock, error))
        return false;
    // The next walk reads the whole table again and is placed on the record found.
    m_loaded = false;
    m_noMatch = m_rows.isEmpty();
    return true;
}

int PgCursor::fieldIndex(const QString &name, DbError *error) const
{
    // The first field whose name matches, ignoring case.
    for (int i = 0; i < m_table.fields.size(); ++i)
        if (m_table.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    DbError::report(error, DbOutcome::NoSuchItem);
    return -1;
}

QVariant PgCursor::valueAt(int position, DbError *error)
{
    if (position < 0 || position >= m_table.fields.size()) {
        DbError::report(error, DbOutcome::NoSuchItem);
        return QVariant();
    }
    // During an edit or add, the buffer answers, unsaved changes included.
    if (m_editMode != EditNone)
        return m_buffer.value(position);
    if (m_position >= m_rows.size()) {
        DbError::report(error, DbOutcome::NoCurrentRecord);
        return QVariant();
    }
    if (!m_longRead[position]) {
        // Every held record's long text in one answer: who asks for one usually walks on to the next.
        const Field &f = m_table.fields[position];
        // The key field's position matches fetched texts to held rows; -1 fails the read below.
        const int key = fieldIndex(keyField(), error);
        // Measured first, as a sought record's are: all of them may be a big answer.
        const PgResult size = m_db->connection().exec(
            QStringLiteral("SELECT coalesce(sum(octet_length(%1)), 0) FROM %2").arg(quotedName(f.name), quotedName(m_table.name)),
            {}, error);
        // A failed measurement gives an invalid result, which is handled as a failed read.
        const PgResult result = !size.ok() ? PgResult()
                                           : m_db->connection().exec(QStringLiteral("SELECT %1, %2 FROM %3")
                                                                         .arg(quotedName(keyField()), quotedName(f.name),
                                                                              quotedName(m_table.name)),
                                                                     {}, error, size.integer(0, 0));
        if (!result.ok() || key < 0) {
            m_db->failed();
            return QVariant();
        }
        // Rows are matched by their key's text; a held row whose key is absent from the answer
        // gets an invalid value.
        QHash<QString, QVariant> byKey;
        for (int r = 0; r < result.rows(); ++r)
            byKey.insert(result.text(r, 0), result.value(r, 1, f.type));
        for (QVariantList &row : m_rows)
            row[position] = byKey.value(row.value(key).toString());
        m_longRead[position] = true;
    }
    return m_rows[m_position].value(position);
}

bool PgCursor::addNew(DbError *error)
{
    if (m_readOnly)
        return DbError::report(error, DbOutcome::ReadOnly);
    // Every field starts invalid and unchanged.
    m_buffer = QVariantList(m_table.fields.size());
    m_changed = QList<bool>(m_table.fields.size(), false);
    m_editMode = EditAdd;
    return true;
}

bool PgCursor::edit(DbError *error)
{
    if (m_readOnly)
        return DbError::report(error, DbOutcome::ReadOnly);
    if (m_position >= m_rows.size())
        return DbError::report(error, DbOutcome::NoCurrentRecord);
    // Every long text is fetched first so the buffer holds whole values; errors here are not
    // reported.
    for (int c = 0; c < m_table.fields.size(); ++c)
        static_cast<void>(valueAt(c));
    m_buffer = m_rows[m_position];
    m_changed = QList<bool>(m_table.fields.size(), false);
    m_editMode = EditInProgress;
    return true;
}

bool PgCursor::setValueAt(int position, const QVariant &value, DbError *error)
{
    if (m_editMode == EditNone)
        return DbError::report(error, DbOutcome::StoreWithoutEdit);
    if (position < 0 || position >= m_table.fields.size())
        return DbError::report(error, DbOutcome::NoSuchItem);
    const Field &f = m_table.fields[position];
    if (f.attributes & Db::kAutoIncrField)
        return DbError::report(error, DbOutcome::FieldNotUpdatable);
    QVariant stored;
    // The value is converted to storage form and back, so the buffer holds what a read would give;
    // a failed conversion leaves the buffer as it was.
    if (!FieldValue::toStorage(f, m_table.name, value, &stored, error))
        return false;
    m_buffer[position] = FieldValue::fromStorage(f, stored);
    m_changed[position] = true;
    return true;
}

bool PgCursor::update(DbError *error)
{
    if (m_editMode == EditNone)
        return DbError::report(error, DbOutcome::StoreWithoutEdit);
    QStringList names;
    QStringList placeholders;
    QVariantList parameters;
    // Only changed fields are sent, their placeholders numbered $1 onward in order.
    for (int c = 0; c < m_table.fields.size(); ++c) {
        if (!m_changed[c])
            continue;
        names.append(quotedName(m_table.fields[c].name));
        parameters.append(forServer(m_table.fields[c], m_buffer[c]));
        placeholders.append(QLatin1Char('$') + QString::number(parameters.size()));
    }
    const QString table = quotedName(m_table.name);
    const QString key = quotedName(keyField());
    QString sql;
    if (m_editMode == EditAdd) {
        // An add that set nothing inserts default values; RETURNING brings back the row with what
        // the server filled in.
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, columns())
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                    .arg(table, names.join(u','), placeholders.join(u','), columns());
    } else {
        // An edit that changed nothing sends no statement and keeps the buffer.
        if (names.isEmpty()) {
            m_editMode = EditNone;
            return true;
        }
        QStringList sets;
        for (qsizetype i = 0; i < names.size(); ++i)
            sets.append(names[i] + QLatin1Char('=') + placeholders[i]);
        // The key is the last parameter: two changed fields use $1 and $2, and the key $3.
        parameters.append(m_rows[m_position].value(fieldIndex(keyField(), nullptr)));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = $%4 RETURNING %5")
                  .arg(table, sets.join(u','), key, QString::number(parameters.size()), columns());
    }
    const PgResult result = m_db->connection().exec(sql, parameters, error);
    if (!result.ok()) {
        m_db->failed();
        return false;
    }
    // Any other count, such as a record since deleted, leaves the edit open.
    if (result.rows() != 1)
        return DbError::report(error, DbOutcome::NoCurrentRecord);
    QVariantList row;
    for (int c = 0; c < m_table.fields.size(); ++c)
        row.append(result.value(0, c, m_table.fields[c].type));
    const QString written = row.value(fieldIndex(keyField(), nullptr)).toString();
    // Told to the others when this transaction commits, never before.
    if (!m_db->connection().run(QStringLiteral("SELECT pg_notify($1, $2)"),
                                {QString::fromLatin1(PgDatabase::kChangeChannel), m_table.name + QLatin1Char(' ') + written},
                                error)) {
        m_db->failed();
        return false;
    }
    if (!m_db->commitChange(error))
        return false;
    if (m_editMode == EditAdd) {
        // The new record is the current one; a walk reads the table afresh.
        m_rows = {row};
        m_position = 0;
        m_loaded = false;
        // The added row came whole from RETURNING, long texts included.
        m_longRead.fill(true);
    } else {
        m_rows[m_position] = row;
    }
    m_editMode = EditNone;
    return true;
}

void PgCursor::cancelUpdate()
{
    // m_changed is left as it is; addNew and edit reset it.
    m_editMode = EditNone;
    m_buffer.clear();
}
