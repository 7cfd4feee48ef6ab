#include "util/Clock.h"

#include <QDateTime>

namespace {
QDateTime &fixedDateTime()
{
    static QDateTime when;
    return when;
}
}

QDateTime currentDateTime()
{
    return fixedDateTime().isValid() ? fixedDateTime() : QDateTime::currentDateTime();
}

void setFixedDateTime(const QDateTime &when)
{
    fixedDateTime() = when;
}

int todayNumber()
{
    const QDate today = currentDateTime().date();
    return today.isValid() ? today.year() * 10000 + today.month() * 100 + today.day() : 0;
}
