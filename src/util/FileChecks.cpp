#include "util/FileChecks.h"

#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "util/SystemText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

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
    // The folder of a file, or the folder itself when the path ends in "/";
    // a folder that is not there is not write-protected.
    if (path.isEmpty())
        return false;
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : QFileInfo(path).absolutePath();
    return FileSystem::folderExists(folder) && !FileSystem::mayCreateIn(folder);
}

bool enoughDiskSpace(const QString &path, qint64 bytesNeeded)
{
    // A network path ("//server/share") is not asked, as before.
    if (path.startsWith(QLatin1String("//")))
        return true;
    const double available = FileSystem::freeBytes(path);
    return available >= 0 && available >= static_cast<double>(bytesNeeded);
}

QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString notReadReason(CheckedFile::State state, qint64 size, int error, const QString &tooLarge, qint64 mostBytes,
                      const TextLookup &text)
{
    switch (state) {
    case CheckedFile::State::Open:
        return {};
    case CheckedFile::State::Missing:
        return text(MessageId::NotThere);
    case CheckedFile::State::NotAFile:
        return text(MessageId::NotARegularFile);
    case CheckedFile::State::TooLarge:
        return tooLarge.arg(sizeText(size), sizeText(mostBytes));
    case CheckedFile::State::Unreadable:
        break;
    }
    return text(MessageId::CannotBeRead).arg(systemErrorText(error, text));
}
