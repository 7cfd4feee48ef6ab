#pragma once

#include <QLocale>
#include <QString>

// Facts about this computer as display texts: the system, the processor,
// memory figures and folders. Reads /etc/os-release, uname, /proc/cpuinfo
// and /proc/meminfo; a fact that cannot be read is empty text.
class SystemFacts
{
public:
    enum MemoryStatus {
        MemoryLoad = 0,          // percent of physical memory in use
        TotalPhysical = 1,
        AvailablePhysical = 2,
        PageFileInUse = 3,       // swap in use
        AvailablePageFile = 4,   // free swap
        TotalVirtual = 5,        // physical memory and swap
        AvailableVirtual = 6,    // available physical memory and free swap
    };

    // "Debian GNU/Linux 12" and the kernel's major.minor, two blanks apart.
    QString getSystemName() const;
    QString getProcessorName() const;
    QString getMemoryStatus(int which, bool inKilobytes = true, const QLocale &locale = QLocale()) const;
    QString getCurrentFolder() const;
    // The program folder and the data folder stand where the old system's two folders stood.
    QString dataFolder() const { return m_dataFolder; }
    QString programFolder() const { return m_programFolder; }
    void setFolders(const QString &programFolder, const QString &dataFolder);

    // The parts, for other sources and for tests: os-release text, kernel
    // release, cpuinfo text, meminfo text.
    static QString systemName(const QString &osRelease, const QString &kernelRelease);
    static QString processorName(const QString &cpuInfo);
    // The figure a selector takes from meminfo text, in bytes (percent for the load).
    static qint64 memoryFigure(const QString &memInfo, int which);
    // The figure as shown: "37%", "536870912 Bytes", "524,288 KB" (grouped by the locale).
    static QString formatMemory(qint64 value, int which, bool inKilobytes, const QLocale &locale = QLocale());

private:
    QString m_programFolder;
    QString m_dataFolder;
};
