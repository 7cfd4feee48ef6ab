// Two users, or two programs, on one notes file: backups bound to their file,
// restores that wait for everyone, a wall that follows the file.
#include "app/FindBar.h"
#include "app/Backups.h"
#include "app/NoteExport.h"
#include "controls/NoteTextEdit.h"
#include "notesdb/NotesFileUsers.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "tests/app/WallFixture.h"
#include "tests/support/WhenModal.h"
#include "util/Clock.h"
#include "util/SystemText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTest>

#include <csignal>
#include <sqlite3.h>

namespace {

class SharedFile : public Wall
{
protected:
    void SetUp() override
    {
        Wall::SetUp();
        QDir(m_window->noteBackups().folder()).removeRecursively();
    }
    void TearDown() override
    {
        Wall::TearDown();
    }
    void put(int number, const QString &title, const QString &body)
    {
        const Note base = stored(number);
        Note n = base;
        n.title = title;
        n.body = body;
        ASSERT_EQ(m_window->notes().writeNote(n, base).status, NoteWrite::Written);
    }
    QStringList listed()
    {
        QStringList names;
        for (const Backups::Entry &e : m_window->noteBackups().list())
            names << QFileInfo(e.path).fileName();
        return names;
    }
};

// Runs a SQL statement on a file with bare SQLite, as damage from outside would.
void damage(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

TEST_F(SharedFile, DamagedBackupsAreNeverListedCountedOrRestored)
{
    put(2, QStringLiteral("kept"), QStringLiteral("text"));
    const QString sound = backUp(QTime(8, 0));
    const struct
    {
        const char *name;
        std::function<void(const QString &)> harm;
    } cases[] = {
        {"a field's catalogue row gone",
         [](const QString &p) { damage(p, "DELETE FROM _engine_fields WHERE name='Memo'"); }},
        {"the notes index's catalogue row gone",
         [](const QString &p) { damage(p, "DELETE FROM _engine_indexes WHERE name='Notes1_Index'"); }},
        {"cut short",
         [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.resize(f.size() / 3));
         }},
        {"random bytes",
         [](const QString &p) {
             QByteArray junk(8192, Qt::Uninitialized);
             for (char &c : junk)
                 c = static_cast<char>(QRandomGenerator::global()->bounded(256));
             TestEnvironment::writeFile(p, junk);
         }},
    };
    int minute = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = backUp(QTime(8, minute++));
        c.harm(copy);
        EXPECT_EQ(listed(), QStringList{QFileInfo(sound).fileName()});
        m_messages.clear();
        EXPECT_FALSE(m_window->restoreBackup(copy));
        EXPECT_EQ(stored(2).title, QStringLiteral("kept"));
        EXPECT_FALSE(QFileInfo::exists(FileLock::lockFileFor(copy))) << "a look leaves no lock file";
        QFile::remove(copy);
    }
    // Still a notes file every click can read.
    m_window->folderClick(1);
    EXPECT_EQ(note().currentNote().title, QStringLiteral("kept"));
}

TEST_F(SharedFile, HalfWrittenAndFutureBackupsDoNotStopTheDailyOne)
{
    Backups &backups = m_window->noteBackups();
    const QDateTime today(QDate(2027, 3, 4), QTime(7, 0));
    m_window->services().clock().fix(today.addDays(2));
    QString ahead;
    ASSERT_TRUE(backups.backUpNow({}, nullptr, &ahead));  // made with a clock two days ahead
    const QString folder = backups.folder();
    TestEnvironment::writeFile(folder + QStringLiteral("/quillbox-2027-03-04-060000.MDB"), QByteArray());
    TestEnvironment::writeFile(folder + QStringLiteral("/.quillbox-2027-03-04-065959.MDB-99999.part"), "half");
    TestEnvironment::writeFile(folder + QStringLiteral("/.quillbox-2027-03-04-065959.MDB-99999.part-journal"), "j");
    m_window->services().clock().fix(today);
    EXPECT_TRUE(backups.due(today));
    // A start clears the half-written copy that nobody writes any more.
    EXPECT_EQ(backups.clearLeftovers(), 1);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".*part*")}, QDir::Files | QDir::Hidden), QStringList());
    m_window->folderClick(0);
    note().fieldEdit(1)->setText(QStringLiteral("first edit of the day"));
    note().close();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/quillbox-2027-03-04-070000.MDB")));
    EXPECT_FALSE(backups.due(today));
}

