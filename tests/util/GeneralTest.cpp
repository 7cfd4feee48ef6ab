/*
 * Tests the program's utility layer: reading a leading number, converting line ends, settings in
 * an INI file or in the settings store, the clock, system errors in the user's words, GUIDs, file
 * checks, message boxes, window helpers and the help window. Clock, Messages, Help and
 * SettingsFile are objects each test builds for itself. The default locale is process-wide, so a
 * Finally puts it back. The file tests share a fixture with a temporary folder of their own, and
 * one of them switches the effective user and back.
 */
#include "tests/support/Finally.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TestEnvironment.h"
#include "util/Clock.h"
#include "util/FileChecks.h"
#include "util/Help.h"
#include "util/HelpViewer.h"
#include "util/LineEnds.h"
#include "util/Messages.h"
#include "util/Settings.h"
#include "util/SystemText.h"
#include "util/WindowHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The number at the start decides. Blanks before it are skipped, and reading stops at the first
// character that cannot go on a number ("2abc" gives 2, "1.5x" gives 1.5). A text with no number
// at its start gives 0, and so do the empty text and a lone "-".
TEST(Val, LeadingNumberDecidesAnOption)
{
    const struct
    {
        const char *text;
        double value;
    } cases[] = {{"0", 0}, {"-1", -1}, {"1", 1}, {"abc", 0}, {"2abc", 2}, {"", 0}, {"  7 ", 7}, {"1.5x", 1.5}, {"-", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + '"');
        EXPECT_DOUBLE_EQ(val(QString::fromLatin1(c.text)), c.value);
    }
}

// toLf makes CR LF and a lone CR into LF. toCrLf makes a lone LF into CR LF and leaves CR LF and a
// lone CR as they are. Traced on "\r\n\n\r\r\na": toLf reads CR LF, LF, CR, CR LF and gives four
// LFs. toCrLf keeps the first CR LF, widens the lone LF, and keeps the lone CR and the last CR LF.
// In "a\r\r\nb", toLf sees a CR and then a CR LF, which is two line ends.
TEST(LineEnds, EachWayInOnePassAsTheEditorAndTheNotesFileKeepThem)
{
    const struct
    {
        const char *name;
        QString text, lf, crLf;
    } cases[] = {
        {"empty", QString(), QString(), QString()},
        {"no line end", QStringLiteral("one line"), QStringLiteral("one line"), QStringLiteral("one line")},
        {"LF", QStringLiteral("a\nb\n"), QStringLiteral("a\nb\n"), QStringLiteral("a\r\nb\r\n")},
        {"CR LF", QStringLiteral("a\r\nb"), QStringLiteral("a\nb"), QStringLiteral("a\r\nb")},
        {"lone CR", QStringLiteral("a\rb\r"), QStringLiteral("a\nb\n"), QStringLiteral("a\rb\r")},
        {"mixed, blank lines", QStringLiteral("\r\n\n\r\r\na"), QStringLiteral("\n\n\n\na"),
         QStringLiteral("\r\n\r\n\r\r\na")},
        {"CR CR LF", QStringLiteral("a\r\r\nb"), QStringLiteral("a\n\nb"), QStringLiteral("a\r\r\nb")},
        {"beyond the basic plane", QStringLiteral("\U0001F600\n\u00e9\r"), QStringLiteral("\U0001F600\n\u00e9\n"),
         QStringLiteral("\U0001F600\r\n\u00e9\r")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineEnds::toLf(c.text), c.lf);
        EXPECT_EQ(LineEnds::toCrLf(c.text), c.crLf);
        // The round trip the editor makes: in as LF, out as CR LF.
        EXPECT_EQ(LineEnds::toLf(LineEnds::toCrLf(c.lf)), c.lf);
        // fromEditorWithCrLf does in one pass what fromEditor followed by toCrLf does in two, and
        // the two must agree on every case.
        EXPECT_EQ(LineEnds::fromEditorWithCrLf(c.text), LineEnds::toCrLf(LineEnds::fromEditor(c.text)));
    }
    // An editor's held text made plain off its thread says what its plain text says.
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QString::fromUtf8("no-break\xc2\xa0space"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("line") + QChar(QChar::LineSeparator) + QStringLiteral("separated"));
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("after an empty line\t"));
    // The raw text keeps what the document holds: the no-break space, U+2028 inside a block and
    // U+2029 between blocks. toPlainText turns these into a space and LFs. The two texts differ,
    // so the checks below compare a real conversion.
    ASSERT_NE(document.toRawText(), document.toPlainText());
    EXPECT_EQ(LineEnds::fromEditor(document.toRawText()), document.toPlainText());
    EXPECT_EQ(LineEnds::fromEditorWithCrLf(document.toRawText()), LineEnds::toCrLf(document.toPlainText()));
    // Held texts that are mostly line ends of every kind, one after a CR, so the room first made runs out.
    for (const QChar end : {QChar(u'\n'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(0xFDD0),
                            QChar(0xFDD1)}) {
        SCOPED_TRACE(int(end.unicode()));
        // Each held text is 3000 line ends, a CR with one more after it, then x, a no-break space,
        // y and 70 more. Since 3071 = 3000 + 1 + 70, the CR and the line end after it must make a
        // single CR LF.
        const QString held = QString(3000, end) + QStringLiteral("\r") + end + QStringLiteral("x\u00a0y") + QString(70, end);
        const QString expected = LineEnds::toCrLf(LineEnds::fromEditor(held));
        EXPECT_EQ(LineEnds::fromEditorWithCrLf(held), expected);
        EXPECT_EQ(expected.count(QStringLiteral("\r\n")), 3071);
    }
    // A text with nothing to convert is handed back, not copied.
    const QString plain = QStringLiteral("nothing to do here");
    // Equal constData pointers mean the very buffer of plain came back, shared rather than copied.
    EXPECT_EQ(LineEnds::toLf(plain).constData(), plain.constData());
    EXPECT_EQ(LineEnds::toCrLf(plain).constData(), plain.constData());
}

