// Typing survives a crash: recovery copies, and what the next start does with them.
#include "controls/NoteTextEdit.h"
#include "notesdb/RecoveryStore.h"
#include "platform/core/FileSystem.h"
#include "tests/app/WallFixture.h"
#include "tests/support/WhenModal.h"
#include "util/Settings.h"
#include "util/UserFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture for crash recovery; m_window, m_engine, m_program, m_database, m_responder, m_messages
// and m_choice used here come from Wall. Each test gets a clean recovery folder and its own
// TMPDIR, and can run a separate typing process that is killed to leave a copy behind.
class Recovery : public Wall
{
protected:
    // Worked out once in SetUp, so it stays usable after m_window has been reset.
    QString m_recovery;
    // Removed with the fixture, which also removes any fallback copies made under it.
    QTemporaryDir m_temp;
    QByteArray m_savedTemp;
    // Wall tears down first, while TMPDIR still points at this test's folder, and only then is the
    // earlier value put back.
    void TearDown() override
    {
        Wall::TearDown();
        qputenv("TMPDIR", m_savedTemp);
    }
    void SetUp() override
    {
        Wall::SetUp();
        // Taken while the window exists; later tests reset m_window before they use it.
        m_recovery = m_window->dataFolder() + QStringLiteral("/recovery");
        m_notesFile = m_window->notes().fileName();
        // The data folder outlives a test: no copy, nor a folder set aside, of an earlier one.
        QDir data(m_window->dataFolder());
        // System is in the filter so FIFOs, links and other odd entries left by earlier tests are
        // listed too; whatever cannot be removed as a file is removed as a folder.
        for (const QString &name : data.entryList({QStringLiteral("recovery*")}, QDir::AllEntries | QDir::System))
            if (!QFile::remove(data.filePath(name)))
                QDir(data.filePath(name)).removeRecursively();
        // The temporary folder of this test alone: the fallback for copies lives there.
        m_savedTemp = qgetenv("TMPDIR");
        // Windows started later by startAgain and the typing processes, which inherit this
        // environment, see this folder as the temporary one.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }
    QString recoveryFolder() const { return m_recovery; }
    // Questions answered in this order (then Restore); every message and question recorded.
    void answers(QList<int> order)
    {
        // The lambda holds its own copy of order and is mutable, so each question takes the next
        // answer from it; once the list is empty every question gets 0.
        m_responder = [this, order](const QString &text, int style) mutable {
            m_messages << text;
            return style == Messages::kQuestion ? (order.isEmpty() ? 0 : order.takeFirst()) : 6;
        };
    }
    // A copy of note `number` of this notes file, as a crash would leave it, in folder.
    QString plantCopy(const QString &folder, int number, const QString &body)
    {
        Note mine;
        mine.number = number;
        mine.body = body;
        // Uses m_notesFile when the window has been reset; the copy gets an empty identity, an
        // empty base note and the current UTC time.
        const RecoveryCopy copy = RecoveryCopy::of(m_window ? m_window->notes().fileName() : m_notesFile, QString(),
                                                   mine, Note(), QDateTime::currentDateTimeUtc());
        QDir().mkpath(folder);
        // Named by the copy itself, so a store scanning the folder takes it for one of its own.
        const QString path = folder + QLatin1Char('/') + copy.fileName();
        TestEnvironment::writeFile(path, copy.encode());
        return path;
    }
    QStringList copiesIn(const QString &folder) const
    {
        // System counts FIFOs, links and other non-regular entries as copies too.
        return QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::AllEntries | QDir::System);
    }
    // Kept apart from m_window so copies can still name the notes file after the window is gone.
    QString m_notesFile;
    // A Quillbox of its own types into note `number` and is killed once its copy is on disk.
    void typeAndCrash(int number, const QString &typed)
    {
        // The window here lets go of the single-instance place first, as a crashed one would never have held it.
        m_window.reset();
        QProcess typer;
        // NOTE_TYPER is the path of the typing program; these four arguments select its plain
        // mode, which types into one note and prints once.
        typer.start(QStringLiteral(NOTE_TYPER), {m_program, m_database, QString::number(number), typed});
        ASSERT_TRUE(typer.waitForReadyRead(30000)) << "the typing Quillbox never made its copy";
        // The typer's only output before the kill is that one word, sent once its copy of this
        // note is on disk.
        ASSERT_EQ(typer.readAllStandardOutput().trimmed(), QByteArray("copied"));
        ::kill(static_cast<pid_t>(typer.processId()), SIGKILL);
        ASSERT_TRUE(typer.waitForFinished(10000));
    }
    // The next start, on the same data folder and notes file.
    void startAgain()
    {
        // A new window on the same program and database, answering through m_responder as it
        // stands when this is called.
        m_window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, m_database, m_responder});
        ASSERT_TRUE(m_window->start());
        m_window->show();
        QElapsedTimer waited;
        waited.start();
        // Waits up to 5 s for the first message, as the offer comes only once the window is up; it
        // does not fail when none comes, and each test checks the count itself.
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
    // Checked before the note is closed: the notes file still has the empty body.
    EXPECT_EQ(stored(5).body, QString());  // the crash wrote nothing
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Quillbox ended without writing"))) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("No. 5"))) << m_messages[0].toStdString();
    ASSERT_NE(m_window->noteWindow(), nullptr);
    EXPECT_TRUE(note().isVisible());
    EXPECT_EQ(note().noteNumber(), 5);
    // The restored text counts as a change not yet written, so closing writes it.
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
    // Up to 10 s for the new window's own mark to name note 5.
    while (m_window->fileUsers().openNote() != 5 && waited.elapsed() < 10000)
        QTest::qWait(20);
    ASSERT_EQ(m_window->fileUsers().openNote(), 5);
    // The killed program's marks, made seconds ago, name nobody.
    EXPECT_FALSE(note().statusBar()->currentMessage().contains(QStringLiteral("also open")))
        << note().statusBar()->currentMessage().toStdString();
    EXPECT_EQ(m_window->fileUsers().others(QDateTime::currentDateTime()), QStringList());
    QString made;
    // A backup made now, its path in made, feeds the restore below.
    ASSERT_TRUE(m_window->noteBackups().backUpNow({}, nullptr, &made));
    m_messages.clear();
    // A mark left by the killed process must not block restoring that backup; the last message
    // shown is printed if it does.
    EXPECT_TRUE(m_window->restoreBackup(made)) << (m_messages.isEmpty() ? std::string() : m_messages.last().toStdString());
}

