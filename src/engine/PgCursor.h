#pragma once

#include "engine/DbError.h"
#include "engine/TableDef.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

class PgDatabase;

// A table-type cursor on a server's table, ordered by its primary key or by
// the current index. Long texts (Memo fields) are read only when asked for,
// so walking every record stays small however long the notes are.
class PgCursor
{
public:
    enum EditModeKind { EditNone = 0, EditInProgress = 1, EditAdd = 2 };

    ~PgCursor() = default;
    PgCursor(const PgCursor &) = delete;
    PgCursor &operator=(const PgCursor &) = delete;

    int recordCount();
    bool endOfFile();
    bool noMatch() const { return m_noMatch; }
    int editMode() const { return m_editMode; }
    bool updatable() const { return !m_readOnly; }

    [[nodiscard]] bool moveFirst(DbError *error = nullptr);
    [[nodiscard]] bool moveNext(DbError *error = nullptr);

    [[nodiscard]] bool setIndex(const QString &indexName, DbError *error = nullptr);
    QString index() const { return m_index; }
    // comparison is "=", ">=", ">", "<=" or "<" against the index's first field.
    // In an exclusive open the record found is locked against other writers.
    [[nodiscard]] bool seek(const QString &comparison, const QVariant &key, DbError *error = nullptr);

    [[nodiscard]] bool addNew(DbError *error = nullptr);
    [[nodiscard]] bool edit(DbError *error = nullptr);
    [[nodiscard]] bool update(DbError *error = nullptr);
    void cancelUpdate();

    QVariant value(const QString &field, DbError *error = nullptr);
    QVariant value(int position, DbError *error = nullptr);
    [[nodiscard]] bool setValue(const QString &field, const QVariant &value, DbError *error = nullptr);

    void close() { m_rows.clear(); }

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
