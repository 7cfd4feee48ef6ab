#pragma once

#include <QDateTime>

// The program's clock: now, or a fixed moment tests set (an invalid moment frees it).
QDateTime currentDateTime();
void setFixedDateTime(const QDateTime &when);

// Today as yyyymmdd, the way the notes file keeps a date.
int todayNumber();