TEST_F(Recovery, ARestoreAfterAnotherUsersChangeAsksAndKeepBothKeepsBoth)
{
    typeAndCrash(7, QStringLiteral("my lost words"));
    QProcess bob;
    // NOTES_WRITER edits note 7 as user bob, setting its body, while no Quillbox runs.
    bob.start(QStringLiteral(NOTES_WRITER), {m_database, QStringLiteral("edit"), QStringLiteral("7"), QStringLiteral("bob"),
                                            QStringLiteral("body"), QStringLiteral("bob's words")});
    ASSERT_TRUE(bob.waitForFinished(30000));
    m_messages.clear();
    // Wall answers each question with m_choice, so 0 answers both the offer and the question that
    // closing raises.
    m_choice = 0;  // Restore, then Keep both
    startAgain();
    ASSERT_NE(m_window->noteWindow(), nullptr);
    // Cleared after the offer, so only what closing asks is counted.
    m_messages.clear();
    note().close();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("bob changed this note"))) << m_messages[0].toStdString();
    // Keep both leaves both users' texts in the one stored body.
    const QString body = stored(7).body;
    EXPECT_TRUE(body.contains(QStringLiteral("bob's words"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("my lost words"))) << body.toStdString();
}

TEST_F(Recovery, DiscardAsksOnceMoreAndDamagedCopiesAreMovedAsideAndNamed)
{
    typeAndCrash(3, QStringLiteral("to be discarded"));
    // Beside it: a cut copy, random bytes, and a copy under a name that is not its note's.
    const QDir folder(recoveryFolder());
    // The typer's copy of note 3, the only name ending in -03.recovery.
    const QString good = folder.entryList({QStringLiteral("*-03.recovery")}, QDir::Files).value(0);
    ASSERT_FALSE(good.isEmpty());
    const QByteArray whole = TestEnvironment::readFile(folder.filePath(good));
    // Three bytes short of the whole copy.
    TestEnvironment::writeFile(folder.filePath(QStringLiteral("cut-04.recovery")), whole.left(whole.size() - 3));
    QByteArray junk(500, Qt::Uninitialized);
    for (char &c : junk)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    TestEnvironment::writeFile(folder.filePath(QStringLiteral("junk-05.recovery")), junk);
    // The last 11 characters, 03.recovery, are replaced, so a name like x-03.recovery becomes
    // x-06.recovery while holding note 3's bytes.
    TestEnvironment::writeFile(folder.filePath(good.left(good.size() - 11) + QStringLiteral("06.recovery")), whole);
    m_messages.clear();
    answers({1, 1, 2});  // Discard; Cancel on the second question; back at the offer, Later: kept for the next start
    startAgain();
    // The moved-aside notice, the offer, the Discard confirmation and the offer once more.
    ASSERT_EQ(m_messages.size(), 4);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("moved aside"))) << m_messages[0].toStdString();
    for (const char *name : {"cut-04.recovery", "junk-05.recovery", "06.recovery"})
        EXPECT_TRUE(m_messages[0].contains(QString::fromLatin1(name))) << name;
    // All three damaged copies land in damaged/ under the recovery folder.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("damaged"))).entryList(QDir::Files).size(), 3);
    // Only the good copy is left where copies live, since Later keeps it.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.recovery")}, QDir::Files), QStringList{good});
    EXPECT_EQ(m_window->noteWindow(), nullptr);
    // The next start offers it again; Discard, Discard removes it.
    m_window->close();
    m_window.reset();
    m_messages.clear();
    m_choice = 0;
    m_responder = ([this](const QString &text, int style) {
        m_messages << text;
        // The first message, the offer, gets 1 for Discard; the confirmation after it gets 0.
        return style == 32 ? (m_messages.size() == 1 ? 1 : 0) : 6;
    });
    startAgain();
    // Only the offer and the confirmation: the damaged copies were moved aside at the earlier
    // start.
    EXPECT_EQ(m_messages.size(), 2);
    EXPECT_EQ(folder.entryList({QStringLiteral("*.recovery")}, QDir::Files), QStringList());
    // Discarding writes nothing into the notes file.
    EXPECT_EQ(stored(3).body, QString());
}