TEST(Profile, RegistrySwitchUsesTheSettingsStoreAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.INI"));
    // True uses the settings store, so the INI file is never made; false uses the file. The stores
    // stay apart: "x" written to the file leaves the store's "2", and a key the store lacks gives
    // the default "d".
    writeProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("2"), ini, true);
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_EQ(readProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("d"), ini, true),
              QStringLiteral("2"));
    EXPECT_EQ(readProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("d"), ini, false),
              QStringLiteral("d"));
    EXPECT_EQ(readProfileString(QStringLiteral("Configuration"), QStringLiteral("Nothing"), QStringLiteral("d"), ini, true),
              QStringLiteral("d"));

    writeProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("x"), ini, false);
    EXPECT_EQ(readProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QString(), ini, false),
              QStringLiteral("x"));
    EXPECT_EQ(readProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QString(), ini, true),
              QStringLiteral("2"));
}

TEST(Profile, SettingsReadAtTheStartSeeTheirOwnWritesInEveryCopy)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.INI"));
    TestEnvironment::writeFile(ini, "[Configuration]\r\nSpelling=1\r\n");
    // handedDown is a copy of settings, as a window is given one. A write through the copy is seen
    // by both copies. The file keeps its CR LF line ends, Spelling changes in place and LastNote
    // is added after it in its section.
    const SettingsFile settings(ini, false, ProfileFile::Snapshot(ini));
    const SettingsFile handedDown = settings;  // as a window is given it
    ASSERT_TRUE(handedDown.write(QStringLiteral("Configuration"), QStringLiteral("Spelling"), QStringLiteral("0")));
    ASSERT_TRUE(handedDown.write(QStringLiteral("Configuration"), QStringLiteral("LastNote"), QStringLiteral("7")));
    for (const SettingsFile *reader : {&settings, &handedDown}) {
        EXPECT_EQ(reader->read(QStringLiteral("Configuration"), QStringLiteral("Spelling")), QStringLiteral("0"));
        EXPECT_EQ(reader->read(QStringLiteral("Configuration"), QStringLiteral("LastNote")), QStringLiteral("7"));
    }
    EXPECT_EQ(TestEnvironment::readFile(ini), QByteArray("[Configuration]\r\nSpelling=0\r\nLastNote=7\r\n"));
}

TEST(Dates, TodayIgnoresTheLocaleDateFormat)
{
    const QLocale saved;
    // Finally puts the default locale back however the test ends, even when an ASSERT returns
    // early.
    const Finally restoreLocale([saved] { QLocale::setDefault(saved); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Clock clock;
    // One second before midnight under the US locale: today() still gives 2008*10000+3*100+5 =
    // 20080305, and now() gives the very time fixed.
    clock.fix(QDateTime(QDate(2008, 3, 5), QTime(23, 59, 59)));
    EXPECT_EQ(clock.today(), 20080305);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2008, 3, 5), QTime(23, 59, 59)));
    // Let go, it runs with the system's clock.
    clock.fix(QDateTime());
    // Within one second, since the two readings may fall on either side of a second's turn.
    EXPECT_LE(std::abs(clock.now().secsTo(QDateTime::currentDateTime())), 1);
}

