#include "TableDef.h"

#include "DbTypes.h"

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
    default: return 0;
    }
}
}

Field TableDef::CreateField(const QString &name, int type, int size)
{
    Field f;
    f.Name = name;
    f.Type = type;
    f.Size = size;
    return f;
}

Index TableDef::CreateIndex(const QString &name)
{
    Index i;
    i.Name = name;
    return i;
}

bool TableDef::AppendField(Field f, DbError *error)
{
    if (field(f.Name)) {
        DbError::report(error, DbErr::ObjectExists);
        return false;
    }
    f.OrdinalPosition = static_cast<int>(Fields.size());
    Fields.append(f);
    return true;
}

bool TableDef::AppendIndex(const Index &i, DbError *error)
{
    if (index(i.Name)) {
        DbError::report(error, DbErr::ObjectExists);
        return false;
    }
    Indexes.append(i);
    return true;
}

const Field *TableDef::field(const QString &name) const
{
    for (const Field &f : Fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const Index *TableDef::index(const QString &name) const
{
    for (const Index &i : Indexes)
        if (i.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}
