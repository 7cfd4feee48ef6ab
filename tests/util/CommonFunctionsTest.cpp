/*
 * Tests the program's free helper functions: reading a leading number, settings kept in an INI
 * file or in the settings store, today's date from a clock that can be fixed, system errors in the
 * user's words, GUID strings, file checks, message boxes and the hook that can answer for them,
 * window placement and the help window. Each test calls a helper directly and checks its result.
 * The file tests share a fixture with a temporary folder of their own. Tests that change
 * process-wide state (the default locale, the fixed clock, the message hook, the effective user)
 * set it back at their end.
 */
#include "HeldLock.h"
#include "HelpViewer.h"
#include "TestEnvironment.h"
#include "modWindowFunctions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Val reads the number at the start of a text. Leading blanks are skipped, and reading stops at
// the first character that cannot go on a number, so "2abc" gives 2 and "1.5x" gives 1.5. A text
// with no number at its start gives 0, and so do the empty text and a lone "-".
TEST(Val, LeadingNumberDecidesAnOption)
{
    const struct
    {
        const char *text;
        double value;
    } cases[] = {{"0", 0}, {"-1", -1}, {"1", 1}, {"abc", 0}, {"2abc", 2}, {"", 0}, {"  7 ", 7}, {"1.5x", 1.5}, {"-", 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.value) << c.text;
}

// The last argument picks the store: true reads and writes the settings store, so the INI file is
// never made, and false uses the file itself. The two stay apart: once "x" is in the file, the
// store still answers "2", and a key the store lacks gives the default "d".
TEST(Profile, RegistrySwitchUsesTheSettingsStoreAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.INI"));
    WriteProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("2"), ini, true);
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_EQ(ReadProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("d"), ini, true),
              QStringLiteral("2"));
    EXPECT_EQ(ReadProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("d"), ini, false),
              QStringLiteral("d"));
    EXPECT_EQ(ReadProfileString(QStringLiteral("Configuration"), QStringLiteral("Nothing"), QStringLiteral("d"), ini, true),
              QStringLiteral("d"));

    WriteProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("x"), ini, false);
    EXPECT_EQ(ReadProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QString(), ini, false),
              QStringLiteral("x"));
    EXPECT_EQ(ReadProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QString(), ini, true),
              QStringLiteral("2"));
}

TEST(Dates, TodayIgnoresTheLocaleDateFormat)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // One second before midnight, so a slip into the next day would show. Under the US locale
    // TodayText still gives day.month.year, and TodayNumber gives year*10000+month*100+day:
    // 2008*10000+3*100+5 = 20080305.
    SetFixedDateTime(QDateTime(QDate(2008, 3, 5), QTime(23, 59, 59)));
    EXPECT_EQ(TodayText(), QStringLiteral("05.03.2008"));
    EXPECT_EQ(TodayNumber(), 20080305);
    // A null date and time lets the clock go, so the last check reads the system's date again.
    SetFixedDateTime(QDateTime());
    QLocale::setDefault(saved);
    EXPECT_EQ(TodayNumber(), QDate::currentDate().year() * 10000 + QDate::currentDate().month() * 100
                                 + QDate::currentDate().day());
}