TEST_F(Recovery, CopiesComeWhileTypingGoesOnGoWhenWrittenOrUndoneAndAFullDiskIsSaid)
{
    // Index 8 opens note 9, whose copies end in -09.recovery.
    m_window->folderClick(8);
    NoteTextEdit *body = note().fieldEdit(1);
    QWidget *edit = body->activeEdit();
    edit->setFocus();
    const QDir folder(recoveryFolder());
    const auto copies = [&] { return folder.entryList({QStringLiteral("*-09.recovery")}, QDir::Files); };
    // Typing that never pauses: a key every 100 ms. The copy must not wait for a pause.
    QElapsedTimer typing;
    typing.start();
    int typed = 0;
    // Keys keep coming until a copy shows or kCopyWithinMs plus 3 s has passed, so a store that
    // waited for a pause would fail here.
    while (copies().isEmpty() && typing.elapsed() < NoteSession::kCopyWithinMs + 3000) {
        QTest::keyClick(edit, static_cast<char>('a' + typed % 26));
        ++typed;
        QTest::qWait(100);
    }
    ASSERT_EQ(copies().size(), 1) << "no copy while typing went on for " << typing.elapsed() << " ms";
    const RecoveryStore::Read first = RecoveryStore::readCopy(folder.filePath(copies().first()));
    ASSERT_TRUE(first.ok);
    // It holds the first keys; the typing went on past them.
    EXPECT_TRUE(first.copy.mine.body.startsWith(QStringLiteral("ab"))) << first.copy.mine.body.toStdString();
    // The copy holds no more characters than keys were typed.
    EXPECT_LT(first.copy.mine.body.size(), typed + 1);
    // Typed back to what is stored: the copy goes.
    body->setText(QString());
    // The copy is asked for now rather than on the session's schedule, then flushed, so the check
    // sees its result.
    m_window->session()->copyForRecovery();
    m_window->recovery()->flush();
    EXPECT_EQ(copies().size(), 0);

    // A data folder that is full: the window says so and keeps every word.
    QTemporaryDir small;
    QProcess mount;
    // Mounting needs rights the test may lack; the assertion below says so with mount's error.
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                         QStringLiteral("size=64k"), QStringLiteral("tmpfs"), small.path()});
    ASSERT_TRUE(mount.waitForFinished(10000));
    ASSERT_EQ(mount.exitCode(), 0) << "a small file system is needed here: " << mount.readAllStandardError().toStdString();
    {
        // A store on the 64 KiB file system; setRecovery hands it to the session in place of the
        // window's own.
        RecoveryStore full(small.filePath(QStringLiteral("recovery")));
        m_window->session()->setRecovery(&full);
        // 204800 characters, more than the 64 KiB file system can hold.
        const QString big = QString(200 * 1024, QLatin1Char('w'));
        body->setText(big);
        m_window->session()->copyForRecovery();
        full.flush();
        // The report crosses to the window's thread.
        const QStatusBar *notice = note().statusBar();
        QElapsedTimer waited;
        waited.start();
        // Up to 10 s for the notice to reach the status bar.
        while (notice->currentMessage().isEmpty() && waited.elapsed() < 10000)
            QTest::qWait(10);
        EXPECT_TRUE(notice->currentMessage().contains(QStringLiteral("Changes not yet safe: the disk is full")))
            << notice->currentMessage().toStdString();
        EXPECT_EQ(body->text(), big);
        note().close();
        // The notes file is not on the small file system, so closing writes the whole text.
        EXPECT_EQ(stored(9).body, big);
        // Put back before the block ends and full is destroyed, so the session never holds a store
        // that is gone.
        m_window->session()->setRecovery(m_window->recovery());
    }
    // After the block, once the small store no longer exists.
    QProcess::execute(QStringLiteral("umount"), {small.path()});
}

