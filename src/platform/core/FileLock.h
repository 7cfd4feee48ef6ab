#pragma once

#include <QString>

// Advisory lock on the lock file that sits beside a database file
// ("X.MDB" gives "X.LDB", "x.mdb" gives "x.ldb", any other name gets ".ldb"
// appended). Readers hold it shared, a writer holds it exclusively; the
// in-use probe asks the same lock. The database file itself is never opened
// here, so SQLite's own locks on it stay untouched.
class FileLock
{
public:
    enum class Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    static QString lockFileFor(const QString &databasePath);

    // Takes the lock, waiting at most timeoutMs for a conflicting holder to let go.
    // A shared lock on a folder where no lock file can be made is granted without
    // one (read-only media); an exclusive one is not.
    bool acquire(const QString &databasePath, Mode mode, int timeoutMs);
    void release();

    // True while some holder (another process, or another FileLock here) keeps
    // the database's lock file exclusively.
    static bool isHeldExclusively(const QString &databasePath);

private:
    int m_fd = -1;
    bool m_held = false;
};
