#include "util/UserFolders.h"

#include "platform/core/FileSystem.h"
#include "platform/core/SpecialFolders.h"

#include <QStringList>

QString getTempFolder()
{
    return SpecialFolders::tempFolder();
}

QString getUserDataFolder()
{
    for (const QString &candidate : {SpecialFolders::appDataFolder().trimmed(), getTempFolder()})
        if (!candidate.isEmpty())
            return candidate;
    return {};
}

bool folderExists(const QString &path)
{
    return FileSystem::folderExists(path);
}

bool createFolderPath(const QString &path)
{
    const QString p = path.trimmed();
    if (folderExists(p))
        return true;
    // Every level is built from the root: "data/sub" means "/data", then "/data/sub".
    QString acc;
    int lastError = 0;
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        acc += QLatin1Char('/') + part;
        if (!folderExists(acc))
            lastError = FileSystem::makeDirectory(acc);
    }
    return lastError == 0;
}
