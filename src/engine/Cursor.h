#pragma once

#include "engine/DbError.h"
#include "engine/TableDef.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

class Database;

// A table-type cursor: the records of one table in its natural order, or
// in the order of the current index. Values are read and set by field name;
// null is an invalid QVariant.
class Cursor
{
public:
    enum EditModeKind { EditNone = 0, EditInProgress = 1, EditAdd = 2 };

    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    int recordCount();
    bool endOfFile();
    bool noMatch() const { return m_noMatch; }
    int editMode() const { return m_editMode; }
    bool updatable() const { return !m_readOnly; }

    [[nodiscard]] bool moveFirst(DbError *error = nullptr);
    [[nodiscard]] bool moveNext(DbError *error = nullptr);

    // Selects the index that orders the records and that Seek searches.
    [[nodiscard]] bool setIndex(const QString &indexName, DbError *error = nullptr);
    QString index() const { return m_index; }

    // comparison is "=", ">=", ">", "<=" or "<"; key is compared with the
    // index's first field. Sets noMatch when nothing fits (no current record then).
    [[nodiscard]] bool seek(const QString &comparison, const QVariant &key, DbError *error = nullptr);

    [[nodiscard]] bool addNew(DbError *error = nullptr);
    [[nodiscard]] bool edit(DbError *error = nullptr);
    [[nodiscard]] bool update(DbError *error = nullptr);
    void cancelUpdate();

    QVariant value(const QString &field, DbError *error = nullptr);
    [[nodiscard]] bool setValue(const QString &field, const QVariant &value, DbError *error = nullptr);

    void close();

private:
    friend class Database;
    Cursor(Database *db, const TableDef &table, bool readOnly);

    // The record order is read only when something walks it; a seek alone does not need it.
    bool ensureOrder(DbError *error = nullptr);
    qint64 currentRowid();
    bool ensureOpen(DbError *error) const;
    bool loadCurrent(DbError *error);
    int fieldIndex(const QString &name, DbError *error) const;
    QString orderClause() const;

    Database *m_db;
    TableDef m_table;
    bool m_readOnly;
    QString m_index;
    QString m_selectRow;  // reads every field of one record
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
    int m_editMode = EditNone;
};
