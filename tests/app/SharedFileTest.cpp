// Two users, or two programs, on one notes file: backups bound to their file,
// restores that wait for everyone, a wall that follows the file.
#include "Backups.h"
#include "FileLock.h"
#include "FileSystem.h"
#include "NoteExport.h"
#include "NotesFileUsers.h"
#include "TextCtrl.h"
#include "WallFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTest>

#include <sqlite3.h>

#include <csignal>

namespace {

class SharedFile : public Wall
{
protected:
    void SetUp() override
    {
        Wall::SetUp();
        QDir(window->NoteBackups().Folder()).removeRecursively();
    }
    void TearDown() override
    {
        SetFixedDateTime(QDateTime());
        Wall::TearDown();
    }
    void put(int number, const QString &title, const QString &body)
    {
        const Note base = stored(number);
        Note n = base;
        n.Title = title;
        n.Body = body;
        ASSERT_EQ(window->Notes().WriteNote(n, base).status, NoteWrite::Written);
    }
    QString backUp(QTime at)
    {
        SetFixedDateTime(QDateTime(QDate(2027, 3, 4), at));
        QString made;
        EXPECT_TRUE(window->NoteBackups().BackUpNow({}, nullptr, &made));
        SetFixedDateTime(QDateTime());
        return made;
    }
    // Waits, with events running, until done() holds; false when the deadline passed first.
    static bool waitFor(const std::function<bool()> &done, int deadlineMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > deadlineMs)
                return false;
            QTest::qWait(20);
        }
        return true;
    }
    QStringList listed()
    {
        QStringList names;
        for (const Backups::Entry &e : window->NoteBackups().List())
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
        const QString copy = backUp(QTime(8, minute++));
        c.harm(copy);
        EXPECT_EQ(listed(), QStringList{QFileInfo(sound).fileName()}) << c.name;
        messages.clear();
        EXPECT_FALSE(window->RestoreBackup(copy)) << c.name;
        EXPECT_EQ(stored(2).Title, QStringLiteral("kept")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(FileLock::lockFileFor(copy))) << c.name << ": a look leaves no lock file";
        QFile::remove(copy);
    }
    // Still a notes file every click can read.
    window->FolderClick(1);
    EXPECT_EQ(note().CurrentNote().Title, QStringLiteral("kept"));
}

TEST_F(SharedFile, HalfWrittenAndFutureBackupsDoNotStopTheDailyOne)
{
    Backups &backups = window->NoteBackups();
    const QDateTime today(QDate(2027, 3, 4), QTime(7, 0));
    SetFixedDateTime(today.addDays(2));
    QString ahead;
    ASSERT_TRUE(backups.BackUpNow({}, nullptr, &ahead));  // made with a clock two days ahead
    const QString folder = backups.Folder();
    TestEnvironment::writeFile(folder + QStringLiteral("/quillbox-2027-03-04-060000.MDB"), QByteArray());
    TestEnvironment::writeFile(folder + QStringLiteral("/.quillbox-2027-03-04-065959.MDB-99999.part"), "half");
    TestEnvironment::writeFile(folder + QStringLiteral("/.quillbox-2027-03-04-065959.MDB-99999.part-journal"), "j");
    SetFixedDateTime(today);
    EXPECT_TRUE(backups.Due(today));
    // A start clears the half-written copy that nobody writes any more.
    EXPECT_EQ(backups.ClearLeftovers(), 1);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".*part*")}, QDir::Files | QDir::Hidden), QStringList());
    window->FolderClick(0);
    note().TxtInfoControl(1)->SetText(QStringLiteral("first edit of the day"));
    note().close();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/quillbox-2027-03-04-070000.MDB")));
    EXPECT_FALSE(backups.Due(today));
}