TEST_F(SharedFile, BackupsOfOneFileAreNeverThoseOfAnother)
{
    put(3, QStringLiteral("file A"), QStringLiteral("a's text"));
    const QString ofA = backUp(QTime(9, 0));
    // File B in the same folder: same backups folder, none of them its own.
    const QString fileB = m_programDir.filePath(QStringLiteral("other.MDB"));
    m_window->notes().createDatabase(fileB);
    NotesDatabase b(m_window->notesHost(), m_engine);
    ASSERT_TRUE(b.openDatabaseFile(fileB));
    Backups backupsOfB(b);
    backupsOfB.setNotesFile(b.fileName(), m_programDir.path());
    EXPECT_EQ(backupsOfB.folder(), m_window->noteBackups().folder());
    EXPECT_TRUE(backupsOfB.list().isEmpty());
    DbError error;
    EXPECT_FALSE(b.restoreFrom(ofA, &error));
    EXPECT_NE(b.readNote(3).note.title, QStringLiteral("file A"));
    // A copy of A under another name is another file too.
    const QString copyOfA = m_programDir.filePath(QStringLiteral("copy.MDB"));
    ASSERT_TRUE(QFile::copy(m_database, copyOfA));
    NotesDatabase copy(m_window->notesHost(), m_engine);
    ASSERT_TRUE(copy.openDatabaseFile(copyOfA));
    EXPECT_FALSE(copy.isCopyOfThisFile(copy.inspectCopy(ofA)));

    // A through a symlink is A: its backups, and a restore replaces A, not the link.
    const QString link = m_programDir.filePath(QStringLiteral("link.MDB"));
    ASSERT_TRUE(QFile::link(m_database, link));
    put(3, QStringLiteral("changed"), QStringLiteral("later"));
    NotesDatabase viaLink(m_window->notesHost(), m_engine);
    viaLink.useOpened({QString(), m_window->notes().opened().connect});
    ASSERT_TRUE(viaLink.openDatabaseFile(link));
    EXPECT_EQ(viaLink.fileName(), QFileInfo(m_database).canonicalFilePath());
    ASSERT_TRUE(viaLink.restoreFrom(ofA, &error)) << error.description.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(stored(3).title, QStringLiteral("file A"));
}

TEST_F(SharedFile, RestoreWaitsForAnotherQuillboxWithNoNoteOpenAndNamesItsUser)
{
    const QString made = backUp(QTime(10, 0));
    put(5, QStringLiteral("alice's work"), QStringLiteral("must stay"));
    // The program itself, as another user on another machine would run it, on the same file.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    const QString otherProgram = home.filePath(QStringLiteral("quillbox"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLBOX_BINARY), otherProgram));
    QProcess other;
    other.setProcessEnvironment(env);
    other.start(otherProgram, {m_database});
    // Its mark beside the file is its "ready".
    const QDir users(NotesFileUsers::folderFor(m_window->notes().fileName()));
    const auto marks = [&] { return users.entryList({QStringLiteral("*.user")}, QDir::Files).size(); };
    ASSERT_TRUE(waitFor([&] { return marks() >= 2; }, 15000)) << "the other Quillbox never marked the file";
    m_messages.clear();
    EXPECT_FALSE(m_window->restoreBackup(made));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(loginName() + QStringLiteral(" has the notes file open"))) << m_messages[0].toStdString();
    EXPECT_EQ(stored(5).body, QStringLiteral("must stay"));
    // Once it has quit, its mark is gone and the restore goes ahead.
    other.terminate();
    ASSERT_TRUE(other.waitForFinished(15000));
    EXPECT_EQ(marks(), 1);
    m_messages.clear();
    EXPECT_TRUE(m_window->restoreBackup(made));
    EXPECT_EQ(stored(5).body, QString());
}

