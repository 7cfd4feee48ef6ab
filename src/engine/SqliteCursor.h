#pragma once

#include "engine/Cursor.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

class SqliteDatabase;

// A cursor over one table of an SQLite file: the order of its records is
// read only when something walks it, and a record's fields are read whole.
class SqliteCursor final : public Cursor
{
public:
    ~SqliteCursor() override;

    const TableDef &definition() const override { return m_table; }

    int recordCount() override;
    bool endOfFile() override;
    bool noMatch() const override { return m_noMatch; }
    bool updatable() const override { return !m_readOnly; }

    bool moveFirst(DbError *error) override;
    bool moveNext(DbError *error) override;

    bool setIndex(const QString &indexName, DbError *error) override;
    QString index() const override { return m_index; }
    bool seek(const QString &comparison, const QVariant &key, DbError *error) override;

    bool addNew(DbError *error) override;
    bool edit(DbError *error) override;
    bool update(DbError *error) override;
    void cancelUpdate() override;

    QVariant valueAt(int position, DbError *error) override;
    bool setValueAt(int position, const QVariant &value, DbError *error) override;

    void readFieldsOnly(const QList<int> &positions) override;

    void close() override;

private:
    enum class EditMode { None, Edit, Add };

    friend class SqliteDatabase;
    SqliteCursor(SqliteDatabase *db, const TableDef &table, bool readOnly);

    bool ensureOrder(DbError *error = nullptr);
    qint64 currentRowid();
    bool ensureOpen(DbError *error) const;
    bool loadCurrent(DbError *error);
    bool validPosition(int position, DbError *error) const;
    QString orderClause() const;
    QString selectRow() const;

    SqliteDatabase *m_db;
    TableDef m_table;
    bool m_readOnly;
    QString m_index;
    QString m_selectRow;  // reads every field of one record, or those of m_positionsRead; made when first used
    QList<int> m_positionsRead;
    QList<int> m_columnOf;  // field position -> its place in a row of m_rowsRead, -1 when not read
    QList<QVariantList> m_rowsRead;  // those fields of each record in m_rowids, read with the order
    qsizetype m_currentRead = -1;    // the row of m_rowsRead that is the current record, or -1
    bool m_orderLoaded = false;
    QVector<qint64> m_rowids;
    qsizetype m_position = 0;   // into m_rowids once the order is loaded
    bool m_atFirst = true;      // before that: on the first record, or on m_soughtRowid
    qint64 m_soughtRowid = -1;
    bool m_noMatch = false;
    qint64 m_currentRowid = -1;  // the record m_current holds
    QVariantList m_current;  // values of the current record, by field position
    QVariantList m_buffer;   // values being edited or added
    QList<bool> m_changed;
    QList<bool> m_insertFields;  // the fields m_insertSql sets
    QString m_insertSql;
    EditMode m_editMode = EditMode::None;
};
