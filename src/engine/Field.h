#pragma once

#include <QString>

// A field definition: created with TableDef::CreateField, appended to its table.
struct Field
{
    QString Name;
    int Type = 0;
    int Size = 0;
    int Attributes = 0;
    bool AllowZeroLength = false;
    bool Required = false;
    int OrdinalPosition = 0;
};