TEST_F(SharedFile, AMarkFromAFarFutureOrALongGoneProgramDoesNotBlockARestore)
{
    const QString made = backUp(QTime(11, 0));
    const QDir users(NotesFileUsers::folderFor(m_window->notes().fileName()));
    const QDateTime now = QDateTime::currentDateTime();
    const struct
    {
        const char *name;
        QDateTime mark;
        bool blocks;
    } cases[] = {
        {"fresh", now.addSecs(-30), true},
        {"a little ahead (another clock)", now.addSecs(60), true},
        {"long gone", now.addSecs(-NotesFileUsers::kStaleSeconds - 5), false},
        {"from the far future", now.addDays(1), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::writeFile(users.filePath(QStringLiteral("elsewhere-1.user")),
                                   ("carol\n" + c.mark.toUTC().toString(Qt::ISODate) + "\n").toUtf8());
        m_messages.clear();
        EXPECT_EQ(m_window->restoreBackup(made), !c.blocks);
        if (c.blocks) {
            ASSERT_FALSE(m_messages.isEmpty());
            EXPECT_TRUE(m_messages.last().contains(QStringLiteral("carol has the notes file open")));
        }
    }
}

TEST_F(SharedFile, TheFirstUserIsToldWhenAnotherOpensTheSameNote)
{
    m_window->folderClick(5);
    ASSERT_TRUE(note().isVisible());
    // This program's mark names the note it shows.
    const QDir users(NotesFileUsers::folderFor(m_window->notes().fileName()));
    ASSERT_TRUE(waitFor([&] { return m_window->fileUsers().openNote() == 6; }, 5000));
    // Bob's Quillbox opens the same note: its mark says so.
    const QString since = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    TestEnvironment::writeFile(users.filePath(QStringLiteral("elsewhere-7.user")),
                               ("bob\n" + since + "\n6\n" + since + "\n").toUtf8());
    const auto notice = [&] { return note().statusBar()->currentMessage(); };
    EXPECT_TRUE(waitFor([&] { return notice().contains(QStringLiteral("also open in the window of bob")); }, 5000))
        << notice().toStdString();
    // Bob leaves it: the line goes.
    QFile::remove(users.filePath(QStringLiteral("elsewhere-7.user")));
    EXPECT_TRUE(waitFor([&] { return notice().isEmpty(); }, 5000)) << notice().toStdString();
}

TEST_F(SharedFile, TheWallFollowsAnotherUsersWritesAndRestores)
{
    const QString made = backUp(QTime(12, 0));
    // Another user retitles note 5 in a process of their own.
    QProcess alice;
    alice.start(QStringLiteral(NOTES_WRITER), {m_database, QStringLiteral("edit"), QStringLiteral("5"),
                                              QStringLiteral("alice"), QStringLiteral("title"),
                                              QStringLiteral("Alice's plan"), QStringLiteral("short"),
                                              QStringLiteral("her tip")});
    ASSERT_TRUE(alice.waitForFinished(30000));
    ASSERT_EQ(alice.readAllStandardOutput().trimmed(), QByteArray("written"));
    EXPECT_TRUE(waitFor([&] { return m_window->folder(4)->caption() == QStringLiteral("Alice's plan"); }, 5000))
        << "the wall still shows " << m_window->folder(4)->caption().toStdString();
    EXPECT_EQ(m_window->folder(4)->toolTip(), QStringLiteral("her tip"));
    // Find follows the file the same way.
    m_window->findBar()->open();
    m_window->findBar()->run(QStringLiteral("alice plan"));
    EXPECT_EQ(m_window->findBar()->matches(), QList<int>{4});
    m_window->findBar()->close();

    // Another user's restore: the wall shows the file as restored and says who did it.
    QProcess bob;
    bob.start(QStringLiteral(NOTES_WRITER), {m_database, QStringLiteral("restore-once"), QStringLiteral("bob"), made});
    ASSERT_TRUE(bob.waitForFinished(30000));
    ASSERT_EQ(bob.readAllStandardOutput().trimmed(), QByteArray("restored"));
    m_messages.clear();
    EXPECT_TRUE(waitFor([&] { return m_window->folder(4)->caption() != QStringLiteral("Alice's plan"); }, 5000));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("restored from a backup by bob"))) << m_messages[0].toStdString();
}

