// lock_holder DATABASE shared|exclusive [MILLISECONDS]
// Takes the database's lock, prints "locked", and keeps it until its input
// closes or MILLISECONDS have passed. Prints "busy" and exits 1 when it cannot.
#include "platform/core/FileLock.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <poll.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool exclusive = QString::fromLatin1(argv[2]) == QLatin1String("exclusive");
    const int milliseconds = argc > 3 ? std::atoi(argv[3]) : 30000;
    FileLock lock;
    if (!lock.acquire(path, exclusive ? FileLock::Mode::Exclusive : FileLock::Mode::Shared, 0)) {
        std::puts("busy");
        return 1;
    }
    std::puts("locked");
    std::fflush(stdout);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    ::poll(&input, 1, milliseconds);
    return 0;
}
