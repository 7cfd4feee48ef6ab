#pragma once

#include "engine/DbError.h"
#include "engine/TableDef.h"

#include <QString>
#include <QVariant>

// The records of one table in its natural order, or in the order of the
// current index. Null is an invalid QVariant. A backend implements it
// (SqliteCursor for files).
class Cursor
{
public:
    virtual ~Cursor() = default;
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // The table the cursor walks; a field's position is its index in fields.
    virtual const TableDef &definition() const = 0;
    // The position of the named field (exact spelling first, then any case); -1 when absent.
    int fieldPosition(const QString &name) const;

    virtual int recordCount() = 0;
    virtual bool endOfFile() = 0;
    virtual bool noMatch() const = 0;
    virtual bool updatable() const = 0;

    [[nodiscard]] virtual bool moveFirst(DbError *error = nullptr) = 0;
    [[nodiscard]] virtual bool moveNext(DbError *error = nullptr) = 0;

    // Selects the index that orders the records and that seek searches.
    [[nodiscard]] virtual bool setIndex(const QString &indexName, DbError *error = nullptr) = 0;
    virtual QString index() const = 0;

    // comparison is "=", ">=", ">", "<=" or "<"; key is compared with the
    // index's first field. Sets noMatch when nothing fits (no current record then).
    [[nodiscard]] virtual bool seek(const QString &comparison, const QVariant &key, DbError *error = nullptr) = 0;

    [[nodiscard]] virtual bool addNew(DbError *error = nullptr) = 0;
    [[nodiscard]] virtual bool edit(DbError *error = nullptr) = 0;
    [[nodiscard]] virtual bool update(DbError *error = nullptr) = 0;
    virtual void cancelUpdate() = 0;

    // A field of the current record (or of the one being edited) by position:
    // the way to read many records, with no name looked up per value.
    virtual QVariant valueAt(int position, DbError *error = nullptr) = 0;
    [[nodiscard]] virtual bool setValueAt(int position, const QVariant &value, DbError *error = nullptr) = 0;
    // The same by field name; ItemNotFound for a name the table lacks.
    QVariant value(const QString &field, DbError *error = nullptr) { return valueAt(fieldPosition(field), error); }
    [[nodiscard]] bool setValue(const QString &field, const QVariant &value, DbError *error = nullptr)
    {
        return setValueAt(fieldPosition(field), value, error);
    }

    // A read-only cursor reads only these positions of each record from now
    // on (the others read as null), so a long text nobody asked for stays on
    // disk. A backend that reads records whole may pass it over.
    virtual void readFieldsOnly(const QList<int> &positions) { static_cast<void>(positions); }

    virtual void close() = 0;

protected:
    Cursor() = default;
};