TEST(Reasons, SystemErrorsInTheUsersWords)
{
    // systemErrorText has words of its own for the four errors below and takes the system's words
    // for the rest.
    const auto english = englishText;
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(systemErrorText(c.error, english), QString::fromLatin1(c.text));
    }
    // Others as the system words them; translations come through the text function.
    EXPECT_EQ(systemErrorText(EISDIR, english), QString::fromLocal8Bit(std::strerror(EISDIR)));
    // This text function answers with the resource number of the message it is given, so the
    // result shows that EROFS is worded by resource 45.
    EXPECT_EQ(systemErrorText(EROFS, [](MessageId n) { return QString::number(resourceNumber(n)); }), QStringLiteral("45"));
}

TEST(Guid, BracedUpperCaseAndNew)
{
    const QString a = createGuidString();
    const QString b = createGuidString();
    // Braces, 32 hex digits and four hyphens make 38 characters.
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(a.startsWith(QLatin1Char('{')) && a.endsWith(QLatin1Char('}')));
    EXPECT_EQ(a, a.toUpper());
    EXPECT_NE(a, b);
}

// Each test gets a new temporary folder, removed with its contents when the test ends.
class Files : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(Files, FileExistsMatchesWildcardsAndHiddenFilesButNotFolders)
{
    TestEnvironment::writeFile(path("notes.MDB"), "x");
    TestEnvironment::writeFile(path(".hidden"), "x");
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.MDB"));
    // Names with * and ? match as patterns, and a leading dot counts like any other name. A folder
    // never counts, even when matched, and an empty path is false.
    EXPECT_TRUE(fileExists(path("notes.MDB")));
    EXPECT_TRUE(fileExists(path("*.MDB")));
    EXPECT_TRUE(fileExists(path("no?es.*")));
    EXPECT_TRUE(fileExists(path(".hidden")));
    EXPECT_FALSE(fileExists(path("folder.MDB")));
    EXPECT_FALSE(fileExists(path("folder.*")));
    EXPECT_FALSE(fileExists(path("missing.MDB")));
    EXPECT_FALSE(fileExists(QString()));
}

TEST_F(Files, FifoIsNeitherAnExistingFileNorAvailableAndNeverBlocks)
{
    const QString fifo = path("fifo.MDB");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    // Opening a FIFO for reading would wait for a writer for ever.
    EXPECT_FALSE(fileExists(fifo));
    // A folder is not available either, while a symbolic link to a plain file counts as that file.
    EXPECT_FALSE(isFileAvailable(fifo));
    EXPECT_FALSE(isFileAvailable(m_dir.path()));
    const QString link = path("link.MDB");
    TestEnvironment::writeFile(path("real.MDB"), "x");
    ASSERT_TRUE(QFile::link(path("real.MDB"), link));
    EXPECT_TRUE(fileExists(link));
    EXPECT_TRUE(isFileAvailable(link));
}

TEST_F(Files, FileIsUnavailableWhileAnotherProcessHoldsItExclusively)
{
    const QString db = TestEnvironment::writeFile(path("notes.MDB"), "x");
    EXPECT_TRUE(isFileAvailable(db));
    {
        // HeldLock holds the lock from another process. A shared lock leaves the file available;
        // an exclusive one takes that away until it is released.
        HeldLock reader(db, false);
        ASSERT_TRUE(reader.isLocked());
        EXPECT_TRUE(isFileAvailable(db));
    }
    HeldLock writer(db, true);
    ASSERT_TRUE(writer.isLocked());
    EXPECT_FALSE(isFileAvailable(db));
    writer.release();
    EXPECT_TRUE(isFileAvailable(db));
    EXPECT_FALSE(isFileAvailable(path("missing.MDB")));
}

TEST_F(Files, ArchiveAttributeMakesTheFileWritableForItsOwner)
{
    const QString db = TestEnvironment::writeFile(path("notes.MDB"), "x");
    // Value 1 takes the owner's write permission away, and 32 gives it back with read kept; a
    // missing file gives false.
    ASSERT_TRUE(setFileAttributes(db, 1));
    EXPECT_FALSE(QFileInfo(db).permissions() & QFileDevice::WriteOwner);
    ASSERT_TRUE(setFileAttributes(db, 32));
    EXPECT_TRUE(QFileInfo(db).permissions() & QFileDevice::WriteOwner);
    EXPECT_TRUE(QFileInfo(db).permissions() & QFileDevice::ReadOwner);
    EXPECT_FALSE(setFileAttributes(path("missing.MDB"), 32));
}

