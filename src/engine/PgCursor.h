#pragma once

#include "engine/Cursor.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

class PgDatabase;

// A table-type cursor on a server's table, ordered by its primary key or by
// the current index. Long texts (Memo fields) are read only when asked for,
// so walking every record stays small however long the notes are.
class PgCursor final : public Cursor
{
public:
    enum EditModeKind { EditNone = 0, EditInProgress = 1, EditAdd = 2 };

    const TableDef &definition() const override { return m_table; }
    int recordCount() override;
    bool endOfFile() override;
    bool noMatch() const override { return m_noMatch; }
    bool updatable() const override { return !m_readOnly; }

    bool moveFirst(DbError *error = nullptr) override;
    bool moveNext(DbError *error = nullptr) override;

    bool setIndex(const QString &indexName, DbError *error = nullptr) override;
    QString index() const override { return m_index; }
    // In an exclusive open the record found is locked against other writers.
    bool seek(const QString &comparison, const QVariant &key, DbError *error = nullptr) override;

    bool addNew(DbError *error = nullptr) override;
    bool edit(DbError *error = nullptr) override;
    bool update(DbError *error = nullptr) override;
    void cancelUpdate() override;

    QVariant valueAt(int position, DbError *error = nullptr) override;
    bool setValueAt(int position, const QVariant &value, DbError *error = nullptr) override;

    void close() override { m_rows.clear(); }

private:
    friend class PgDatabase;
    PgCursor(PgDatabase *db, const TableDef &table, bool readOnly);

    bool load(DbError *error);
    bool readRows(const QString &where, const QVariantList &parameters, bool lock, DbError *error);
    int fieldIndex(const QString &name, DbError *error) const;
    QString keyField() const;
    QString orderField() const;
    QString columns() const;

    PgDatabase *m_db;
    TableDef m_table;
    bool m_readOnly;
    QString m_index;
    bool m_loaded = false;
    QVector<QVariantList> m_rows;  // field values by position; Memo fields invalid until read
    QList<bool> m_longRead;  // by position: the Memo field was read for every row held
    qsizetype m_position = 0;
    bool m_noMatch = false;
    QVariantList m_buffer;
    QList<bool> m_changed;
    int m_editMode = EditNone;
};
