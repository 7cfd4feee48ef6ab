/*
 * General helpers without widgets: settings read through the profile file or the settings store, a
 * lenient number parser, a clock that tests can fix, error texts, the login name, and checks on
 * files, folders and free space. Two function-local statics hold the shared state, the fixed time
 * and the registry switch. They start invalid and off, so the real clock and the profile file are
 * used until a setter is called. Most helpers hand the work to FileSystem, FileLock, ProfileFile
 * or SettingsStore and only shape arguments and results.
 */
#include "modCommonFunctions.h"

#include "FileLock.h"
#include "FileSystem.h"
#include "ProfileFile.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace {
constexpr int kProfileBuffer = 2048;
constexpr int kWriteProbeAttempts = 4;

QDateTime &fixedDateTime()
{
    // A default QDateTime is invalid, so currentDateTime reads the real clock until
    // setFixedDateTime gives a valid value.
    static QDateTime when;
    return when;
}

bool &useRegistrySwitch()
{
    static bool on = false;
    return on;
}
}

bool useRegistry()
{
    return useRegistrySwitch();
}

void setUseRegistry(bool on)
{
    useRegistrySwitch() = on;
}

QString readProfileString(const QString &section, const QString &key, const QString &defaultValue,
                          const QString &iniFile, bool useRegistry)
{
    if (useRegistry)
        return SettingsStore::read(section, key, defaultValue);
    // kProfileBuffer (2048) is passed as ProfileFile's buffer size argument.
    return ProfileFile::readString(iniFile, section, key, defaultValue, kProfileBuffer);
}

bool writeProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &iniFile, bool useRegistry)
{
    if (useRegistry) {
        SettingsStore::write(section, key, value);
        // Nothing here checks the store's write, so this branch always reports success.
        return true;
    }
    return ProfileFile::writeString(iniFile, section, key, value);
}

double val(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool point = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // Only ASCII digits count: QChar::isDigit also accepts digits of other scripts.
        if (c.isDigit() && c.unicode() < 128)
            ++i;
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            ++i;
        } else
            break;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

QString systemErrorText(int error, const std::function<QString(int, const QString &)> &text)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        // Each common case passes a message number and its English text to text, which picks the
        // wording. Every other number uses the system's own wording.
        return text(43, QStringLiteral("the disk is full"));
    case EACCES:
    case EPERM:
        return text(44, QStringLiteral("no permission"));
    case EROFS:
        return text(45, QStringLiteral("the file system is read-only"));
    case ENOENT:
        return text(46, QStringLiteral("the file or its folder does not exist"));
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString loginName()
{
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QDateTime currentDateTime()
{
    return fixedDateTime().isValid() ? fixedDateTime() : QDateTime::currentDateTime();
}

void setFixedDateTime(const QDateTime &when)
{
    fixedDateTime() = when;
}

QString todayText()
{
    // The dots are quoted so they stay literal whatever the locale.
    return currentDateTime().date().toString(QStringLiteral("dd'.'MM'.'yyyy"));
}

int todayNumber()
{
    const QString s = todayText();
    if (s.isEmpty())
        return 0;
    // Rebuilds dd.MM.yyyy as yyyyMMdd, so a later day always gives a larger number.
    return (s.right(4) + s.mid(3, 2) + s.left(2)).toInt();
}

QString createGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A plain name needs no folder listing (nor the pattern matcher it loads).
    const QString plain = QFileInfo(path).fileName();
    // Wildcards are looked for in the file name only; a "*" in a folder name does not start a
    // listing.
    if (!plain.contains(QLatin1Char('*')) && !plain.contains(QLatin1Char('?')) && !plain.contains(QLatin1Char('[')))
        return FileSystem::isRegularFile(path);
    const QFileInfo info(path);
    const QDir folder = info.dir();
    // Hidden and System are added so that dot files and special entries can match the pattern too.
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
    // The path must be a readable regular file that no one holds with an exclusive lock.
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
        // The path is cut back to its folder with the trailing slash: "/a/b/notes.MDB" becomes
        // "/a/b/". A name without any slash gives an empty prefix, so the probe is made in the
        // current folder.
        p = slash >= 0 ? p.left(slash + 1) : QString();
    } else {
        p = p.trimmed();
    }
    const QString probe = p + QString(3, QChar(0x00FF));
    // Only an access error is tried again. Any other error, or a probe that is made and removed,
    // ends with false. Four access errors in a row give true.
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
    // A negative value from freeBytes, space unknown, counts as not enough.
    return available >= 0 && available >= static_cast<double>(bytesNeeded);
}

QString fileLengthText(const QString &path)
{
    const QFileInfo info(path);
    // Empty text when the path is not a readable regular file, so "0" always means an empty file.
    if (!info.isFile() || !info.isReadable())
        return {};
    return QString::number(info.size());
}

void waitSeconds(int seconds)
{
    // Sleeps instead of spinning: the wait is the same, the processor stays free.
    if (seconds > 0)
        QThread::sleep(static_cast<unsigned long>(seconds));
}

// Text here is Unicode throughout; there is no separate OEM code page to convert to.
QString oemToAnsi(const QString &text)
{
    return text;
}

QString ansiToOem(const QString &text)
{
    return text;
}

bool isMonthFirstDateOrder()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    // "M/d/yy" gives month 0 before day 2, so true; "dd.MM.yy" gives false. A format lacking
    // either letter gives false.
    return month >= 0 && day >= 0 && month < day;
}
