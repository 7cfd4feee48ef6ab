#include "util/FileChecks.h"

#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int kWriteProbeAttempts = 4;
}

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A plain name needs no folder listing (nor the pattern matcher it loads).
    const QString plain = QFileInfo(path).fileName();
    if (!plain.contains(QLatin1Char('*')) && !plain.contains(QLatin1Char('?')) && !plain.contains(QLatin1Char('[')))
        return FileSystem::isRegularFile(path);
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QStringList found = folder.entryList(QStringList(info.fileName()),
                                               QDir::Files | QDir::Hidden | QDir::System);
    // Only regular files: a FIFO or a device named as a database would hang or mislead the open.
    for (const QString &name : found)
        if (FileSystem::isRegularFile(folder.filePath(name)))
            return true;
    return false;
}

bool isFileAvailable(const QString &path)
{
    if (path.isEmpty() || !FileSystem::canReadRegularFile(path))
        return false;
    return !FileLock::isHeldExclusively(path);
}

bool setFileAttributes(const QString &path, int attributes)
{
    return FileSystem::setAttributes(path, attributes);
}

bool isWriteProtected(const QString &path)
{
    QString p = path;
    if (p.isEmpty())
        return false;
    if (!p.endsWith(QLatin1Char('/'))) {
        const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
        p = slash >= 0 ? p.left(slash + 1) : QString();
    } else {
        p = p.trimmed();
    }
    const QString probe = p + QString(3, QChar(0x00FF));
    for (int attempt = 1; attempt <= kWriteProbeAttempts; ++attempt) {
        const int error = FileSystem::makeDirectory(probe);
        if (error == 0) {
            FileSystem::removeDirectory(probe);
            return false;
        }
        if (!FileSystem::isAccessError(error))
            return false;
    }
    return true;
}

bool enoughDiskSpace(const QString &path, qint64 bytesNeeded)
{
    // A network path ("//server/share") is not asked, as before.
    if (path.startsWith(QLatin1String("//")))
        return true;
    const double available = FileSystem::freeBytes(path);
    return available >= 0 && available >= static_cast<double>(bytesNeeded);
}
