#pragma once

#include <QString>

// A field definition: created with TableDef::createField, appended to its table.
struct Field
{
    QString name;
    int type = 0;
    int size = 0;
    int attributes = 0;
    bool allowZeroLength = false;
    bool required = false;
    int ordinalPosition = 0;
};