TEST_F(SharedFile, BackupsOfOneFileAreNeverThoseOfAnother)
{
    put(3, QStringLiteral("file A"), QStringLiteral("a's text"));
    const QString ofA = backUp(QTime(9, 0));
    // File B in the same folder: same backups folder, none of them its own.
    const QString fileB = programDir.filePath(QStringLiteral("other.MDB"));
    window->Notes().CreateDatabase(fileB);
    NotesDatabase b(*window, engine);
    ASSERT_TRUE(b.OpenDatabaseFile(fileB));
    Backups backupsOfB(b);
    backupsOfB.SetNotesFile(b.DatabaseFile, programDir.path());
    EXPECT_EQ(backupsOfB.Folder(), window->NoteBackups().Folder());
    EXPECT_TRUE(backupsOfB.List().isEmpty());
    DbError error;
    EXPECT_FALSE(b.RestoreFrom(ofA, &error));
    EXPECT_NE(b.ReadNote(3).note.Title, QStringLiteral("file A"));
    // A copy of A under another name is another file too.
    const QString copyOfA = programDir.filePath(QStringLiteral("copy.MDB"));
    ASSERT_TRUE(QFile::copy(database, copyOfA));
    NotesDatabase copy(*window, engine);
    ASSERT_TRUE(copy.OpenDatabaseFile(copyOfA));
    EXPECT_FALSE(copy.IsCopyOfThisFile(copy.InspectCopy(ofA)));

    // A through a symlink is A: its backups, and a restore replaces A, not the link.
    const QString link = programDir.filePath(QStringLiteral("link.MDB"));
    ASSERT_TRUE(QFile::link(database, link));
    put(3, QStringLiteral("changed"), QStringLiteral("later"));
    NotesDatabase viaLink(*window, engine);
    viaLink.ConnectString = window->Notes().ConnectString;
    ASSERT_TRUE(viaLink.OpenDatabaseFile(link));
    EXPECT_EQ(viaLink.DatabaseFile, QFileInfo(database).canonicalFilePath());
    ASSERT_TRUE(viaLink.RestoreFrom(ofA, &error)) << error.description.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(stored(3).Title, QStringLiteral("file A"));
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
    other.start(otherProgram, {database});
    // Its mark beside the file is its "ready".
    const QDir users(NotesFileUsers::folderFor(window->Notes().DatabaseFile));
    const auto marks = [&] { return users.entryList({QStringLiteral("*.user")}, QDir::Files).size(); };
    ASSERT_TRUE(waitFor([&] { return marks() >= 2; }, 15000)) << "the other Quillbox never marked the file";
    window->Notes().UserName = QStringLiteral("bob");
    messages.clear();
    EXPECT_FALSE(window->RestoreBackup(made));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(LoginName() + QStringLiteral(" has the notes file open"))) << messages[0].toStdString();
    EXPECT_EQ(stored(5).Body, QStringLiteral("must stay"));
    // Once it has quit, its mark is gone and the restore goes ahead.
    other.terminate();
    ASSERT_TRUE(other.waitForFinished(15000));
    EXPECT_EQ(marks(), 1);
    messages.clear();
    EXPECT_TRUE(window->RestoreBackup(made));
    EXPECT_EQ(stored(5).Body, QString());
}

TEST_F(SharedFile, AMarkFromAFarFutureOrALongGoneProgramDoesNotBlockARestore)
{
    const QString made = backUp(QTime(11, 0));
    const QDir users(NotesFileUsers::folderFor(window->Notes().DatabaseFile));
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
        TestEnvironment::writeFile(users.filePath(QStringLiteral("elsewhere-1.user")),
                                   ("carol\n" + c.mark.toUTC().toString(Qt::ISODate) + "\n").toUtf8());
        messages.clear();
        EXPECT_EQ(window->RestoreBackup(made), !c.blocks) << c.name;
        if (c.blocks) {
            ASSERT_FALSE(messages.isEmpty()) << c.name;
            EXPECT_TRUE(messages.last().contains(QStringLiteral("carol has the notes file open"))) << c.name;
        }
    }
}

TEST_F(SharedFile, TheFirstUserIsToldWhenAnotherOpensTheSameNote)
{
    window->FolderClick(5);
    ASSERT_TRUE(note().isVisible());
    // This program's mark names the note it shows.
    const QDir users(NotesFileUsers::folderFor(window->Notes().DatabaseFile));
    ASSERT_TRUE(waitFor([&] { return window->FileUsers().openNote() == 6; }, 5000));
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
    alice.start(QStringLiteral(NOTES_WRITER), {database, QStringLiteral("edit"), QStringLiteral("5"),
                                              QStringLiteral("alice"), QStringLiteral("title"),
                                              QStringLiteral("Alice's plan"), QStringLiteral("short"),
                                              QStringLiteral("her tip")});
    ASSERT_TRUE(alice.waitForFinished(30000));
    ASSERT_EQ(alice.readAllStandardOutput().trimmed(), QByteArray("written"));
    EXPECT_TRUE(waitFor([&] { return window->Folder_(4)->Caption() == QStringLiteral("Alice's plan"); }, 5000))
        << "the wall still shows " << window->Folder_(4)->Caption().toStdString();
    EXPECT_EQ(window->Folder_(4)->toolTip(), QStringLiteral("her tip"));
    // Find follows the file the same way.
    window->OpenFind();
    window->RunFind(QStringLiteral("alice plan"));
    EXPECT_EQ(window->FindMatches(), QList<int>{4});
    window->CloseFind();

    // Another user's restore: the wall shows the file as restored and says who did it.
    QProcess bob;
    bob.start(QStringLiteral(NOTES_WRITER), {database, QStringLiteral("restore-once"), QStringLiteral("bob"), made});
    ASSERT_TRUE(bob.waitForFinished(30000));
    ASSERT_EQ(bob.readAllStandardOutput().trimmed(), QByteArray("restored"));
    messages.clear();
    EXPECT_TRUE(waitFor([&] { return window->Folder_(4)->Caption() != QStringLiteral("Alice's plan"); }, 5000));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("restored from a backup by bob"))) << messages[0].toStdString();
}

