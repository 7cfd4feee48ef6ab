/*
 * POSIX wrappers for single file-system operations: permission bits, free space, creating and
 * removing one folder, classifying errno values and checking that a folder can be entered. Each
 * call is independent.
 */
#include "FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace FileSystem {

bool setAttributes(const QString &path, int attributes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // Only the low twelve mode bits are kept. Attribute bit 1 clears every write bit; without it,
    // owner read and write are added.
    mode_t mode = st.st_mode & 07777;
    if (attributes & 1)
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IRUSR | S_IWUSR;
    return ::chmod(name.constData(), mode) == 0;
}

double freeBytes(const QString &path)
{
    QString probe = path;
    // Climbs to the nearest existing ancestor, so a path not yet created reports the volume it
    // would land on.
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            break;
        probe = parent;
    }
    struct statvfs vfs {};
    if (probe.isEmpty() || ::statvfs(QFile::encodeName(probe).constData(), &vfs) != 0)
        return -1;
    // Blocks free to unprivileged users times fragment size, so 1000 blocks of 4096 give 4096000.
    return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
}

int makeDirectory(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return 0;
    return errno;
}

bool removeDirectory(const QString &path)
{
    return ::rmdir(QFile::encodeName(path).constData()) == 0;
}

bool isAccessError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

bool folderExists(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    return !path.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && ::access(name.constData(), X_OK) == 0;
}

}
