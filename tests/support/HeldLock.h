#pragma once

#include <QProcess>
#include <QString>

// A second process holding a database's lock file, shared or exclusively.
// It lets go by itself after the given time, counted from when it said it holds the lock.
class HeldLock
{
public:
    HeldLock(const QString &databasePath, bool exclusive, int milliseconds = 30000);
    ~HeldLock();

    bool isLocked() const { return m_locked; }
    // Lets go of the lock and waits for the process to end.
    void release();

private:
    QProcess m_process;
    bool m_locked = false;
};