TEST_F(SharedFile, MenuBackupsAndRestoresWithANoteOpenLeaveTheNoteWhole)
{
    // Big enough that the copy takes several steps, with the wall painted between them.
    const QString big(1500 * 1024, QLatin1Char('b'));
    for (int n = 10; n <= 13; ++n)
        put(n, QStringLiteral("big %1").arg(n), big);
    window->FolderClick(0);
    note().TxtInfoControl(1)->SetText(QStringLiteral("typed, not yet written"));
    const auto fromMenu = [&](Qt::Key accessKey) {
        window->ShowWallMenu(window->mapToGlobal(QPoint(20, 20)));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const qsizetype before = messages.size();
        // Through the event loop, as a key from the keyboard comes: the command then
        // runs (or would run) inside the menu's own key handling.
        const QString letter = QKeySequence(accessKey).toString().toLower();
        QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, accessKey, Qt::NoModifier, letter));
        QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyRelease, accessKey, Qt::NoModifier, letter));
        ASSERT_TRUE(waitFor([&] { return messages.size() > before; }, 30000)) << "the command never ended";
    };
    for (int round = 0; round < 3; ++round) {
        fromMenu(Qt::Key_B);
        EXPECT_TRUE(messages.last().contains(QStringLiteral("The backup was made"))) << messages.last().toStdString();
    }
    EXPECT_EQ(note().CurrentNote().Body, QStringLiteral("typed, not yet written"));
    // A backup that fails (its folder cannot be made) says why, and the note stays as it is.
    const QString folder = window->NoteBackups().Folder();
    QDir(folder).removeRecursively();
    TestEnvironment::writeFile(folder, "in the way");
    for (int round = 0; round < 2; ++round) {
        fromMenu(Qt::Key_B);
        EXPECT_TRUE(messages.last().contains(QStringLiteral("could not be made"))) << messages.last().toStdString();
    }
    EXPECT_EQ(note().CurrentNote().Body, QStringLiteral("typed, not yet written"));
    QFile::remove(folder);
    // Restore from the menu: the chooser's default is the newest backup; the open note is written first.
    fromMenu(Qt::Key_B);
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [&] {
        if (QWidget *chooser = QApplication::activeModalWidget())
            QTest::keyClick(chooser, Qt::Key_Return);
    });
    accept.start(20);
    fromMenu(Qt::Key_R);
    accept.stop();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("was restored from"))) << messages.last().toStdString();
    EXPECT_EQ(stored(1).Body, QString());  // the backup was made before the edit was written
    // The edit itself is in the backup made before the restore.
    const QList<Backups::Entry> all = window->NoteBackups().List();
    ASSERT_FALSE(all.isEmpty());
    NotesDatabase kept(*window, engine);
    kept.ConnectString = window->Notes().ConnectString;
    kept.DatabaseFile = all.first().path;
    EXPECT_EQ(kept.ReadNote(1).note.Body, QStringLiteral("typed, not yet written"));
}

