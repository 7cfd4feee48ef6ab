#pragma once

#include <QString>
#include <QVariant>

// A user-defined database property.
struct Property
{
    QString name;
    int type = 0;
    QVariant value;
};
