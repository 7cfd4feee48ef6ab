/*
 * Checks the user-folder helpers against a controlled test environment. The data-folder path
 * follows XDG_DATA_HOME and otherwise falls back to home/.local/share under the test root.
 * createFolderPath builds every missing level and fails when a file is in the way.
 * privateFolderState and sharedFolderState classify what stands at a path by its kind, owner and
 * mode, and makePrivateFolder moves anything unusable aside whole and makes a fresh folder. The
 * folder-check cases run as root so that chown to another user succeeds.
 */
#include "tests/support/TestEnvironment.h"
#include "platform/core/FileSystem.h"
#include "util/UserFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SpecialPath, UserDataFolderFollowsXdgAndHasNoTrailingSlash)
{
    EXPECT_EQ(getUserDataFolder(), TestEnvironment::userRoot() + QStringLiteral("/data"));
    // The old value is put back afterwards so that later tests see the same environment.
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
    // Spaces around the path are ignored: the padded path still creates both dir/A and dir/A/B.
    EXPECT_TRUE(createFolderPath(QStringLiteral("  ") + target + QStringLiteral("  ")));
    EXPECT_TRUE(folderExists(dir.path() + QStringLiteral("/A")));
    EXPECT_TRUE(folderExists(target));
    EXPECT_TRUE(createFolderPath(target));  // existing: true at once
    EXPECT_FALSE(folderExists(dir.path() + QStringLiteral("/missing")));
}

TEST(SpecialPath, OnlyTheLastCreationDecides)
{
    QTemporaryDir dir;
    // A plain file named "file" is the obstacle for both calls below.
    TestEnvironment::writeFile(dir.filePath(QStringLiteral("file")), "x");
    // A file stands where the last level should go.
    EXPECT_FALSE(createFolderPath(dir.filePath(QStringLiteral("file"))));
    // A level below a file cannot be made either.
    EXPECT_FALSE(createFolderPath(dir.filePath(QStringLiteral("file/sub"))));
}

}

namespace {

// Runs as root here, so "another user" is nobody (65534).
constexpr uid_t kNobody = 65534;

// One row of the folder-check table: the name shows up in failure traces, make builds the thing at
// path (elsewhere is an existing folder a link can point at), and the two fields give the expected
// result of each check.
struct FolderCase
{
    const char *name;
    std::function<void(const QString &path, const QString &elsewhere)> make;
    FolderState privately;
    FolderState shared;
};

TEST(FolderChecks, OnlyAFolderOfTheUserWithNoOtherWriterIsPrivateAndLinksAreNeverFollowed)
{
    // mkdir uses 0700 and the real mode is then set with chmod, because mkdir's mode is masked by
    // the umask; chown runs only when the wanted owner is not the current user.
    const auto folder = [](int mode, uid_t owner) {
        return [mode, owner](const QString &path, const QString &) {
            ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
            if (owner != ::geteuid()) {
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, static_cast<gid_t>(-1)), 0);
            }
        };
    };
    // The shared check accepts group-writable (0770), sticky world-writable (01777) and
    // foreign-owned folders, and the private check rejects all three; 0777, links and plain files
    // fail both checks.
    const FolderCase cases[] = {
        {"missing", [](const QString &, const QString &) {}, FolderState::Missing, FolderState::Missing},
        {"own, 0700", folder(0700, ::geteuid()), FolderState::Usable, FolderState::Usable},
        {"own, 0755", folder(0755, ::geteuid()), FolderState::Usable, FolderState::Usable},
        {"own, 0777", folder(0777, ::geteuid()), FolderState::OpenToOthers, FolderState::OpenToOthers},
        {"own, 0770", folder(0770, ::geteuid()), FolderState::OpenToOthers, FolderState::Usable},
        {"own, 01777", folder(01777, ::geteuid()), FolderState::OpenToOthers, FolderState::Usable},
        {"nobody's, 0700", folder(0700, kNobody), FolderState::OtherOwner, FolderState::Usable},
        {"a link to an own folder",
         [](const QString &path, const QString &elsewhere) {
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()), 0);
         },
         FolderState::Link, FolderState::Link},
        {"a plain file",
         [](const QString &path, const QString &) { TestEnvironment::writeFile(path, "x"); },
         FolderState::NotAFolder, FolderState::NotAFolder},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary directory, so what one case leaves behind cannot affect
        // the next.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("folder"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        // elsewhere is the link target, and it later holds a file that must survive.
        ASSERT_TRUE(QDir().mkdir(elsewhere));
        c.make(path, elsewhere);
        EXPECT_EQ(privateFolderState(path), c.privately);
        EXPECT_EQ(sharedFolderState(path), c.shared);

        // Made private: what stood there is moved aside whole, never entered, and a fresh folder made.
        TestEnvironment::writeFile(elsewhere + QStringLiteral("/theirs"), "keep");
        // found starts as Usable, so the Missing case shows that makePrivateFolder really wrote
        // its result.
        FolderState found = FolderState::Usable;
        QString aside;
        ASSERT_TRUE(makePrivateFolder(path, &found, &aside));
        EXPECT_EQ(found, c.privately);
        EXPECT_EQ(privateFolderState(path), FolderState::Usable);
        // An aside path is reported only when something had to be moved, that is, for every state
        // except Usable and Missing.
        EXPECT_EQ(aside.isEmpty(), c.privately == FolderState::Usable || c.privately == FolderState::Missing)
            << aside.toStdString();
        if (!aside.isEmpty()) {
            EXPECT_TRUE(FileSystem::factsOf(aside).exists) << aside.toStdString();
        }
        // The file in the link's target is still there, so the link itself was moved rather than
        // followed.
        EXPECT_TRUE(QFile::exists(elsewhere + QStringLiteral("/theirs")));
        if (c.privately != FolderState::Usable) {
            // Whenever the folder was newly made, including the Missing case, it must be empty.
            EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        }
    }
}

}
