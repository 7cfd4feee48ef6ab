/*
 * Turns the clock's current date into a yyyymmdd integer, 0 when invalid.
 */
#include "util/Clock.h"

int Clock::today() const
{
    const QDate date = now().date();
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}