TEST_F(Recovery, CancelOnDiscardsQuestionComesBackToTheOfferAndKeepsTheCopy)
{
    typeAndCrash(4, QStringLiteral("not to be lost"));
    const QStringList kept = copiesIn(recoveryFolder());
    ASSERT_EQ(kept.size(), 1);
    m_messages.clear();
    answers({1, 1, 0});  // Discard; Cancel (as Escape answers too); then, offered again, Restore
    startAgain();
    // The offer, the question asking to discard for good, and the offer again after Cancel.
    ASSERT_EQ(m_messages.size(), 3);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Quillbox ended without writing")));
    EXPECT_TRUE(m_messages[1].contains(QStringLiteral("for good")));
    EXPECT_TRUE(m_messages[2].contains(QStringLiteral("Quillbox ended without writing")));
    // Until the note is written the copy stays.
    EXPECT_EQ(copiesIn(recoveryFolder()), kept);
    ASSERT_NE(m_window->noteWindow(), nullptr);
    EXPECT_EQ(note().currentNote().body, QStringLiteral("not to be lost"));
    note().close();
    EXPECT_EQ(stored(4).body, QStringLiteral("not to be lost"));
}

TEST_F(Recovery, ANoteOpenedWhileItsCopyWaitsShowsTheRecoveredTextAndItsNextCopyKeepsIt)
{
    typeAndCrash(6, QStringLiteral("recovered words"));
    m_messages.clear();
    answers({2});  // Later
    startAgain();
    ASSERT_EQ(m_messages.size(), 1);
    // Later leaves the copy waiting and opens no window.
    EXPECT_EQ(m_window->noteWindow(), nullptr);  // nothing opens by itself
    // The wall's index of note 6, not its number.
    m_window->folderClick(m_window->wall()->indexOfNote(6));
    ASSERT_NE(m_window->noteWindow(), nullptr);
    EXPECT_EQ(note().currentNote().body, QStringLiteral("recovered words"));
    // Text taken from the waiting copy counts as unwritten.
    EXPECT_TRUE(note().dataHasChanged());
    // Typed on: the copy that replaces the waiting one holds both.
    QWidget *edit = note().fieldEdit(1)->activeEdit();
    edit->setFocus();
    // Ctrl+End puts the cursor after the recovered text.
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral(" and more"));
    m_window->session()->copyForRecovery();
    m_window->recovery()->flush();
    const QStringList copies = copiesIn(recoveryFolder());
    ASSERT_EQ(copies.size(), 1);
    const RecoveryStore::Read read = RecoveryStore::readCopy(recoveryFolder() + QLatin1Char('/') + copies.first());
    ASSERT_TRUE(read.ok);
    // The new copy holds the recovered text with the typing after it.
    EXPECT_EQ(read.copy.mine.body, QStringLiteral("recovered words and more"));
    note().close();
    EXPECT_EQ(stored(6).body, QStringLiteral("recovered words and more"));
    m_window->recovery()->flush();
    // Writing the note removes its copy.
    EXPECT_EQ(copiesIn(recoveryFolder()), QStringList());
}

