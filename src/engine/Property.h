#pragma once

#include <QString>
#include <QVariant>

// A user-defined database property.
struct Property
{
    QString Name;
    int Type = 0;
    QVariant Value;
};
