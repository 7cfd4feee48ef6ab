/*
 * Helpers for building a table definition: a check for the supported field types, their fixed byte
 * widths, factories for blank fields and indexes, and append calls that reject a name already
 * present, compared without case.
 */
#include "engine/TableDef.h"

#include "engine/DbTypes.h"

namespace Db {
bool isKnownType(int type)
{
    switch (type) {
    case Boolean: case Integer: case Long: case Single: case Double: case Text: case Memo:
        return true;
    default:
        return false;
    }
}

int fixedSize(int type)
{
    switch (type) {
    case Boolean: return 1;
    case Integer: return 2;
    case Long: return 4;
    case Single: return 4;
    case Double: return 8;
    // Text, Memo and any unknown type have no fixed width and give 0.
    default: return 0;
    }
}
}

Field TableDef::createField(const QString &name, int type, int size)
{
    Field f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

Index TableDef::createIndex(const QString &name)
{
    Index i;
    i.name = name;
    return i;
}

bool TableDef::appendField(Field f, DbError *error)
{
    if (field(f.name)) {
        DbError::report(error, DbOutcome::NameTaken);
        return false;
    }
    // The ordinal is the field's position at append time, so the first field gets 0.
    f.ordinalPosition = static_cast<int>(fields.size());
    fields.append(f);
    return true;
}

bool TableDef::appendIndex(const Index &i, DbError *error)
{
    if (index(i.name)) {
        DbError::report(error, DbOutcome::NameTaken);
        return false;
    }
    indexes.append(i);
    return true;
}

const Field *TableDef::field(const QString &fieldName) const
{
    // The returned pointer refers into fields and is invalidated when a later append makes the
    // list reallocate.
    for (const Field &f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const Index *TableDef::index(const QString &indexName) const
{
    for (const Index &i : indexes)
        if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}