TEST_F(Recovery, CopiesThatCannotBeRestoredAreSetAsideOnceAndNamed)
{
    m_window->close();
    // No window, so no store runs while the folder is filled.
    m_window.reset();
    const QString folder = recoveryFolder();
    // Note 99 is not in the notes file, so this copy cannot be restored.
    const QString noSuchNote = plantCopy(folder, 99, QStringLiteral("for a note nobody has"));
    // A FIFO, a link to a device, a file larger than a note can be (sparse), a folder: none is read.
    const QString fifo = folder + QStringLiteral("/fifo-07.recovery");
    // Reading a FIFO with no writer would block the start.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder + QStringLiteral("/zero-08.recovery");
    // Reading through this link would never reach an end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString huge = folder + QStringLiteral("/huge-09.recovery");
    TestEnvironment::writeFile(huge, QByteArray());
    // Sparse: one byte over kLargestCopyBytes without taking that space on disk.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), RecoveryStore::kLargestCopyBytes + 1), 0);
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("/dir-10.recovery")));
    m_messages.clear();
    // Empty list: any question gets 0.
    answers({});
    startAgain();
    // Only the notice: no copy is restorable, so no offer follows.
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(QStringLiteral("\n---\n")).toStdString();
    const QString said = m_messages[0];
    EXPECT_TRUE(said.contains(QStringLiteral("will not be offered again"))) << said.toStdString();
    const struct
    {
        QString path;
        const char *why;
    } rows[] = {{noSuchNote, "the notes file has no such note"},
                {fifo, "not a file"},
                {zero, "not a file"},
                {huge, "larger than a note can be"},
                {folder + QStringLiteral("/dir-10.recovery"), "not a file"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        // Each path is found in the notice, and the line from that path on holds its reason.
        const qsizetype at = said.indexOf(row.path);
        ASSERT_GE(at, 0) << said.toStdString();
        EXPECT_TRUE(said.mid(at).section(QLatin1Char('\n'), 0, 0).contains(QString::fromLatin1(row.why)));
        // Each entry has left the recovery folder and is in damaged/ under the same name.
        EXPECT_FALSE(FileSystem::factsOf(row.path).exists);
        EXPECT_TRUE(FileSystem::factsOf(folder + QStringLiteral("/damaged/") + QFileInfo(row.path).fileName()).exists);
    }
    // Once: the next start says nothing.
    m_window->close();
    m_window.reset();
    m_messages.clear();
    // Nothing left to report, so the next start shows no message.
    startAgain();
    EXPECT_EQ(m_messages, QStringList());
}

struct OddFolder
{
    const char *name;
    bool temporary;  // the fallback in the temporary folder, else recovery/ of the data folder
    // Passed to chmod on the folder.
    int mode;
    // The folder is given to another owner with chown.
    bool nobodys;
    // The folder is made a link to a folder elsewhere.
    bool link;
    // Text expected in parentheses after the folder's path in the notice.
    const char *why;
};

// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const OddFolder &odd, std::ostream *out)
{
    *out << odd.name;
}

class RecoveryFolders : public Recovery, public ::testing::WithParamInterface<OddFolder>
{
};

