#include "tests/support/TestEnvironment.h"
#include "util/UserFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(SpecialPath, UserDataFolderFollowsXdgAndHasNoTrailingSlash)
{
    EXPECT_EQ(getUserDataFolder(), TestEnvironment::userRoot() + QStringLiteral("/data"));
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(getUserDataFolder(), TestEnvironment::userRoot() + QStringLiteral("/home/.local/share"));
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_TRUE(getTempFolder().endsWith(QLatin1Char('/')));
}

TEST(SpecialPath, CreateFolderPathCreatesEveryMissingLevel)
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/A/B");
    EXPECT_TRUE(createFolderPath(QStringLiteral("  ") + target + QStringLiteral("  ")));
    EXPECT_TRUE(folderExists(dir.path() + QStringLiteral("/A")));
    EXPECT_TRUE(folderExists(target));
    EXPECT_TRUE(createFolderPath(target));  // existing: true at once
    EXPECT_FALSE(folderExists(dir.path() + QStringLiteral("/missing")));
}

TEST(SpecialPath, OnlyTheLastCreationDecides)
{
    QTemporaryDir dir;
    TestEnvironment::writeFile(dir.filePath(QStringLiteral("file")), "x");
    // A file stands where the last level should go.
    EXPECT_FALSE(createFolderPath(dir.filePath(QStringLiteral("file"))));
    // A level below a file cannot be made either.
    EXPECT_FALSE(createFolderPath(dir.filePath(QStringLiteral("file/sub"))));
}

}
