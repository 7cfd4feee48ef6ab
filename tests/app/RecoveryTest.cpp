// Typing survives a crash: recovery copies, and what the next start does with them.
#include "controls/NoteTextEdit.h"
#include "notesdb/RecoveryStore.h"
#include "platform/core/FileSystem.h"
#include "tests/app/WallFixture.h"
#include "util/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <csignal>

namespace {

class Recovery : public Wall
{
protected:
    QString m_recovery;
    void SetUp() override
    {
        Wall::SetUp();
        m_recovery = m_window->dataFolder() + QStringLiteral("/recovery");
    }
    QString recoveryFolder() const { return m_recovery; }
    // A Quillbox of its own types into note `number` and is killed once its copy is on disk.
    void typeAndCrash(int number, const QString &typed)
    {
        // The window here lets go of the single-instance place first, as a crashed one would never have held it.
        m_window.reset();
        QProcess typer;
        typer.start(QStringLiteral(NOTE_TYPER), {m_program, m_database, QString::number(number), typed});
        ASSERT_TRUE(typer.waitForReadyRead(30000)) << "the typing Quillbox never made its copy";
        ASSERT_EQ(typer.readAllStandardOutput().trimmed(), QByteArray("copied"));
        ::kill(static_cast<pid_t>(typer.processId()), SIGKILL);
        ASSERT_TRUE(typer.waitForFinished(10000));
    }
    // The next start, on the same data folder and notes file.
    void startAgain()
    {
        m_window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, m_database, m_responder});
        ASSERT_TRUE(m_window->start());
        m_window->show();
        QElapsedTimer waited;
        waited.start();
        while (m_messages.isEmpty() && waited.elapsed() < 5000)
            QTest::qWait(20);
    }
};

TEST_F(Recovery, TypingKilledBeforeItWasWrittenIsOfferedAndWrittenAtTheNextStart)
{
    typeAndCrash(5, QStringLiteral("typed before the crash"));
    m_messages.clear();
    m_choice = 0;  // Restore, the default
    startAgain();
    EXPECT_EQ(stored(5).body, QString());  // the crash wrote nothing
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Quillbox ended without writing"))) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("No. 5"))) << m_messages[0].toStdString();
    ASSERT_NE(m_window->noteWindow(), nullptr);
    EXPECT_TRUE(note().isVisible());
    EXPECT_EQ(note().noteNumber(), 5);
    EXPECT_TRUE(note().dataHasChanged());
    EXPECT_EQ(note().currentNote().body, QStringLiteral("typed before the crash"));
    note().close();
    EXPECT_EQ(stored(5).body, QStringLiteral("typed before the crash"));
    // Written: the copy is gone, and the start after offers nothing.
    m_window->recovery()->flush();
    EXPECT_EQ(QDir(recoveryFolder()).entryList({QStringLiteral("*.recovery")}, QDir::Files), QStringList());
}

TEST_F(Recovery, AKilledQuillboxLeavesNoMarkThatNamesItsUserOrStopsARestore)
{
    typeAndCrash(5, QStringLiteral("typed before the kill"));
    m_messages.clear();
    m_choice = 0;  // Restore
    startAgain();
    ASSERT_NE(m_window->noteWindow(), nullptr);
    ASSERT_EQ(note().noteNumber(), 5);
    // Once this program's mark names the note it shows, the line under it has been worked out.
    QElapsedTimer waited;
    waited.start();
    while (m_window->fileUsers().openNote() != 5 && waited.elapsed() < 10000)
        QTest::qWait(20);
    ASSERT_EQ(m_window->fileUsers().openNote(), 5);
    // The killed program's marks, made seconds ago, name nobody.
    EXPECT_FALSE(note().statusBar()->currentMessage().contains(QStringLiteral("also open")))
        << note().statusBar()->currentMessage().toStdString();
    EXPECT_EQ(m_window->fileUsers().others(QDateTime::currentDateTime()), QStringList());
    QString made;
    ASSERT_TRUE(m_window->noteBackups().backUpNow({}, nullptr, &made));
    m_messages.clear();
    EXPECT_TRUE(m_window->restoreBackup(made)) << (m_messages.isEmpty() ? std::string() : m_messages.last().toStdString());
}