// Another user's folder, or one others may write in, is neither read nor used;
// a link as recovery/ lets nothing be read or deleted where it points.
TEST_P(RecoveryFolders, AreNotUsedAndAreNamed)
{
    const OddFolder odd = GetParam();
    m_window->close();
    m_window.reset();
    const QString path = odd.temporary ? RecoveryStore::fallbackFolder() : recoveryFolder();
    // The fallback must lie inside this test's temporary folder, so the chmod and chown below
    // never touch a folder shared with others.
    ASSERT_TRUE(path.startsWith(m_temp.path()) || !odd.temporary) << path.toStdString();
    QString planted;
    QString leftover;
    if (odd.link) {
        const QString elsewhere = m_temp.filePath(QStringLiteral("elsewhere"));
        planted = plantCopy(elsewhere, 5, QStringLiteral("planted"));
        // The name does not end in .recovery: a file of the user's that the store must leave
        // alone.
        leftover = elsewhere + QStringLiteral("/x.recovery.abc123");
        TestEnvironment::writeFile(leftover, "a user's own file");
        // The link needs its parent folder to exist.
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(QFile::link(elsewhere, path));
    } else {
        planted = plantCopy(path, 5, QStringLiteral("planted"));
        leftover = path + QStringLiteral("/x.recovery.abc123");
        TestEnvironment::writeFile(leftover, "a user's own file");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(odd.mode)), 0);
        if (odd.nobodys) {
            // -1 leaves the group as it was.
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, static_cast<gid_t>(-1)), 0);
        }
    }
    m_messages.clear();
    // 0 is Restore; a restore would write the planted body into note 5.
    answers({0});  // Restore, should it be offered
    startAgain();
    // Only the notice: the planted copy is not read, so nothing is offered.
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("did not use these folders"))) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains(path + QStringLiteral(" (") + QString::fromLatin1(odd.why)))
        << m_messages[0].toStdString();
    EXPECT_EQ(m_window->noteWindow(), nullptr);
    // The planted body never reached note 5.
    EXPECT_EQ(stored(5).body, QString());
    // Nothing in it was deleted: moved aside whole, or left where it is.
    for (const QString &file : {leftover, planted}) {
        QStringList found;
        // Searched under this test's temporary folder and beside the data folder: exactly one of
        // each file means it was neither deleted nor copied.
        for (const QString &root : {m_temp.path(), QFileInfo(recoveryFolder()).absolutePath()}) {
            QDirIterator all(root, {QFileInfo(file).fileName()}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (all.hasNext())
                found << all.next();
        }
        EXPECT_EQ(found.size(), 1) << file.toStdString();
    }
    // The copies go to a folder of this user alone.
    m_window->folderClick(2);
    note().fieldEdit(1)->setText(QStringLiteral("typed"));
    m_window->session()->copyForRecovery();
    m_window->recovery()->flush();
    // The odd folder has been replaced by one the store can use.
    EXPECT_EQ(privateFolderState(recoveryFolder()), FolderState::Usable);
    EXPECT_EQ(copiesIn(recoveryFolder()).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Odd, RecoveryFolders,
    ::testing::Values(OddFolder{"DataFolderOpenToAll", false, 0777, false, false, "other users may put files in it"},
                      OddFolder{"DataFolderOfNobody", false, 0700, true, false, "it belongs to another user"},
                      OddFolder{"DataFolderALink", false, 0700, false, true, "it is a link"},
                      OddFolder{"TemporaryOpenToAll", true, 0777, false, false, "other users may put files in it"},
                      OddFolder{"TemporaryOfNobody", true, 0700, true, false, "it belongs to another user"}),
    [](const ::testing::TestParamInfo<OddFolder> &row) { return std::string(row.param.name); });

struct OddBeside
{
    const char *name;
    // .%1.users beside a.MDB gives .a.MDB.users.
    const char *folder;  // beside the notes file; %1 is the file's name
    bool link;
    const char *why;
};

void PrintTo(const OddBeside &odd, std::ostream *out)
{
    *out << odd.name;
}

class FoldersBeside : public Recovery, public ::testing::WithParamInterface<OddBeside>
{
};

// The marks of who has the file open and its backups live beside the notes file, shared by
// its users: a link there, or a folder anyone may write in, is passed over and named at the start.
TEST_P(FoldersBeside, PassedOverAreNamedAtTheStart)
{
    const OddBeside odd = GetParam();
    m_window->close();
    m_window.reset();
    const QFileInfo notes(m_notesFile);
    // Built in the notes file's own folder from the row's pattern.
    const QString path = notes.absolutePath() + QLatin1Char('/') + QString::fromLatin1(odd.folder).arg(notes.fileName());
    const QString elsewhere = m_temp.filePath(QStringLiteral("elsewhere"));
    // Whatever was there, folder or file, is cleared first.
    QDir(path).removeRecursively();
    QFile::remove(path);
    if (odd.link) {
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QFile::link(elsewhere, path));
    } else {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    }
    // Put in the folder the link points at, or in the open folder itself.
    const QString planted = (odd.link ? elsewhere : path) + QStringLiteral("/planted");
    TestEnvironment::writeFile(planted, "another user's file");
    m_messages.clear();
    answers({});
    startAgain();
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("did not use these folders beside the notes file")))
        << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains(path + QStringLiteral(" (") + QString::fromLatin1(odd.why)))
        << m_messages[0].toStdString();
    // Passing the folder over deletes nothing in it.
    EXPECT_TRUE(QFileInfo::exists(planted));
    // The data folder outlives the test.
    m_window.reset();
    // A link is removed as a file, a folder with its contents.
    if (!QFile::remove(path))
        QDir(path).removeRecursively();
}

