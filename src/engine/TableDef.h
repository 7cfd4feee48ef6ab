#pragma once

#include "engine/DbError.h"
#include "engine/Field.h"
#include "engine/Index.h"

#include <QList>

// A table definition. Built up with createField/createIndex and the two
// Append calls, then appended to a database, which creates the table.
struct TableDef
{
    QString name;
    int attributes = 0;
    QList<Field> fields;
    QList<Index> indexes;

    static Field createField(const QString &name, int type, int size = 0);
    static Index createIndex(const QString &name);

    // False with 3367 when the name is taken.
    bool appendField(Field field, DbError *error = nullptr);
    bool appendIndex(const Index &index, DbError *error = nullptr);

    // Case-insensitive lookups; null when absent.
    const Field *field(const QString &name) const;
    const Index *index(const QString &name) const;
};