TEST_F(SharedFile, ATerminationDuringABackupEndsItAndWritesTheNote)
{
    const QString big(3 * 1024 * 1024, QLatin1Char('b'));
    for (int n = 10; n <= 13; ++n)
        put(n, QStringLiteral("big %1").arg(n), big);
    window->FolderClick(0);
    note().TxtInfoControl(1)->SetText(QStringLiteral("typed before the signal"));
    bool ended = false, sawBackup = false;
    QObject::connect(window.get(), &frmMain::terminationDone, [&] { ended = true; });
    // The signal comes while the copy runs, as SIGTERM would.
    QTimer signal;
    QObject::connect(&signal, &QTimer::timeout, [&] {
        if (window->BackupRunning()) {
            sawBackup = true;
            signal.stop();
            window->RequestTermination();
        }
    });
    signal.start(0);
    window->ShowWallMenu(window->mapToGlobal(QPoint(20, 20)));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    ASSERT_TRUE(waitFor([&] { return ended; }, 30000)) << "Quillbox never ended";
    EXPECT_TRUE(sawBackup);
    EXPECT_EQ(stored(1).Body, QStringLiteral("typed before the signal"));
    // Nothing rescued, nothing half-copied.
    EXPECT_EQ(QDir(window->DataFolder()).entryList({QStringLiteral("note *.txt")}, QDir::Files), QStringList());
    EXPECT_EQ(QDir(window->NoteBackups().Folder()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

TEST_F(SharedFile, ASecondStartNamingAnotherNotesFileOffersToSwitch)
{
    put(2, QStringLiteral("in the first file"), QStringLiteral("one"));
    const QString other = programDir.filePath(QStringLiteral("other.MDB"));
    window->Notes().CreateDatabase(other);
    window->FolderClick(0);
    note().TxtInfoControl(1)->SetText(QStringLiteral("written before the switch"));
    // A second start, by the same user on the same data folder, naming the other file.
    QProcess second;
    second.start(QStringLiteral(QUILLBOX_BINARY), {other});
    ASSERT_TRUE(second.waitForFinished(15000));
    const QString first = window->Notes().DatabaseFile;
    messages.clear();
    choice = 0;  // Switch
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, 5000)) << "the running Quillbox was never asked";
    EXPECT_TRUE(messages[0].contains(QStringLiteral("started again with the notes file"))) << messages[0].toStdString();
    ASSERT_TRUE(waitFor([&] { return window->Notes().DatabaseFile != first; }, 5000));
    EXPECT_EQ(window->Notes().DatabaseFile, QFileInfo(other).canonicalFilePath());
    EXPECT_EQ(window->Folder_(1)->Caption(), QStringLiteral("No. 2"));
    // The note open before was written into the first file.
    NotesDatabase firstFile(*window, engine);
    firstFile.ConnectString = window->Notes().ConnectString;
    firstFile.DatabaseFile = first;
    EXPECT_EQ(firstFile.ReadNote(1).note.Body, QStringLiteral("written before the switch"));
    // Stay keeps the file shown; a name that is no notes file is said, not shown.
    messages.clear();
    choice = 1;
    window->AnotherStartNamed(first);
    EXPECT_EQ(window->Notes().DatabaseFile, QFileInfo(other).canonicalFilePath());
    messages.clear();
    window->AnotherStartNamed(programDir.filePath(QStringLiteral("missing.MDB")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("cannot be opened"))) << messages[0].toStdString();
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
        Note n;
        n.Number = 42;
        n.Title = c.title;
        n.Body = QStringLiteral("text");
        const QString name = NoteExport::FileName(n);
        EXPECT_LE(name.toUtf8().size() + 7 + 7, 255) << c.name;  // temporary suffix and " (NNNN)" too
        EXPECT_TRUE(name.startsWith(QStringLiteral("42 "))) << c.name;
        EXPECT_TRUE(name.endsWith(QStringLiteral(".txt"))) << c.name;
        EXPECT_FALSE(name.contains(QChar(0xFFFD))) << c.name;
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << c.name << ": no half character";
        // Written, and written again beside it.
        EXPECT_EQ(FileSystem::replaceFile(out.filePath(name), NoteExport::Content(n)), 0) << c.name;
        const QString second = NoteExport::FreeName(out.path(), name);
        EXPECT_EQ(FileSystem::replaceFile(out.filePath(second), NoteExport::Content(n)), 0) << c.name;
    }
}

TEST_F(SharedFile, ExportGoesOnPastAFileThatFailsAndNamesIt)
{
    put(1, QStringLiteral("first"), QStringLiteral("one"));
    put(2, QStringLiteral("blocked"), QStringLiteral("two"));
    put(3, QStringLiteral("third"), QStringLiteral("three"));
    QTemporaryDir out;
    QDir(out.path()).mkdir(QStringLiteral("02 blocked.txt"));  // a folder where the file would go
    choice = 0;  // replace
    messages.clear();
    EXPECT_EQ(window->ExportAllNotes(out.path()), 2);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("02 blocked.txt"))) << messages.last().toStdString();
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("03 third.txt"))));
}

}