INSTANTIATE_TEST_SUITE_P(
    Odd, FoldersBeside,
    ::testing::Values(OddBeside{"MarksOpenToAll", ".%1.users", false, "other users may put files in it"},
                      OddBeside{"MarksALink", ".%1.users", true, "it is a link"},
                      OddBeside{"BackupsOpenToAll", "backups", false, "other users may put files in it"},
                      OddBeside{"BackupsALink", "backups", true, "it is a link"}),
    [](const ::testing::TestParamInfo<OddBeside> &row) { return std::string(row.param.name); });

TEST_F(Recovery, APlainFileWhereTheCopiesGoIsMovedAsideAndSaidSo)
{
    m_window->close();
    m_window.reset();
    // A regular file stands where the recovery folder goes.
    TestEnvironment::writeFile(recoveryFolder(), "a plain file");
    ASSERT_TRUE(FileSystem::isRegularFile(recoveryFolder()));
    m_messages.clear();
    startAgain();
    m_window->folderClick(2);
    note().fieldEdit(1)->setText(QStringLiteral("typed"));
    m_window->session()->copyForRecovery();
    m_window->recovery()->flush();
    // A copy is still made: the file was moved aside and a folder made in its place.
    EXPECT_EQ(copiesIn(recoveryFolder()).size(), 1);
    QElapsedTimer waited;
    waited.start();
    // Up to 10 s for the notice, which may come only once the copy has been written.
    while (m_messages.isEmpty() && waited.elapsed() < 10000)
        QTest::qWait(10);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(recoveryFolder() + QStringLiteral(" (it is not a folder; now ")))
        << m_messages[0].toStdString();
    // The copy was made, so the note window shows no warning.
    EXPECT_TRUE(note().statusBar()->currentMessage().isEmpty()) << note().statusBar()->currentMessage().toStdString();
}