TEST(Reasons, SystemErrorsInTheUsersWords)
{
    // The text function gets a message number and the English words and returns what to show; this
    // one hands the English back.
    const auto english = [](int, const QString &text) { return text; };
    const struct
    {
        int error;
        const char *text;
    } cases[] = {
        {ENOSPC, "the disk is full"},
        {EACCES, "no permission"},
        {EROFS, "the file system is read-only"},
        {ENOENT, "the file or its folder does not exist"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemErrorText(c.error, english), QString::fromLatin1(c.text)) << c.error;
    // Others as the system words them; translations come through the text function.
    EXPECT_EQ(SystemErrorText(EISDIR, english), QString::fromLocal8Bit(std::strerror(EISDIR)));
    // A text function that answers with the number it is given shows which message EROFS is worded
    // by: 45.
    EXPECT_EQ(SystemErrorText(EROFS, [](int n, const QString &) { return QString::number(n); }), QStringLiteral("45"));
}

TEST(Guid, BracedUpperCaseAndNew)
{
    const QString a = CreateGUIDString();
    const QString b = CreateGUIDString();
    // Braces, 32 hex digits and four hyphens make 38 characters.
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(a.startsWith(QLatin1Char('{')) && a.endsWith(QLatin1Char('}')));
    EXPECT_EQ(a, a.toUpper());
    EXPECT_NE(a, b);
}

// Each test gets a new temporary folder, removed with all it holds when the test ends; path names
// an entry in it.
class Files : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Names with * and ? are matched as patterns, and a name that starts with a dot counts like any
// other. A folder never counts, even when its name or a pattern matches it, and an empty path is
// false.
TEST_F(Files, FileExistsMatchesWildcardsAndHiddenFilesButNotFolders)
{
    TestEnvironment::writeFile(path("notes.MDB"), "x");
    TestEnvironment::writeFile(path(".hidden"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("folder.MDB"));
    EXPECT_TRUE(FileExists(path("notes.MDB")));
    EXPECT_TRUE(FileExists(path("*.MDB")));
    EXPECT_TRUE(FileExists(path("no?es.*")));
    EXPECT_TRUE(FileExists(path(".hidden")));
    EXPECT_FALSE(FileExists(path("folder.MDB")));
    EXPECT_FALSE(FileExists(path("folder.*")));
    EXPECT_FALSE(FileExists(path("missing.MDB")));
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(Files, FifoIsNeitherAnExistingFileNorAvailableAndNeverBlocks)
{
    const QString fifo = path("fifo.MDB");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    // Opening a FIFO for reading would wait for a writer for ever.
    EXPECT_FALSE(FileExists(fifo));
    // A folder is not available either, while a symbolic link to a plain file counts as that file.
    EXPECT_FALSE(IsFileAvailable(fifo));
    EXPECT_FALSE(IsFileAvailable(dir.path()));
    const QString link = path("link.MDB");
    TestEnvironment::writeFile(path("real.MDB"), "x");
    ASSERT_TRUE(QFile::link(path("real.MDB"), link));
    EXPECT_TRUE(FileExists(link));
    EXPECT_TRUE(IsFileAvailable(link));
}

TEST_F(Files, FileIsUnavailableWhileAnotherProcessHoldsItExclusively)
{
    const QString db = TestEnvironment::writeFile(path("notes.MDB"), "x");
    EXPECT_TRUE(IsFileAvailable(db));
    {
        // HeldLock holds the lock from another process. A shared lock leaves the file available,
        // an exclusive one makes it unavailable until it is released, and a missing file is never
        // available.
        HeldLock reader(db, false);
        ASSERT_TRUE(reader.isLocked());
        EXPECT_TRUE(IsFileAvailable(db));
    }
    HeldLock writer(db, true);
    ASSERT_TRUE(writer.isLocked());
    EXPECT_FALSE(IsFileAvailable(db));
    writer.release();
    EXPECT_TRUE(IsFileAvailable(db));
    EXPECT_FALSE(IsFileAvailable(path("missing.MDB")));
}

TEST_F(Files, ArchiveAttributeMakesTheFileWritableForItsOwner)
{
    const QString db = TestEnvironment::writeFile(path("notes.MDB"), "x");
    // Value 1 takes the owner's write permission away, and 32 gives it back with read permission
    // kept; a missing file gives false.
    ASSERT_TRUE(SetFileAttributes(db, 1));
    EXPECT_FALSE(QFileInfo(db).permissions() & QFileDevice::WriteOwner);
    ASSERT_TRUE(SetFileAttributes(db, 32));
    EXPECT_TRUE(QFileInfo(db).permissions() & QFileDevice::WriteOwner);
    EXPECT_TRUE(QFileInfo(db).permissions() & QFileDevice::ReadOwner);
    EXPECT_FALSE(SetFileAttributes(path("missing.MDB"), 32));
}

TEST_F(Files, WriteProtectionProbeLeavesNothingBehind)
{
    // The probe makes something to find out whether it may write there and removes it again, so
    // afterwards the folder is empty, hidden entries included. A path ending in / names the folder
    // itself.
    EXPECT_FALSE(IsWriteProtected(path("notes.MDB")));
    EXPECT_FALSE(IsWriteProtected(dir.path() + QLatin1Char('/')));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    EXPECT_FALSE(IsWriteProtected(QString()));
    // A folder that does not exist is not an access error.
    EXPECT_FALSE(IsWriteProtected(path("missing/notes.MDB")));
}

// The tests run as root, for whom every folder is writable. The probe is run
// with the effective user switched to "nobody" against a folder only root may
// write to, so creating the probe folder really fails with EACCES.
TEST_F(Files, WriteProtectedFolderIsReportedAfterRepeatedAccessErrors)
{
    // QTemporaryDir makes its folder 0700, so it is opened to 0755 to let "nobody" reach locked
    // inside; at 0555, locked may be read and entered but not written.
    const QString locked = path("locked");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    // seteuid keeps root as the saved user, so the second call can take root back. Run as any
    // other user, the test makes the check as itself.
    const uid_t realUser = ::geteuid();
    if (realUser == 0) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const bool protectedFolder = IsWriteProtected(locked + QStringLiteral("/notes.MDB"));
    if (realUser == 0) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_TRUE(protectedFolder);
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(Files, DiskSpaceIsCheckedOnTheFileSystemOfThePath)
{
    // 80000 bytes are taken to be free where the tests run, while the largest qint64 never is. A
    // path beginning with // is not looked up and always has enough.
    EXPECT_TRUE(EnoughDiskSpace(path("notes.MDB"), 80000));
    EXPECT_TRUE(EnoughDiskSpace(dir.path(), 0));
    EXPECT_FALSE(EnoughDiskSpace(path("notes.MDB"), std::numeric_limits<qint64>::max()));
    // Network paths are not asked.
    EXPECT_TRUE(EnoughDiskSpace(QStringLiteral("//server/share/x.mdb"), std::numeric_limits<qint64>::max()));
}

TEST_F(Files, FileLengthText)
{
    // The length comes back as decimal text ("5" for five bytes), and empty for a missing file.
    EXPECT_EQ(FileLengthText(TestEnvironment::writeFile(path("a.txt"), "12345")), QStringLiteral("5"));
    EXPECT_EQ(FileLengthText(path("missing")), QString());
}

TEST(Messages, CriticalAndInformationIconsWithTheApplicationTitle)
{
    for (const bool isError : {true, false}) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString caption, text;
        // ShowMessage waits in the box's own event loop, so this timer, queued before it, fires
        // inside that loop. It reads the box and accepts it, which lets ShowMessage return. A
        // failed ASSERT here only leaves the lambda.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        });
        ShowMessage(QStringLiteral("/data is write-protected!"), isError);
        EXPECT_EQ(icon, isError ? QMessageBox::Critical : QMessageBox::Information);
        EXPECT_EQ(caption, QStringLiteral("Quillbox"));
        EXPECT_EQ(text, QStringLiteral("/data is write-protected!"));
    }
}

TEST(Messages, HookReceivesTextAndStyle)
{
    QString seen;
    int style = 0;
    // With a hook set, no box comes up: the hook gets the text and a style number, and what it
    // returns becomes the answer. The test pins 64 for a message and 36 for a yes/no question, and
    // clears the hook so later tests see real boxes.
    SetMessageHook([&](const QString &text, int s) {
        seen = text;
        style = s;
        return 6;
    });
    ShowMessage(QStringLiteral("hello"), false);
    EXPECT_EQ(seen, QStringLiteral("hello"));
    EXPECT_EQ(style, 64);
    EXPECT_EQ(AskYesNo(QStringLiteral("sure?")), 6);
    EXPECT_EQ(style, 36);
    SetMessageHook({});
}

TEST(Windows, CenterFormAndUnloadAndRelease)
{
    auto *window = new QWidget;
    window->resize(201, 101);
    // Centred on its screen with integer division: x is (screen width - 201) / 2.
    CenterForm(window);
    const QRect screen = window->screen()->geometry();
    EXPECT_EQ(window->x(), (screen.width() - 201) / 2);
    EXPECT_EQ(window->y(), (screen.height() - 101) / 2);
    QPointer<QWidget> watch(window);
    // The pointer is taken by reference and set to null, and the QPointer shows that the widget
    // itself was destroyed.
    UnloadAndRelease(window);
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(watch.isNull());
    // Only that the height is positive and a multiple of 15 is fixed, not its value.
    EXPECT_GT(CaptionHeight(), 0);
    EXPECT_EQ(CaptionHeight() % 15, 0);
}

TEST(Help, ShowHelpOpensTheHelpFileInTheHelpWindow)
{
    QTemporaryDir dir;
    const QString page = TestEnvironment::writeFile(dir.filePath(QStringLiteral("quillbox.html")),
                                                    "<html><body><h1>Quillbox help page</h1></body></html>");
    // ShowHelp opens the file given to SetHelpFile in the window HelpViewer::instance returns. The
    // window is closed at the end so it does not stay up for later tests.
    SetHelpFile(page);
    ShowHelp();
    HelpViewer *viewer = HelpViewer::instance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Quillbox help page")));
    viewer->close();
}

}
