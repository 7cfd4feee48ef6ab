/*
 * Takes and tests an advisory flock on a lock file whose path is derived from the database path;
 * the database file itself is never touched. acquire opens or creates that lock file, then retries
 * a non-blocking shared or exclusive flock every 20 ms until it succeeds or the timeout passes.
 * release drops the lock and closes the descriptor, and the destructor calls it. isHeldExclusively
 * never keeps a lock: it opens its own descriptor and tries a shared lock for a moment.
 */
#include "platform/core/FileLock.h"

#include "platform/core/FileSystem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::~FileLock()
{
    release();
}

QString FileLock::lockFileFor(const QString &databasePath)
{
    // The test is case-sensitive and swaps only the last three letters: "/a/Notes.MDB" gives
    // "/a/Notes.LDB", while "Notes.Mdb" matches neither test and gets ".ldb" appended.
    if (databasePath.endsWith(QLatin1String(".MDB")))
        return databasePath.left(databasePath.size() - 3) + QLatin1String("LDB");
    if (databasePath.endsWith(QLatin1String(".mdb")))
        return databasePath.left(databasePath.size() - 3) + QLatin1String("ldb");
    return databasePath + QLatin1String(".ldb");
}

bool FileLock::acquire(const QString &databasePath, Mode mode, int timeoutMs)
{
    // Dropping any earlier lock first means one object never holds two descriptors.
    release();
    const QByteArray name = QFile::encodeName(lockFileFor(databasePath));
    // A new lock file gets the database's own permissions (0600 for a new
    // database): whoever may not read the notes may not hold their lock either.
    int bits = FileSystem::permissions(databasePath);
    if (bits < 0)
        bits = 0600;
    // O_EXCL shows whether this call made the file, and only then is fchmod applied, because the
    // umask may have narrowed the mode given to open. An existing file is reopened read-write,
    // then read-only, since flock works on either.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(bits));
    if (m_fd >= 0)
        ::fchmod(m_fd, static_cast<mode_t>(bits));
    else
        m_fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_held = (mode == Mode::Shared);
        return m_held;
    }
    const int op = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(m_fd, op) == 0) {
            m_held = true;
            return true;
        }
        // EWOULDBLOCK means a conflicting holder. Any other error, or the timeout, ends the wait;
        // the timeout is checked only after a try, so a timeoutMs of 0 makes a single attempt.
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= timeoutMs)
            break;
        QThread::msleep(20);
    }
    ::close(m_fd);
    m_fd = -1;
    return false;
}

void FileLock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_held = false;
}

bool FileLock::isHeldExclusively(const QString &databasePath)
{
    const QByteArray name = QFile::encodeName(lockFileFor(databasePath));
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool busy = false;
    // A shared attempt fails with EWOULDBLOCK only against an exclusive holder. Other shared
    // holders let it through, and the probe's own lock is dropped again at once.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
        ::flock(fd, LOCK_UN);
    else
        busy = (errno == EWOULDBLOCK);
    ::close(fd);
    return busy;
}