TEST(RecoveryOffer, FitsTheScreenWithAnyNumberOfCopiesAndEscapeAnswersIt)
{
    QStringList items;
    // 88 items of 30 characters, except item 7 with 5000, each ending in its number.
    for (int n = 1; n <= 88; ++n)
        items << QString(n == 7 ? 5000 : 30, QLatin1Char('t')) + QStringLiteral(" \u2014 No. %1").arg(n);
    const Messages messages;
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QRect shown;
    QList<QRect> buttons;
    // Runs on the box once it shows: its outer rectangle and each button's rectangle within it are
    // recorded before Escape answers it.
    auto answer = whenModal([&](QWidget *box) {
        shown = box->frameGeometry();
        for (const QPushButton *b : box->findChildren<QPushButton *>())
            buttons << QRect(b->mapTo(box, QPoint(0, 0)), b->size());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    const int chosen = messages.ask(QStringLiteral("Restore?"), {QStringLiteral("&Restore"), QStringLiteral("&Discard"),
                                                                 QStringLiteral("&Later")},
                                    0, items);
    EXPECT_EQ(chosen, 2);  // Escape: the last answer, which keeps the copies
    // The box fits the available part of the primary screen however many items it has.
    EXPECT_TRUE(screen.contains(shown)) << shown.height() << " px high on a screen of " << screen.height();
    ASSERT_EQ(buttons.size(), 3);
    // Every button lies inside the box, none pushed off by the long list.
    for (const QRect &b : buttons)
        EXPECT_TRUE(QRect(QPoint(0, 0), shown.size()).contains(b));
}

TEST(RecoveryCopies, ReadBackWholeOrRefusedWithTheReason)
{
    Note mine;
    mine.number = 12;
    // A title with a non-ASCII letter, a line break and quotes, to show encoding keeps them.
    mine.title = QStringLiteral("Title \u00e9\n\"quoted\"");
    mine.shortText = QStringLiteral("short");
    mine.body = QStringLiteral("line one\nline two\n");
    mine.bold = true;
    Note base;
    base.number = 12;
    // The base has CRLF line ends while mine has LF.
    base.body = QStringLiteral("line one\r\n");
    base.lastModifiedBy = QStringLiteral("bob");
    // A fixed time, so the encoded bytes can be compared.
    const RecoveryCopy copy = RecoveryCopy::of(QStringLiteral("/notes/a.MDB"), QStringLiteral("{G}"), mine, base,
                                               QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const QByteArray bytes = copy.encode();
    // The stored texts hashed once for every copy of one open, when the copy is encoded: the same bytes.
    const auto hashes = std::make_shared<BaseHashes>(base);
    // Built with hashes made once beforehand, the copy encodes to the same bytes.
    EXPECT_EQ(RecoveryCopy::of(copy.notesFile, copy.identity, mine, hashes, base, copy.changedAt).encode(), bytes);
    EXPECT_TRUE(hashes->isFor(Note(base)));
    Note readAnew = base;
    // The same text in a new buffer: isFor accepts a plain copy of base but not this, so it tells
    // notes apart by their strings' storage, not by their text.
    readAnew.body = QString(base.body.constData(), base.body.size());
    EXPECT_FALSE(hashes->isFor(readAnew)) << "a note read anew gets hashes of its own";
    RecoveryCopy back;
    QString why;
    ASSERT_TRUE(RecoveryCopy::decode(bytes, &back, &why)) << why.toStdString();
    EXPECT_EQ(back.mine.title, mine.title);
    EXPECT_TRUE(back.mine.bold);
    // recovered() gives the body CRLF line ends.
    EXPECT_EQ(back.recovered().body, QStringLiteral("line one\r\nline two\r\n"));
    EXPECT_EQ(back.base.lastModifiedBy, QStringLiteral("bob"));
    EXPECT_EQ(back.changedAt, copy.changedAt);
    // The stored note is the base where it is still what the copy was edited from.
    EXPECT_EQ(back.baseAgainst(base).body, base.body);
    Note changedMeanwhile = base;
    changedMeanwhile.body = QStringLiteral("bob's");
    EXPECT_NE(back.baseAgainst(changedMeanwhile).body, changedMeanwhile.body);
    // Otherwise the copy's own base, neither the stored note nor mine.
    EXPECT_NE(back.baseAgainst(changedMeanwhile).body, mine.body);

    QByteArray newer = bytes;
    // Only the version in the header differs.
    newer.replace("QUILLBOX-RECOVERY 1", "QUILLBOX-RECOVERY 2");
    QByteArray flipped = bytes;
    // One byte near the end is changed.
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
    // Each refusal gives its own reason in why.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(RecoveryCopy::decode(r.bytes, &back, &why));
        EXPECT_EQ(why, QString::fromLatin1(r.why));
    }
    // The copy against the stored note: the body's line ends are no difference.
    Note stored = copy.recovered();
    EXPECT_TRUE(copy.sameAs(stored));
    // Dropping the last CRLF changes the text itself, so the copy no longer matches.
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
    // The options file beside the program.
    const QString options = QFileInfo(m_program).dir().filePath(QStringLiteral("quillbox.INI"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        QFile::remove(options);
        // A fresh copy of the shipped options each round; it is made writable before a language is
        // set in it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLBOX_SHIPPED_INI), options));
        QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(writeProfileString(QStringLiteral("Languages"), QStringLiteral("Active"),
                                       QString::fromLatin1(c.language), options, false));
        // The typed text is 12 characters long, hence the 12 in each size.
        typeAndCrash(4, QStringLiteral("twelve bytes"));
        m_messages.clear();
        answers({2});  // Later: the copy stays for the next language
        startAgain();
        ASSERT_FALSE(m_messages.isEmpty());
        const QString offer = m_messages.first();
        // Language 1 expects dotted dates with a 24-hour time; language 2 expects slashes with AM
        // or PM; then the size.
        EXPECT_TRUE(offer.contains(QRegularExpression(QString::fromUtf8(c.dateAndTime) + QString::fromUtf8(c.size))))
            << offer.toStdString();
        m_window->close();
        m_window.reset();
        // The folder is removed so the next round starts with a single copy.
        QDir(recoveryFolder()).removeRecursively();
    }
}

}
