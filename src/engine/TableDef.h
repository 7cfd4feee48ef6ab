#pragma once

#include "DbError.h"
#include "Field.h"
#include "Index.h"

#include <QList>

// A table definition. Built up with CreateField/CreateIndex and the two
// Append calls, then appended to a database, which creates the table.
struct TableDef
{
    QString Name;
    int Attributes = 0;
    QList<Field> Fields;
    QList<Index> Indexes;

    static Field CreateField(const QString &name, int type, int size = 0);
    static Index CreateIndex(const QString &name);

    // False with 3367 when the name is taken.
    bool AppendField(Field field, DbError *error = nullptr);
    bool AppendIndex(const Index &index, DbError *error = nullptr);

    // Case-insensitive lookups; null when absent.
    const Field *field(const QString &name) const;
    const Index *index(const QString &name) const;
};
