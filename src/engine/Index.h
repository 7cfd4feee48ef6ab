#pragma once

#include <QString>
#include <QStringList>

// An index definition over one or more fields of a table.
struct Index
{
    QString name;
    QStringList fields;
    bool unique = false;
    bool primary = false;

    // Adds a field to the index by name.
    void createField(const QString &fieldName) { fields.append(fieldName); }
};
