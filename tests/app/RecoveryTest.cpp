// Typing survives a crash: recovery copies, and what the next start does with them.
#include "FileSystem.h"
#include "RecoveryStore.h"
#include "TextCtrl.h"
#include "WallFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTest>

#include <csignal>

namespace {

class Recovery : public Wall
{
protected:
    QString recovery;
    void SetUp() override
    {
        Wall::SetUp();
        recovery = window->DataFolder() + QStringLiteral("/recovery");
    }
    QString recoveryFolder() const { return recovery; }
    // A Quillbox of its own types into note `number` and is killed once its copy is on disk.
    void typeAndCrash(int number, const QString &typed)
    {
        // The window here lets go of the single-instance place first, as a crashed one would never have held it.
        window.reset();
        QProcess typer;
        typer.start(QStringLiteral(NOTE_TYPER), {program, database, QString::number(number), typed});
        ASSERT_TRUE(typer.waitForReadyRead(30000)) << "the typing Quillbox never made its copy";
        ASSERT_EQ(typer.readAllStandardOutput().trimmed(), QByteArray("copied"));
        ::kill(static_cast<pid_t>(typer.processId()), SIGKILL);
        ASSERT_TRUE(typer.waitForFinished(10000));
    }
    // The next start, on the same data folder and notes file.
    void startAgain()
    {
        window = std::make_unique<frmMain>(engine, StartupEnvironment{program, database});
        ASSERT_TRUE(window->Form_Load());
        window->show();
        QElapsedTimer waited;
        waited.start();
        while (messages.isEmpty() && waited.elapsed() < 5000)
            QTest::qWait(20);
    }
};

TEST_F(Recovery, TypingKilledBeforeItWasWrittenIsOfferedAndWrittenAtTheNextStart)
{
    typeAndCrash(5, QStringLiteral("typed before the crash"));
    messages.clear();
    choice = 0;  // Restore, the default
    startAgain();
    EXPECT_EQ(stored(5).Body, QString());  // the crash wrote nothing
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Quillbox ended without writing"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("No. 5"))) << messages[0].toStdString();
    ASSERT_NE(window->FileInfoWindow(), nullptr);
    EXPECT_TRUE(note().isVisible());
    EXPECT_EQ(note().NoteNumber(), 5);
    EXPECT_TRUE(note().DataHasChanged());
    EXPECT_EQ(note().CurrentNote().Body, QStringLiteral("typed before the crash"));
    note().close();
    EXPECT_EQ(stored(5).Body, QStringLiteral("typed before the crash"));
    // Written: the copy is gone, and the start after offers nothing.
    window->Recovery()->flush();
    EXPECT_EQ(QDir(recoveryFolder()).entryList({QStringLiteral("*.recovery")}, QDir::Files), QStringList());
}

TEST_F(Recovery, ARestoreAfterAnotherUsersChangeAsksAndKeepBothKeepsBoth)
{
    typeAndCrash(7, QStringLiteral("my lost words"));
    QProcess bob;
    bob.start(QStringLiteral(NOTES_WRITER), {database, QStringLiteral("edit"), QStringLiteral("7"), QStringLiteral("bob"),
                                            QStringLiteral("body"), QStringLiteral("bob's words")});
    ASSERT_TRUE(bob.waitForFinished(30000));
    messages.clear();
    choice = 0;  // Restore, then Keep both
    startAgain();
    ASSERT_NE(window->FileInfoWindow(), nullptr);
    messages.clear();
    note().close();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("bob changed this note"))) << messages[0].toStdString();
    const QString body = stored(7).Body;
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
    messages.clear();
    choice = 1;  // Discard, and on the second question Cancel: kept for the next start
    startAgain();
    ASSERT_GE(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("moved aside"))) << messages[0].toStdString();
    for (const char *name : {"cut-04.recovery", "junk-05.recovery", "06.recovery"})
        EXPECT_TRUE(messages[0].contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("damaged"))).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(folder.entryList({QStringLiteral("*.recovery")}, QDir::Files), QStringList{good});
    EXPECT_EQ(window->FileInfoWindow(), nullptr);
    // The next start offers it again; Discard, Discard removes it.
    window->close();
    window.reset();
    messages.clear();
    choice = 0;
    SetMessageHook([this](const QString &text, int style) {
        messages << text;
        return style == 32 ? (messages.size() == 1 ? 1 : 0) : 6;
    });
    startAgain();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(folder.entryList({QStringLiteral("*.recovery")}, QDir::Files), QStringList());
    EXPECT_EQ(stored(3).Body, QString());
}

TEST_F(Recovery, CopiesComeAfterAPauseGoWhenWrittenOrUndoneAndAFullDiskIsSaid)
{
    window->FolderClick(8);
    TextCtrl *body = note().TxtInfoControl(1);
    body->SetText(QStringLiteral("first words"));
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
    body->SetText(QString());
    window->Session()->CopyForRecovery();
    window->Recovery()->flush();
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
        window->Session()->SetRecovery(&full);
        const QString big = QString(200 * 1024, QLatin1Char('w'));
        body->SetText(big);
        window->Session()->CopyForRecovery();
        full.flush();
        QTest::qWait(50);  // the report crosses to the window's thread
        const QStatusBar *notice = note().statusBar();
        EXPECT_TRUE(notice->currentMessage().contains(QStringLiteral("Changes not yet safe: the disk is full")))
            << notice->currentMessage().toStdString();
        EXPECT_EQ(body->Text(), big);
        note().close();
        EXPECT_EQ(stored(9).Body, big);
        window->Session()->SetRecovery(window->Recovery());
    }
    QProcess::execute(QStringLiteral("umount"), {small.path()});
}

TEST(RecoveryCopies, ReadBackWholeOrRefusedWithTheReason)
{
    Note mine;
    mine.Number = 12;
    mine.Title = QStringLiteral("Title \u00e9\n\"quoted\"");
    mine.ShortText = QStringLiteral("short");
    mine.Body = QStringLiteral("line one\nline two\n");
    mine.Bold = true;
    Note base;
    base.Number = 12;
    base.Body = QStringLiteral("line one\r\n");
    base.LastModifiedBy = QStringLiteral("bob");
    const RecoveryCopy copy = RecoveryCopy::of(QStringLiteral("/notes/a.MDB"), QStringLiteral("{G}"), mine, base,
                                               QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const QByteArray bytes = copy.encode();
    RecoveryCopy back;
    QString why;
    ASSERT_TRUE(RecoveryCopy::decode(bytes, &back, &why)) << why.toStdString();
    EXPECT_EQ(back.mine.Title, mine.Title);
    EXPECT_TRUE(back.mine.Bold);
    EXPECT_EQ(back.recovered().Body, QStringLiteral("line one\r\nline two\r\n"));
    EXPECT_EQ(back.base.LastModifiedBy, QStringLiteral("bob"));
    EXPECT_EQ(back.changedAt, copy.changedAt);
    // The stored note is the base where it is still what the copy was edited from.
    EXPECT_EQ(back.baseAgainst(base).Body, base.Body);
    Note changedMeanwhile = base;
    changedMeanwhile.Body = QStringLiteral("bob's");
    EXPECT_NE(back.baseAgainst(changedMeanwhile).Body, changedMeanwhile.Body);
    EXPECT_NE(back.baseAgainst(changedMeanwhile).Body, mine.Body);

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
    stored.Body.chop(2);
    EXPECT_FALSE(copy.sameAs(stored));
}

}
