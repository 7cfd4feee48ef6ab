/*
 * Finds the per-user data folders and creates folder paths, handing each check and each directory
 * creation to FileSystem and each folder lookup to SpecialFolders.
 */
#include "modGetSpecialPath.h"

#include "FileSystem.h"
#include "SpecialFolders.h"

#include <QStringList>

QString GetAppDataFolder()
{
    return SpecialFolders::appDataFolder().trimmed();
}

QString GetWindowsFolderPath()
{
    return SpecialFolders::windowsFolder();
}

QString GetTempFolder()
{
    return SpecialFolders::tempFolder();
}

QString GetUserDataFolder()
{
    // The first non-empty folder wins, in this order: app data, the system folder, temp. Empty
    // text results when all three are empty.
    for (const QString &candidate : {GetAppDataFolder(), GetWindowsFolderPath(), GetTempFolder()})
        if (!candidate.isEmpty())
            return candidate;
    return {};
}

bool FolderExists(const QString &path)
{
    return FileSystem::folderExists(path);
}

bool CreateFolderPath(const QString &path)
{
    const QString p = path.trimmed();
    if (FolderExists(p))
        return true;
    // Every level is built from the root: "data/sub" means "/data", then "/data/sub".
    QString acc;
    int lastError = 0;
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        acc += QLatin1Char('/') + part;
        if (!FolderExists(acc))
            lastError = FileSystem::makeDirectory(acc);
    }
    // Only the last level that had to be made decides the result. With no level missing the result
    // is true.
    return lastError == 0;
}