TEST_F(Files, WriteProtectionLeavesNothingBehind)
{
    // Whatever the check makes to find out, it removes again, so the folder stays empty, hidden
    // entries included. A trailing / names the folder itself.
    EXPECT_FALSE(isWriteProtected(path("notes.MDB")));
    EXPECT_FALSE(isWriteProtected(m_dir.path() + QLatin1Char('/')));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    EXPECT_FALSE(isWriteProtected(QString()));
    // A folder that does not exist is not an access error.
    EXPECT_FALSE(isWriteProtected(path("missing/notes.MDB")));
}

// The tests run as root, for whom every folder is writable. The check is made
// with the effective user switched to "nobody" against a folder only root may
// write to.
TEST_F(Files, WriteProtectedFolderIsReportedForTheEffectiveUser)
{
    // QTemporaryDir makes its folder 0700, so it is opened to 0755 for "nobody" to reach locked,
    // which at 0555 may be entered but not written.
    const QString locked = path("locked");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("locked")));
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    // seteuid keeps root as the saved user, so the second call can take root back. Run as another
    // user, the test checks as itself.
    const uid_t realUser = ::geteuid();
    if (realUser == 0) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const bool protectedFolder = isWriteProtected(locked + QStringLiteral("/notes.MDB"));
    if (realUser == 0) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_TRUE(protectedFolder);
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(Files, DiskSpaceIsCheckedOnTheFileSystemOfThePath)
{
    // 80000 bytes are taken to be free where the tests run, while the largest qint64 never is. A
    // // path is not looked up and always has enough.
    EXPECT_TRUE(enoughDiskSpace(path("notes.MDB"), 80000));
    EXPECT_TRUE(enoughDiskSpace(m_dir.path(), 0));
    EXPECT_FALSE(enoughDiskSpace(path("notes.MDB"), std::numeric_limits<qint64>::max()));
    // Network paths are not asked.
    EXPECT_TRUE(enoughDiskSpace(QStringLiteral("//server/share/x.mdb"), std::numeric_limits<qint64>::max()));
}

TEST(Messages, CriticalAndInformationIconsWithTheApplicationTitle)
{
    const Messages boxes;
    for (const bool isError : {true, false}) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString caption, text;
        // Built without a responder, boxes shows real message boxes. show waits in the box's event
        // loop, where this timer fires, reads the box and accepts it so that show returns. A
        // failed ASSERT only leaves the lambda.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        });
        boxes.show(QStringLiteral("/data is write-protected!"), isError);
        EXPECT_EQ(icon, isError ? QMessageBox::Critical : QMessageBox::Information);
        EXPECT_EQ(caption, QStringLiteral("Quillbox"));
        EXPECT_EQ(text, QStringLiteral("/data is write-protected!"));
    }
}

TEST(Messages, AResponderReceivesTextAndStyleAndAnswers)
{
    QString seen;
    int style = 0;
    // The responder stands in for the box: it is handed the text and a style number, and what it
    // returns is the answer. The test pins 64 for a message, 16 for an error and 32 for a question
    // with choices, and ask gives back the responder's 2.
    const Messages messages([&](const QString &text, int s) {
        seen = text;
        style = s;
        return 2;
    });
    messages.show(QStringLiteral("hello"), false);
    EXPECT_EQ(seen, QStringLiteral("hello"));
    EXPECT_EQ(style, 64);
    messages.show(QStringLiteral("bad"), true);
    EXPECT_EQ(style, 16);
    EXPECT_EQ(messages.ask(QStringLiteral("which?"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 0), 2);
    EXPECT_EQ(style, 32);
}

TEST(Windows, CenterFormAndUnloadAndRelease)
{
    auto *window = new QWidget;
    window->resize(201, 101);
    // Centred with integer division, so x is (screen width - 201) / 2. unloadAndRelease destroys
    // the widget, as the QPointer shows, and sets the caller's pointer to null.
    centerForm(window);
    const QRect screen = window->screen()->geometry();
    EXPECT_EQ(window->x(), (screen.width() - 201) / 2);
    EXPECT_EQ(window->y(), (screen.height() - 101) / 2);
    QPointer<QWidget> watch(window);
    unloadAndRelease(window);
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(watch.isNull());
}

TEST(Help, ShowHelpOpensTheHelpFileInTheHelpWindow)
{
    QTemporaryDir dir;
    const QString page = TestEnvironment::writeFile(dir.filePath(QStringLiteral("quillbox.html")),
                                                    "<html><body><h1>Quillbox help page</h1></body></html>");
    Help help;
    // show opens the file given to setFile in the window viewer() returns, which is closed at the
    // end so it does not stay up.
    help.setFile(page);
    help.show();
    HelpViewer *viewer = help.viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Quillbox help page")));
    viewer->close();
}

}
