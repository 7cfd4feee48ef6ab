/*
 * Turns Linux system files and uname into display texts. Each fact has a static parser that takes
 * the raw text, so callers and tests can supply their own. The instance getters only read the file
 * and pass its text on. A missing or unreadable file reads as empty text, which the parsers turn
 * into empty text or a zero figure. Memory goes through two steps: memoryFigure picks one figure
 * in bytes (or a percent for the load), and formatMemory turns it into text in the given locale.
 */
#include "dialogs/SystemFacts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace {
// A file that cannot be opened gives empty text rather than an error.
QString readText(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString osValue(const QString &osRelease, const QString &key)
{
    // The pattern is anchored per line by the multiline option, and the quotes are optional. For
    // example, NAME="Debian GNU/Linux" yields Debian GNU/Linux.
    const QRegularExpression line(QStringLiteral("^%1=\"?([^\"\\n]*)\"?$").arg(key), QRegularExpression::MultilineOption);
    const auto m = line.match(osRelease);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// A meminfo figure in bytes, or -1 when it is not there.
qint64 memValue(const QString &memInfo, const char *key)
{
    // The figure is given in kB and returned in bytes: "MemTotal: 16384 kB" becomes 16777216.
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+)\\s*kB").arg(QString::fromLatin1(key)),
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(memInfo);
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}
}

void SystemFacts::setFolders(const QString &programFolder, const QString &dataFolder)
{
    m_programFolder = programFolder;
    m_dataFolder = dataFolder;
}

QString SystemFacts::systemName(const QString &osRelease, const QString &kernelRelease)
{
    // The name and version are joined with one blank, and the kernel follows after two blanks. For
    // example, "6.1.0-18-amd64" contributes "6.1". Trimming removes the blanks left by missing
    // parts, so a system without os-release gives just "6.1".
    QString name = osValue(osRelease, QStringLiteral("NAME"));
    const QString version = osValue(osRelease, QStringLiteral("VERSION_ID"));
    if (!version.isEmpty())
        name += QLatin1Char(' ') + version;
    // The kernel's major.minor, as the old system showed its own version.
    const auto m = QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)")).match(kernelRelease);
    const QString kernel = m.hasMatch() ? m.captured(1) + QLatin1Char('.') + m.captured(2) : QString();
    return (name + QStringLiteral("  ") + kernel).trimmed();
}

QString SystemFacts::getSystemName() const
{
    struct utsname u {};
    // A failed uname leaves the kernel part empty.
    const QString kernel = ::uname(&u) == 0 ? QString::fromLatin1(u.release) : QString();
    return systemName(readText("/etc/os-release"), kernel);
}

QString SystemFacts::processorName(const QString &cpuInfo)
{
    // The keys are tried in this order, and each one is searched across the whole text. The first
    // key found anywhere wins, even if a later key appears earlier in the file. simplified
    // collapses runs of whitespace inside the value.
    for (const char *key : {"model name", "Model", "Hardware", "cpu model", "Processor"}) {
        const QRegularExpression line(QStringLiteral("^%1\\s*:\\s*(.+)$").arg(QString::fromLatin1(key)),
                                      QRegularExpression::MultilineOption);
        const auto m = line.match(cpuInfo);
        if (m.hasMatch())
            return m.captured(1).simplified();
    }
    return {};
}

QString SystemFacts::getProcessorName() const
{
    return processorName(readText("/proc/cpuinfo"));
}

qint64 SystemFacts::memoryFigure(const QString &memInfo, int which)
{
    const qint64 total = memValue(memInfo, "MemTotal");
    const qint64 available = memValue(memInfo, "MemAvailable");
    const qint64 swapTotal = memValue(memInfo, "SwapTotal");
    const qint64 swapFree = memValue(memInfo, "SwapFree");
    switch (which) {
    case MemoryLoad:
        // The load is integer percent, truncated. With 8000 kB total and 2000 kB available it is
        // 75. A missing total or available figure gives 0.
        return total > 0 && available >= 0 ? (total - available) * 100 / total : 0;
    case TotalPhysical:
        return std::max<qint64>(total, 0);
    case AvailablePhysical:
        return std::max<qint64>(available, 0);
    case PageFileInUse:
        // A system without swap (total 0) reports 0 in use.
        return swapTotal > 0 && swapFree >= 0 ? swapTotal - swapFree : 0;
    case AvailablePageFile:
        return std::max<qint64>(swapFree, 0);
    case TotalVirtual:
        // A missing figure counts as 0 here instead of subtracting 1 from the sum.
        return std::max<qint64>(total, 0) + std::max<qint64>(swapTotal, 0);
    case AvailableVirtual:
        return std::max<qint64>(available, 0) + std::max<qint64>(swapFree, 0);
    default:
        return 0;
    }
}

QString SystemFacts::formatMemory(qint64 value, int which, bool inKilobytes, const QLocale &locale)
{
    // The load is never empty: 37 becomes "37%" with the locale's percent sign. Any other figure
    // of 0 or below gives empty text.
    if (which == MemoryLoad)
        return locale.toString(value) + locale.percent();
    if (value <= 0)
        return {};
    if (!inKilobytes)
        return locale.toString(value) + QStringLiteral(" Bytes");
    // Groups of three by the locale; nothing at all for 0, as the old pattern printed.
    const qint64 kb = value / 1024;
    const QString digits = kb > 0 ? locale.toString(kb) : QString();
    return digits + QStringLiteral(" KB");
}

QString SystemFacts::getMemoryStatus(int which, bool inKilobytes, const QLocale &locale) const
{
    return formatMemory(memoryFigure(readText("/proc/meminfo"), which), which, inKilobytes, locale);
}

QString SystemFacts::getCurrentFolder() const
{
    return QDir::currentPath();
}
