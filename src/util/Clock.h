#pragma once

#include <QDateTime>

// The program's clock: the system's time, or a moment fixed by a test, which
// steps over a threshold by setting the clock instead of sleeping. Made once by
// the main window and shared with the notes database and whoever else tells time.
class Clock
{
public:
    QDateTime now() const { return m_fixed.isValid() ? m_fixed : QDateTime::currentDateTime(); }
    // The same moment in UTC, for measuring how long something takes: no time zone is looked up.
    QDateTime nowUtc() const { return m_fixed.isValid() ? m_fixed.toUTC() : QDateTime::currentDateTimeUtc(); }
    // An invalid moment lets the clock run again.
    void fix(const QDateTime &when) { m_fixed = when; }
    // Today as yyyymmdd, the way the notes file keeps a date.
    int today() const;

private:
    QDateTime m_fixed;
};
