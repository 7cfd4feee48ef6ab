/*
 * Finds the per-user folders, builds a folder path level by level, and judges whether a folder is
 * fit to keep files in, looking at the path itself without following links. Both state checks
 * first pass through stateOf, then add their own test: ownership and group or other write bits for
 * private folders, the sticky bit for shared ones. makePrivateFolder moves anything unfit aside
 * under a timestamped name, makes a fresh 0700 folder, and checks the result again with
 * privateFolderState.
 */
#include "util/UserFolders.h"

#include "platform/core/FileSystem.h"
#include "platform/core/SpecialFolders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>

QString getTempFolder()
{
    return SpecialFolders::tempFolder();
}

QString getUserDataFolder()
{
    // The trimmed app-data folder comes first and the temp folder second; when both are empty the
    // result is empty text.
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
    // lastError keeps only the result of the last level that had to be made. When no level was
    // missing it stays 0.
    return lastError == 0;
}

namespace {
FolderState stateOf(const FileSystem::PathFacts &f)
{
    // The checks run in this order, so a link to a folder is reported as Link, and a missing path
    // never reaches the link test.
    if (!f.exists)
        return FolderState::Missing;
    if (f.link)
        return FolderState::Link;
    if (!f.folder)
        return FolderState::NotAFolder;
    return FolderState::Usable;
}
}

FolderState privateFolderState(const QString &path)
{
    const FileSystem::PathFacts f = FileSystem::factsOf(path);
    if (const FolderState s = stateOf(f); s != FolderState::Usable)
        return s;
    if (!f.ownedByUser)
        return FolderState::OtherOwner;
    // 022 is the group and others write bits: mode 0755 is usable, while 0775 or 0757 is open to
    // others.
    return (f.mode & 022) != 0 ? FolderState::OpenToOthers : FolderState::Usable;
}

FolderState sharedFolderState(const QString &path)
{
    const FileSystem::PathFacts f = FileSystem::factsOf(path);
    if (const FolderState s = stateOf(f); s != FolderState::Usable)
        return s;
    // Others' write bit 02 counts only without the sticky bit 01000: 0777 is open to others, while
    // 01777 and 0775 are usable.
    return (f.mode & 02) != 0 && (f.mode & 01000) == 0 ? FolderState::OpenToOthers : FolderState::Usable;
}

bool makePrivateFolder(const QString &path, FolderState *found, QString *setAside)
{
    // Both outputs are set before any early return, so a caller can read them whatever the result.
    setAside->clear();
    *found = privateFolderState(path);
    if (*found == FolderState::Usable)
        return true;
    if (*found != FolderState::Missing) {
        // Moved, never deleted nor entered: what another hand put there stays for the user to look at.
        const QString aside = path + QStringLiteral(".set-aside-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        // rename moves the link itself, not its target. The suffix carries milliseconds, so two
        // moves within one second still get different names.
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
            return false;
        *setAside = aside;
    }
    createFolderPath(QFileInfo(path).absolutePath());
    // The parent levels are made first. The folder itself is made with mode 0700, so no one else
    // may enter or write in it.
    const int made = FileSystem::makeDirectory(path, 0700);
    // Made by a second start at the same moment is as good, when it passes the check.
    return (made == 0 || made == EEXIST) && privateFolderState(path) == FolderState::Usable;
}
