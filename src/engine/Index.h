#pragma once

#include <QString>
#include <QStringList>

// An index definition over one or more fields of a table.
struct Index
{
    QString Name;
    QStringList Fields;
    bool Unique = false;
    bool Primary = false;

    // Adds a field to the index by name.
    void CreateField(const QString &fieldName) { Fields.append(fieldName); }
};