TEST_F(Recovery, ARestoreAfterAnotherUsersChangeAsksAndKeepBothKeepsBoth)
{
    typeAndCrash(7, QStringLiteral("my lost words"));
    QProcess bob;
    bob.start(QStringLiteral(NOTES_WRITER), {m_database, QStringLiteral("edit"), QStringLiteral("7"), QStringLiteral("bob"),
                                            QStringLiteral("body"), QStringLiteral("bob's words")});
    ASSERT_TRUE(bob.waitForFinished(30000));
    m_messages.clear();
    m_choice = 0;  // Restore, then Keep both
    startAgain();
    ASSERT_NE(m_window->noteWindow(), nullptr);
    m_messages.clear();
    note().close();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("bob changed this note"))) << m_messages[0].toStdString();
    const QString body = stored(7).body;
    EXPECT_TRUE(body.contains(QStringLiteral("bob's words"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("my lost words"))) << body.toStdString();
}

TEST_F(Recovery, DiscardAsksOnceMoreAndDamagedCopiesAreMovedAsideAndNamed)
{
    typeAndCrash(3, QStringLiteral("to be discarded"));
    // Beside it: a cut copy, random bytes, and a copy under a name that is not its note's.
    const QDir folder(recoveryFolder());
    const QString good = folder.entryList({QStringLiteral("*-03.recovery")}, QDir::Files).value(0);
    ASSERT_FALSE(good.isEmpty());
    const QByteArray whole = TestEnvironment::readFile(folder.filePath(good));
    TestEnvironment::writeFile(folder.filePath(QStringLiteral("cut-04.recovery")), whole.left(whole.size() - 3));
    QByteArray junk(500, Qt::Uninitialized);
    for (char &c : junk)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    TestEnvironment::writeFile(folder.filePath(QStringLiteral("junk-05.recovery")), junk);
    TestEnvironment::writeFile(folder.filePath(good.left(good.size() - 11) + QStringLiteral("06.recovery")), whole);
    m_messages.clear();
    m_choice = 1;  // Discard, and on the second question Cancel: kept for the next start
    startAgain();
    ASSERT_GE(m_messages.size(), 3);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("moved aside"))) << m_messages[0].toStdString();
    for (const char *name : {"cut-04.recovery", "junk-05.recovery", "06.recovery"})
        EXPECT_TRUE(m_messages[0].contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("damaged"))).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(folder.entryList({QStringLiteral("*.recovery")}, QDir::Files), QStringList{good});
    EXPECT_EQ(m_window->noteWindow(), nullptr);
    // The next start offers it again; Discard, Discard removes it.
    m_window->close();
    m_window.reset();
    m_messages.clear();
    m_choice = 0;
    m_responder = ([this](const QString &text, int style) {
        m_messages << text;
        return style == 32 ? (m_messages.size() == 1 ? 1 : 0) : 6;
    });
    startAgain();
    EXPECT_EQ(m_messages.size(), 2);
    EXPECT_EQ(folder.entryList({QStringLiteral("*.recovery")}, QDir::Files), QStringList());
    EXPECT_EQ(stored(3).body, QString());
}

TEST_F(Recovery, CopiesComeAfterAPauseGoWhenWrittenOrUndoneAndAFullDiskIsSaid)
{
    m_window->folderClick(8);
    NoteTextEdit *body = note().txtInfoControl(1);
    body->setText(QStringLiteral("first words"));
    const QDir folder(recoveryFolder());
    const auto copies = [&] { return folder.entryList({QStringLiteral("*-09.recovery")}, QDir::Files).size(); };
    EXPECT_EQ(copies(), 0);  // not at once: after the pause
    QElapsedTimer waited;
    waited.start();
    while (copies() == 0 && waited.elapsed() < NoteSession::kCopyAfterMs + 3000)
        QTest::qWait(50);
    ASSERT_EQ(copies(), 1) << "no copy within the pause after typing";
    EXPECT_GE(waited.elapsed(), NoteSession::kCopyAfterMs - 100);
    // Typed back to what is stored: the copy goes.
    body->setText(QString());
    m_window->session()->copyForRecovery();
    m_window->recovery()->flush();
    EXPECT_EQ(copies(), 0);

    // A data folder that is full: the window says so and keeps every word.
    QTemporaryDir small;
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                         QStringLiteral("size=64k"), QStringLiteral("tmpfs"), small.path()});
    ASSERT_TRUE(mount.waitForFinished(10000));
    ASSERT_EQ(mount.exitCode(), 0) << "a small file system is needed here: " << mount.readAllStandardError().toStdString();
    {
        RecoveryStore full(small.filePath(QStringLiteral("recovery")));
        m_window->session()->setRecovery(&full);
        const QString big = QString(200 * 1024, QLatin1Char('w'));
        body->setText(big);
        m_window->session()->copyForRecovery();
        full.flush();
        QTest::qWait(50);  // the report crosses to the window's thread
        const QStatusBar *notice = note().statusBar();
        EXPECT_TRUE(notice->currentMessage().contains(QStringLiteral("Changes not yet safe: the disk is full")))
            << notice->currentMessage().toStdString();
        EXPECT_EQ(body->text(), big);
        note().close();
        EXPECT_EQ(stored(9).body, big);
        m_window->session()->setRecovery(m_window->recovery());
    }
    QProcess::execute(QStringLiteral("umount"), {small.path()});
}

