/*
 * Gives each test a fresh temporary tree standing in for the user's home, data, configuration and
 * temporary folders. The tree is held in one process-wide QTemporaryDir that is replaced on every
 * redirect and removed by cleanUp. Small file helpers and an SQLite integrity check complete it.
 */
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

namespace TestEnvironment {

namespace {
std::unique_ptr<QTemporaryDir> &root()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// The temporary folder the program was started with: every test's folder is made there.
QString outerTemporaryFolder()
{
    // Kept from the first call, which comes before TMPDIR is first redirected. New trees therefore
    // never land inside the previous tree's tmp folder, which is being removed.
    static const QString folder = QDir::tempPath();
    return folder;
}
}

void redirectUserFolders()
{
    // The previous tree is deleted before the next is made, so at most one exists at a time.
    root().reset();
    root() = std::make_unique<QTemporaryDir>(outerTemporaryFolder() + QStringLiteral("/quillbox-test-XXXXXX"));
    const QString base = root()->path();
    for (const char *folder : {"home", "data", "config", "tmp"})
        QDir(base).mkpath(QString::fromLatin1(folder));
    // As open as the folders they stand for: tests that act as another user still reach their files.
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    ::chmod(QFile::encodeName(base + QStringLiteral("/tmp")).constData(), 01777);
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("TMPDIR", QFile::encodeName(base + QStringLiteral("/tmp")));
}

void isolateEachTest()
{
    class Isolation : public ::testing::EmptyTestEventListener
    {
        void OnTestStart(const ::testing::TestInfo &) override { redirectUserFolders(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new Isolation);
}

void cleanUp()
{
    root().reset();
}

QString userRoot()
{
    // Empty before the first redirect and after cleanUp.
    return root() ? root()->path() : QString();
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A file that cannot be opened is left unwritten, yet its path is still returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

QString TestEnvironment::integrityOf(const QString &path)
{
    // Read-write, as any reader opens it: a journal left by a killed writer is rolled back first.
    sqlite3 *raw = nullptr;
    // A failed open can still hand back a handle, so it is closed on this path too.
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return QStringLiteral("cannot open");
    }
    sqlite3_stmt *check = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr);
    QString result = QStringLiteral("no answer");
    // If the prepare fails, check stays null and the answer is "no answer". Only the first row is
    // read.
    if (check && sqlite3_step(check) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
    sqlite3_finalize(check);
    sqlite3_close(raw);
    return result;
}