TEST_F(SharedFile, MenuBackupsAndRestoresWithANoteOpenLeaveTheNoteWhole)
{
    // Big enough that the copy takes several steps, with the wall painted between them.
    const QString big(1500 * 1024, QLatin1Char('b'));
    for (int n = 10; n <= 13; ++n)
        put(n, QStringLiteral("big %1").arg(n), big);
    m_window->folderClick(0);
    note().fieldEdit(1)->setText(QStringLiteral("typed, not yet written"));
    const auto fromMenu = [&](Qt::Key accessKey) {
        m_window->showWallMenu(m_window->mapToGlobal(QPoint(20, 20)));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const qsizetype before = m_messages.size();
        // Through the event loop, as a key from the keyboard comes: the command then
        // runs (or would run) inside the menu's own key handling.
        const QString letter = QKeySequence(accessKey).toString().toLower();
        QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, accessKey, Qt::NoModifier, letter));
        QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyRelease, accessKey, Qt::NoModifier, letter));
        ASSERT_TRUE(waitFor([&] { return m_messages.size() > before; }, 30000)) << "the command never ended";
    };
    for (int round = 0; round < 3; ++round) {
        fromMenu(Qt::Key_B);
        EXPECT_TRUE(m_messages.last().contains(QStringLiteral("The backup was made"))) << m_messages.last().toStdString();
    }
    EXPECT_EQ(note().currentNote().body, QStringLiteral("typed, not yet written"));
    // A backup that fails (its folder cannot be made) says why, and the note stays as it is.
    const QString folder = m_window->noteBackups().folder();
    QDir(folder).removeRecursively();
    TestEnvironment::writeFile(folder, "in the way");
    for (int round = 0; round < 2; ++round) {
        fromMenu(Qt::Key_B);
        EXPECT_TRUE(m_messages.last().contains(QStringLiteral("could not be made"))) << m_messages.last().toStdString();
    }
    EXPECT_EQ(note().currentNote().body, QStringLiteral("typed, not yet written"));
    QFile::remove(folder);
    // Restore from the menu: the chooser's default is the newest backup; the open note is written first.
    fromMenu(Qt::Key_B);
    {
        const ModalAnswer chooser = whenModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
        fromMenu(Qt::Key_R);
    }
    EXPECT_TRUE(m_messages.last().contains(QStringLiteral("was restored from"))) << m_messages.last().toStdString();
    EXPECT_EQ(stored(1).body, QString());  // the backup was made before the edit was written
    // The edit itself is in the backup made before the restore.
    const QList<Backups::Entry> all = m_window->noteBackups().list();
    ASSERT_FALSE(all.isEmpty());
    NotesDatabase kept(m_window->notesHost(), m_engine);
    kept.useOpened({all.first().path, m_window->notes().opened().connect});
    EXPECT_EQ(kept.readNote(1).note.body, QStringLiteral("typed, not yet written"));
}