TEST(RecoveryCopies, ReadBackWholeOrRefusedWithTheReason)
{
    Note mine;
    mine.number = 12;
    mine.title = QStringLiteral("Title \u00e9\n\"quoted\"");
    mine.shortText = QStringLiteral("short");
    mine.body = QStringLiteral("line one\nline two\n");
    mine.bold = true;
    Note base;
    base.number = 12;
    base.body = QStringLiteral("line one\r\n");
    base.lastModifiedBy = QStringLiteral("bob");
    const RecoveryCopy copy = RecoveryCopy::of(QStringLiteral("/notes/a.MDB"), QStringLiteral("{G}"), mine, base,
                                               QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const QByteArray bytes = copy.encode();
    RecoveryCopy back;
    QString why;
    ASSERT_TRUE(RecoveryCopy::decode(bytes, &back, &why)) << why.toStdString();
    EXPECT_EQ(back.mine.title, mine.title);
    EXPECT_TRUE(back.mine.bold);
    EXPECT_EQ(back.recovered().body, QStringLiteral("line one\r\nline two\r\n"));
    EXPECT_EQ(back.base.lastModifiedBy, QStringLiteral("bob"));
    EXPECT_EQ(back.changedAt, copy.changedAt);
    // The stored note is the base where it is still what the copy was edited from.
    EXPECT_EQ(back.baseAgainst(base).body, base.body);
    Note changedMeanwhile = base;
    changedMeanwhile.body = QStringLiteral("bob's");
    EXPECT_NE(back.baseAgainst(changedMeanwhile).body, changedMeanwhile.body);
    EXPECT_NE(back.baseAgainst(changedMeanwhile).body, mine.body);

    QByteArray newer = bytes;
    newer.replace("QUILLBOX-RECOVERY 1", "QUILLBOX-RECOVERY 2");
    QByteArray flipped = bytes;
    flipped[flipped.size() - 3] = 'X';
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *why;
    } refused[] = {
        {"cut in the body", bytes.left(bytes.size() - 2), "cut short"},
        {"cut in the header", bytes.left(40), "cut short"},
        {"a byte changed", flipped, "damaged"},
        {"from a newer Quillbox", newer, "made by a newer Quillbox"},
        {"something else", QByteArray("hello\n"), "not a recovery copy"},
    };
    for (const auto &r : refused) {
        EXPECT_FALSE(RecoveryCopy::decode(r.bytes, &back, &why)) << r.name;
        EXPECT_EQ(why, QString::fromLatin1(r.why)) << r.name;
    }
    // The copy against the stored note: the body's line ends are no difference.
    Note stored = copy.recovered();
    EXPECT_TRUE(copy.sameAs(stored));
    stored.body.chop(2);
    EXPECT_FALSE(copy.sameAs(stored));
}

TEST_F(Recovery, TheOfferWritesTimesAndSizesAsTheLanguageDoes)
{
    const struct
    {
        const char *language;  // Active of [Languages]: its place in the list
        const char *dateAndTime;
        const char *size;
    } cases[] = {
        {"1", R"(\d\d\.\d\d\.\d\d \d\d:\d\d, )", "12 Bytes"},
        {"2", R"(\d\d?/\d\d?/\d\d,? \d\d?:\d\d.[AP]M, )", "12 bytes"},
    };
    const QString options = QFileInfo(m_program).dir().filePath(QStringLiteral("quillbox.INI"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        QFile::remove(options);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLBOX_SHIPPED_INI), options));
        QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(writeProfileString(QStringLiteral("Languages"), QStringLiteral("Active"),
                                       QString::fromLatin1(c.language), options, false));
        typeAndCrash(4, QStringLiteral("twelve bytes"));
        m_messages.clear();
        m_choice = 1;  // Discard, then Cancel: the copy stays for the next language
        startAgain();
        ASSERT_FALSE(m_messages.isEmpty());
        const QString offer = m_messages.first();
        EXPECT_TRUE(offer.contains(QRegularExpression(QString::fromUtf8(c.dateAndTime) + QString::fromUtf8(c.size))))
            << offer.toStdString();
        m_window->close();
        m_window.reset();
        QDir(recoveryFolder()).removeRecursively();
    }
}

}