TEST_F(SharedFile, ATerminationDuringABackupEndsItAndWritesTheNote)
{
    const QString big(3 * 1024 * 1024, QLatin1Char('b'));
    for (int n = 10; n <= 13; ++n)
        put(n, QStringLiteral("big %1").arg(n), big);
    m_window->folderClick(0);
    note().fieldEdit(1)->setText(QStringLiteral("typed before the signal"));
    bool ended = false, sawBackup = false;
    QObject::connect(m_window.get(), &MainWindow::terminationDone, [&] { ended = true; });
    // The signal comes while the copy runs, as SIGTERM would.
    QTimer signal;
    QObject::connect(&signal, &QTimer::timeout, [&] {
        if (m_window->backupRunning()) {
            sawBackup = true;
            signal.stop();
            m_window->requestTermination();
        }
    });
    signal.start(0);
    m_window->showWallMenu(m_window->mapToGlobal(QPoint(20, 20)));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    ASSERT_TRUE(waitFor([&] { return ended; }, 30000)) << "Quillbox never ended";
    EXPECT_TRUE(sawBackup);
    EXPECT_EQ(stored(1).body, QStringLiteral("typed before the signal"));
    // Nothing rescued, nothing half-copied.
    EXPECT_EQ(QDir(m_window->dataFolder()).entryList({QStringLiteral("note *.txt")}, QDir::Files), QStringList());
    EXPECT_EQ(QDir(m_window->noteBackups().folder()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

TEST_F(SharedFile, ASecondStartNamingAnotherNotesFileOffersToSwitch)
{
    put(2, QStringLiteral("in the first file"), QStringLiteral("one"));
    const QString other = m_programDir.filePath(QStringLiteral("other.MDB"));
    m_window->notes().createDatabase(other);
    m_window->folderClick(0);
    note().fieldEdit(1)->setText(QStringLiteral("written before the switch"));
    // A second start, by the same user on the same data folder, naming the other file.
    QProcess second;
    second.start(QStringLiteral(QUILLBOX_BINARY), {other});
    ASSERT_TRUE(second.waitForFinished(15000));
    const QString first = m_window->notes().fileName();
    m_messages.clear();
    m_choice = 0;  // Switch
    ASSERT_TRUE(waitFor([&] { return !m_messages.isEmpty(); }, 5000)) << "the running Quillbox was never asked";
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("started again with the notes file"))) << m_messages[0].toStdString();
    ASSERT_TRUE(waitFor([&] { return m_window->notes().fileName() != first; }, 5000));
    EXPECT_EQ(m_window->notes().fileName(), QFileInfo(other).canonicalFilePath());
    EXPECT_EQ(m_window->folder(1)->caption(), QStringLiteral("No. 2"));
    // The note open before was written into the first file.
    NotesDatabase firstFile(m_window->notesHost(), m_engine);
    firstFile.useOpened({first, m_window->notes().opened().connect});
    EXPECT_EQ(firstFile.readNote(1).note.body, QStringLiteral("written before the switch"));
    // Stay keeps the file shown; a name that is no notes file is said, not shown.
    m_messages.clear();
    m_choice = 1;
    m_window->anotherStartNamed(first);
    EXPECT_EQ(m_window->notes().fileName(), QFileInfo(other).canonicalFilePath());
    m_messages.clear();
    m_window->anotherStartNamed(m_programDir.filePath(QStringLiteral("missing.MDB")));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("cannot be opened"))) << m_messages[0].toStdString();
    // A notes server is no file name: offered as a server, its password never shown.
    m_messages.clear();
    m_window->anotherStartNamed(QStringLiteral("postgresql://bob:secret@127.0.0.1:1/office"));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].toStdString(), englishText(MessageId::StartedAgainSwitchToServer)
                                               .arg(QStringLiteral("office on 127.0.0.1"), QFileInfo(other).canonicalFilePath(),
                                                    QStringLiteral("user='bob' dbname='office' host='127.0.0.1' port='1'"))
                                               .toStdString());
    EXPECT_FALSE(m_messages[0].contains(QStringLiteral("notes file"))) << m_messages[0].toStdString();
    EXPECT_FALSE(m_messages[0].contains(QStringLiteral("secret"))) << m_messages[0].toStdString();
    EXPECT_EQ(m_window->notes().fileName(), QFileInfo(other).canonicalFilePath());
}

TEST(ExportNames, LongTitlesFitTheFileSystemInBytesCutOnWholeCharacters)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // four bytes, two UTF-16 units
    const struct
    {
        const char *name;
        QString title;
    } cases[] = {
        {"81 CJK characters", QString(81, QChar(0x6F22))},
        {"100 CJK characters", QString(100, QChar(0x5B57))},
        {"emoji across the cut", QStringLiteral("ab") + emoji.repeated(80)},
    };
    QTemporaryDir out;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Note n;
        n.number = 42;
        n.title = c.title;
        n.body = QStringLiteral("text");
        const QString name = NoteExport::fileName(n);
        EXPECT_LE(name.toUtf8().size() + 7 + 7, 255);  // temporary suffix and " (NNNN)" too
        EXPECT_TRUE(name.startsWith(QStringLiteral("42 ")));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".txt")));
        EXPECT_FALSE(name.contains(QChar(0xFFFD)));
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "no half character";
        // Written, and written again beside it.
        EXPECT_EQ(FileSystem::replaceFile(out.filePath(name), NoteExport::content(n)), 0);
        const QString second = NoteExport::freeName(out.path(), name);
        EXPECT_EQ(FileSystem::replaceFile(out.filePath(second), NoteExport::content(n)), 0);
    }
}

TEST_F(SharedFile, ExportGoesOnPastAFileThatFailsAndNamesIt)
{
    put(1, QStringLiteral("first"), QStringLiteral("one"));
    put(2, QStringLiteral("blocked"), QStringLiteral("two"));
    put(3, QStringLiteral("third"), QStringLiteral("three"));
    QTemporaryDir out;
    QDir(out.path()).mkdir(QStringLiteral("02 blocked.txt"));  // a folder where the file would go
    m_choice = 0;  // replace
    m_messages.clear();
    EXPECT_EQ(m_window->exportAllNotes(out.path()), 2);
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_TRUE(m_messages.last().contains(QStringLiteral("02 blocked.txt"))) << m_messages.last().toStdString();
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("03 third.txt"))));
}

}
