/*
 * Tests, against a running wall and its notes file, the find bar's matching and dimming, find next
 * and previous in a note, plain-text export with its question about existing files, and the backup
 * commands: rotation, the daily backup on the first write, restore and its refusals, clearing what
 * a killed restore left, the keep count read from the options file, and the message ids the
 * commands show. Each Commands test starts from the Wall fixture with the backups folder emptied.
 * It stores notes directly through put, then drives the window and checks the stored notes, the
 * files on disk and the texts collected in m_messages. Tests that fix the clock set it back to a
 * null QDateTime at the end of their normal path, so later tests read the real time again.
 */
#include "app/BackupCommands.h"
#include "app/FindBar.h"
#include "app/Backups.h"
#include "app/NoteExport.h"
#include "controls/NoteTextEdit.h"
#include "notesdb/NotesHost.h"
#include "platform/core/FileSystem.h"
#include "notesdb/NotesFileUsers.h"
#include "tests/app/WallFixture.h"
#include "tests/support/HeldLock.h"
#include "tests/support/WhenModal.h"
#include "util/Clock.h"
#include "util/MessageId.h"
#include "util/Settings.h"

#include <QDir>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>
#include <vector>

namespace {

// Qt's own comparison of two empty lists trips the undefined-behaviour sanitizer.
std::vector<int> asVector(const QList<int> &list)
{
    // The range constructor copies in order, so a comparison of two results also checks the order
    // of the folder indexes.
    return {list.cbegin(), list.cend()};
}

// Fixture whose tests write notes straight into the file and then look at the wall, the note
// window and the backups folder.
class Commands : public Wall
{
protected:
    void SetUp() override
    {
        // The base setup builds m_window, and the next line reads the backups folder from it, so
        // the base must run first.
        Wall::SetUp();
        // Backups of earlier tests share the data folder: each test starts without any.
        QDir(m_window->noteBackups().folder()).removeRecursively();
    }
    // Stores a note behind the window's back, as another session would have.
    void put(int number, const QString &title, const QString &shortText, const QString &body)
    {
        // The stored copy is passed as the base, so writeNote compares against what is on file
        // now. A failed ASSERT_EQ ends only this helper, not the calling test, though the failure
        // is still recorded.
        const Note base = stored(number);
        Note n = base;
        n.title = title;
        n.shortText = shortText;
        n.body = body;
        ASSERT_EQ(m_window->notes().writeNote(n, base).status, NoteWrite::Written);
    }
    // Looked up by object name each time; the result is null if the wall has no child with that
    // name.
    QLineEdit *findLine() const { return m_window->findChild<QLineEdit *>(QStringLiteral("FindLine")); }
    // Dimming is seen only as the presence of a graphics effect on the folder, so any effect
    // counts as dimmed.
    bool dimmed(int index) const { return m_window->folder(index)->graphicsEffect() != nullptr; }
};

TEST_F(Commands, FindKeepsTheFoldersWithEveryWordAndDimsTheOthers)
{
    // Folder indexes are note numbers minus one: notes 3, 5, 9 and 7 sit in folders 2, 4, 8 and 6,
    // as the expected matches below show.
    put(3, QStringLiteral("Café list"), QString(), QStringLiteral("croissants"));
    put(5, QStringLiteral("Shopping"), QStringLiteral("milk"), QStringLiteral("bread and BUTTER"));
    // The word sits after 200 characters of body, so matching has to read the body past its first
    // part.
    put(9, QStringLiteral("Diary"), QString(), QString(200, QLatin1Char('x')) + QStringLiteral(" hidden treasure"));
    // Holds a sharp s and a ligature; under full case folding "strasse" and "STRAẞE final" both
    // meet "Straße" and "ﬁnal" here.
    put(7, QStringLiteral("Adressen"), QString(), QStringLiteral("Lange Stra\u00DFe 5, \uFB01nal"));
    const struct
    {
        const char *name;
        QString typed;
        QList<int> matches;  // folder indexes
    } cases[] = {
        {"case and accents do not matter", QStringLiteral("CAFE"), {2}},
        {"every word, in any field", QStringLiteral("milk butter"), {4}},
        {"a word only in the body", QStringLiteral("treasure"), {8}},
        {"\u00DF is found as ss", QStringLiteral("strasse"), {6}},
        {"capital \u1E9E and a ligature", QStringLiteral("STRA\u1E9EE final"), {6}},
        {"one word missing", QStringLiteral("milk treasure"), {}},
        {"no match", QStringLiteral("zebra"), {}},
    };
    // Ctrl+F on the wall opens the find line.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(findLine()->isVisible());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        findLine()->setText(c.typed);
        // Each setText reruns the search. For example, "milk butter" gives {4}: milk is in note
        // 5's short text and BUTTER in its body.
        EXPECT_EQ(asVector(m_window->findBar()->matches()), asVector(c.matches));
        // Folder 20 was never given a note here, so it is expected to be dimmed in every case.
        for (int i : {2, 4, 6, 8, 20})
            EXPECT_EQ(dimmed(i), !c.matches.contains(i)) << "folder " << i;
        // The count label ends with the number of matches, for example "1" for "treasure" and "0"
        // for "zebra".
        EXPECT_TRUE(m_window->findChild<QLabel *>(QStringLiteral("FindCount"))->text().endsWith(QString::number(c.matches.size())));
    }
    // An empty search shows every folder; Esc closes the line and brings every folder back.
    findLine()->clear();
    // Clearing the line is expected to take the dimming off folder 20, which every search above
    // dimmed.
    EXPECT_FALSE(dimmed(20));
    findLine()->setText(QStringLiteral("zebra"));
    // Esc is sent to the line itself, which both hides it and undims every folder.
    QTest::keyClick(findLine(), Qt::Key_Escape);
    EXPECT_FALSE(findLine()->isVisible());
    EXPECT_FALSE(dimmed(20) || dimmed(2));
    // Finding never writes.
    EXPECT_EQ(stored(20).lastModified, 0);
}

TEST_F(Commands, EnterOpensTheMatchWithTheWordSelectedAndF3WalksOn)
{
    // "soup" occurs three times in this body, with the second and third placed after 3000 dots, so
    // the selection must be found far beyond the start of the text.
    put(6, QStringLiteral("Recipes"), QString(), QStringLiteral("Soup\r\n") + QString(3000, QLatin1Char('.'))
                                                      + QStringLiteral("\r\nmore soup here\r\nlast Soup"));
    // The second match is only in a title, so the expected matches are folders 5 and 6.
    put(7, QStringLiteral("Other soup"), QString(), QString());
    m_window->findBar()->open();
    findLine()->setText(QStringLiteral("soup"));
    EXPECT_EQ(asVector(m_window->findBar()->matches()), (std::vector<int>{5, 6}));
    // Down moves to the second match and Up comes back, so Enter opens note 6 rather than note 7.
    QTest::keyClick(findLine(), Qt::Key_Down);
    QTest::keyClick(findLine(), Qt::Key_Up);  // back to the first
    QTest::keyClick(findLine(), Qt::Key_Return);
    ASSERT_NE(m_window->noteWindow(), nullptr);
    NoteTextEdit *body = note().fieldEdit(1);
    EXPECT_EQ(note().noteNumber(), 6);
    // The first occurrence, at offset 0, is selected with its own case, "Soup", even though "soup"
    // was typed.
    EXPECT_EQ(body->selText(), QStringLiteral("Soup"));
    EXPECT_EQ(body->selStart(), 0);
    note().findNext();
    EXPECT_EQ(body->selText(), QStringLiteral("soup"));
    const int second = body->selStart();
    // The 3000 dots lie between the first and second occurrence, so the second starts past offset
    // 3000.
    EXPECT_GT(second, 3000);
    note().findNext();
    EXPECT_EQ(body->selText(), QStringLiteral("Soup"));
    EXPECT_GT(body->selStart(), second);
    note().findPrevious();
    EXPECT_EQ(body->selStart(), second);
    note().findNext();
    // From the last occurrence, one findNext goes to the second and the next wraps round to the
    // first at offset 0.
    note().findNext();  // round the end, back to the first
    EXPECT_EQ(body->selStart(), 0);
    // Moving the selection must not count as an edit.
    EXPECT_FALSE(note().dataHasChanged());
}

TEST_F(Commands, FindSeesAnotherUsersChange)
{
    // Opened directly, without a key press.
    m_window->findBar()->open();
    findLine()->setText(QStringLiteral("penguin"));
    EXPECT_TRUE(m_window->findBar()->matches().isEmpty());
    put(12, QStringLiteral("Zoo"), QString(), QStringLiteral("the penguin house"));
    // A different text in between makes the last setText a real change, so the search runs again
    // after note 12 was written.
    findLine()->setText(QStringLiteral("penguins"));
    findLine()->setText(QStringLiteral("penguin"));
    // Note 12 sits in folder 11.
    EXPECT_EQ(asVector(m_window->findBar()->matches()), std::vector<int>{11});
}

TEST(NoteExportNames, TitlesBecomeFileNames)
{
    // Names are the number padded to two digits, a space and the title. Slashes, backslashes and
    // inner tabs or line breaks become underscores, outer blanks are trimmed, and an empty title
    // leaves only the number, as the cases show.
    const struct
    {
        int number;
        const char *title;
        const char *file;
    } cases[] = {
        {3, "Groceries", "03 Groceries.txt"},
        {12, "a/b\\c", "12 a_b_c.txt"},
        {7, "..", "07 ...txt"},
        {8, "", "08.txt"},
        {88, "  Tabs\tand\nbreaks ", "88 Tabs_and_breaks.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("title \"") + c.title + "\"");
        Note n;
        n.number = c.number;
        n.title = QString::fromUtf8(c.title);
        EXPECT_EQ(NoteExport::fileName(n), QString::fromUtf8(c.file));
    }
}

TEST_F(Commands, ExportWritesOneTextFileANoteAndAsksOnceAboutExistingFiles)
{
    // Each file holds the short text as its first line and then the body, with CRLF turned into LF
    // and a final LF: "first line\na\nb\n".
    put(1, QStringLiteral("Same"), QStringLiteral("first line"), QStringLiteral("a\r\nb"));
    // Two notes with the same title stay apart through their number prefixes.
    put(2, QStringLiteral("Same"), QString(), QStringLiteral("Grüße"));
    put(3, QString(), QStringLiteral("only a short text"), QString());
    QTemporaryDir out;
    m_messages.clear();
    EXPECT_EQ(m_window->exportAllNotes(out.path()), 3);
    const QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("01 Same.txt"), QStringLiteral("02 Same.txt"), QStringLiteral("03.txt")}));
    EXPECT_EQ(TestEnvironment::readFile(out.filePath(QStringLiteral("01 Same.txt"))), QByteArray("first line\na\nb\n"));
    // With an empty short text the file starts with an empty line.
    EXPECT_EQ(TestEnvironment::readFile(out.filePath(QStringLiteral("02 Same.txt"))), QString::fromUtf8("\nGrüße\n").toUtf8());
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_TRUE(m_messages.last().contains(QStringLiteral("3 files were written to")));

    // Again into the same folder: one question; keep both numbers the new ones.
    m_choice = 1;
    // m_choice 1 answers the question by keeping both, so each new file gets " (2)" in its name.
    m_messages.clear();
    EXPECT_EQ(m_window->exportAllNotes(out.path()), 3);
    // Only one question for all three existing files, plus the summary.
    EXPECT_EQ(m_messages.size(), 2);  // the question and the summary
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("01 Same (2).txt"))));
    // Replace writes over them; cancel writes nothing.
    m_choice = 0;
    EXPECT_EQ(m_window->exportAllNotes(out.path()), 3);
    // Replacing adds no files: the 3 first files plus their 3 " (2)" copies make 6.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 6);
    m_choice = 2;
    // m_choice 2 cancels, so nothing is written and the count is 0.
    EXPECT_EQ(m_window->exportAllNotes(out.path()), 0);
    // One file is one file.
    QTemporaryDir one;
    // With notes 1 and 2 emptied, only note 3's short text is left to export, so the summary uses
    // the singular form.
    put(1, QStringLiteral("Same"), QString(), QString());
    put(2, QStringLiteral("Same"), QString(), QString());
    m_messages.clear();
    EXPECT_EQ(m_window->exportAllNotes(one.path()), 1);
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_TRUE(m_messages.last().startsWith(QStringLiteral("1 file was written to"))) << m_messages.last().toStdString();
}

QStringList backupFiles(const QString &folder)
{
    // Sorting by name orders the backups by their time stamp, which is part of the name.
    return QDir(folder).entryList({QStringLiteral("quillbox-*.MDB")}, QDir::Files, QDir::Name);
}

TEST_F(Commands, BackupsAreRotatedCountingOnlySoundOnes)
{
    Backups &backups = m_window->noteBackups();
    // With keep at 3, four backups in a row must drop the oldest sound one.
    backups.keep = 3;
    const QString folder = backups.folder();
    // A damaged file with a backup's name is never counted as one, nor removed.
    QDir().mkpath(folder);
    // This file has a backup's name but is no notes file; it is expected to stay and not to take
    // one of the three places.
    TestEnvironment::writeFile(folder + QStringLiteral("/quillbox-2001-01-01-000000.MDB"), "not a notes file");
    for (int second = 1; second <= 4; ++second) {
        // A fixed clock gives each backup its own second, and so its own name.
        m_window->services().clock().fix(QDateTime(QDate(2027, 2, 3), QTime(10, 0, second)));
        QString made;
        ASSERT_TRUE(backups.backUpNow({}, nullptr, &made)) << second;
        // 0600 is read and write for the owner only.
        EXPECT_EQ(FileSystem::permissions(made), 0600);
    }
    // The backup made at second 1 was removed; the damaged file and those made at seconds 2 to 4
    // are left, so list() counts 3.
    EXPECT_EQ(backupFiles(folder), (QStringList{QStringLiteral("quillbox-2001-01-01-000000.MDB"),
                                                QStringLiteral("quillbox-2027-02-03-100002.MDB"),
                                                QStringLiteral("quillbox-2027-02-03-100003.MDB"),
                                                QStringLiteral("quillbox-2027-02-03-100004.MDB")}));
    EXPECT_EQ(backups.list().size(), 3);
    m_window->services().clock().fix(QDateTime());
}

TEST_F(Commands, FirstWriteOfTheDayMakesABackupUnlessTurnedOff)
{
    Backups &backups = m_window->noteBackups();
    m_window->services().clock().fix(QDateTime(QDate(2027, 4, 5), QTime(9, 0)));
    // Nothing was backed up yet on this day, so a backup is due.
    EXPECT_TRUE(backups.due(m_window->services().clock().now()));
    m_window->folderClick(0);
    note().fieldEdit(1)->setText(QStringLiteral("first edit of the day"));
    // Closing writes the edit, and that first write of the day makes the backup.
    note().close();
    EXPECT_EQ(backupFiles(backups.folder()).size(), 1);
    EXPECT_FALSE(backups.due(m_window->services().clock().now()));
    m_window->folderClick(1);
    note().fieldEdit(1)->setText(QStringLiteral("second edit"));
    note().close();
    // The second write on the same day makes no new backup.
    EXPECT_EQ(backupFiles(backups.folder()).size(), 1);
    // The next day's first write makes the next one; with Backups=0 none is made.
    m_window->services().clock().fix(QDateTime(QDate(2027, 4, 6), QTime(9, 0)));
    EXPECT_TRUE(backups.due(m_window->services().clock().now()));
    backups.keep = 0;
    // keep 0 turns the daily backup off, even on a day when one would otherwise be due.
    EXPECT_FALSE(backups.due(m_window->services().clock().now()));
    m_window->folderClick(2);
    note().fieldEdit(1)->setText(QStringLiteral("no backup today"));
    note().close();
    EXPECT_EQ(backupFiles(backups.folder()).size(), 1);
    m_window->services().clock().fix(QDateTime());
}

TEST_F(Commands, RestoreBringsABackupBackAndKeepsTheNotesAsTheyWere)
{
    put(4, QStringLiteral("Before"), QString(), QStringLiteral("old text"));
    QString made;
    m_window->services().clock().fix(QDateTime(QDate(2027, 6, 1), QTime(8, 0)));
    ASSERT_TRUE(m_window->noteBackups().backUpNow({}, nullptr, &made));
    put(4, QStringLiteral("After"), QString(), QStringLiteral("new text"));
    // Folder 4 holds note 5, whose typed edit is written before the restore, so it is caught in
    // the backup made first.
    m_window->folderClick(4);  // a note open with an edit: written before the restore
    note().fieldEdit(1)->setText(QStringLiteral("typed before the restore"));
    m_window->services().clock().fix(QDateTime(QDate(2027, 6, 1), QTime(9, 0)));
    ASSERT_TRUE(m_window->restoreBackup(made));
    EXPECT_EQ(stored(4).body, QStringLiteral("old text"));
    EXPECT_EQ(m_window->folder(3)->caption(), QStringLiteral("Before"));
    // Note 5 had no text in the restored backup, so the typed edit is gone from the file.
    EXPECT_EQ(stored(5).body, QString());
    // The notes as they were, the typed edit included, are in the backup made first.
    const QList<Backups::Entry> all = m_window->noteBackups().list();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.first().made, QDateTime(QDate(2027, 6, 1), QTime(9, 0)));
    // Newest first: the backup made by the restore holds two notes with text, note 4 ("After") and
    // note 5 (the typed edit).
    EXPECT_EQ(all.first().notesWithText, 2);
    m_window->services().clock().fix(QDateTime());
}

TEST_F(Commands, RestoreIsRefusedWhileAnotherUserHasTheFile)
{
    QString made;
    ASSERT_TRUE(m_window->noteBackups().backUpNow({}, nullptr, &made));
    put(9, QStringLiteral("Kept"), QString(), QStringLiteral("must stay"));
    // A short lock timeout lets the held lock refuse the restore quickly.
    m_engine.setLockTimeout(100);
    {
        // Holds the database lock in another holder until the end of this block.
        HeldLock other(m_database, false);
        ASSERT_TRUE(other.isLocked());
        m_messages.clear();
        EXPECT_FALSE(m_window->restoreBackup(made));
        EXPECT_FALSE(m_messages.isEmpty());
    }
    // The refused restore left the note written after the backup.
    EXPECT_EQ(stored(9).body, QStringLiteral("must stay"));
    // A note open in another user's window refuses it too.
    NotesFileUsers bobsMarks;
    NotesSettings bobs;
    bobs.userName = QStringLiteral("bob");
    bobs.users = &bobsMarks;
    NotesDatabase bob(m_window->notesHost(), m_engine, bobs);
    bob.useOpened(m_window->notes().opened());
    // Bob's marks are started on the same notes file, so marking note 30 in use shows him as a
    // user of it.
    bobsMarks.start(m_window->notes().fileName(), bob.userName());
    // The result of markInUse is dropped on purpose.
    static_cast<void>(bob.markInUse(30, true));
    m_messages.clear();
    EXPECT_FALSE(m_window->restoreBackup(made));
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_TRUE(m_messages.last().contains(QStringLiteral("bob has the notes file open"))) << m_messages.last().toStdString();
    EXPECT_EQ(stored(9).body, QStringLiteral("must stay"));
}

TEST_F(Commands, RestoringTheOldestOfTheKeptBackupsKeepsIt)
{
    Backups &backups = m_window->noteBackups();
    // Starts from the default keep count, so the loop below fills every place.
    ASSERT_EQ(backups.keep, Backups::kDefaultKeep);
    QStringList made;
    for (int n = 0; n < Backups::kDefaultKeep; ++n) {
        put(1, QStringLiteral("version %1").arg(n), QString(), QString());
        m_window->services().clock().fix(QDateTime(QDate(2027, 8, 1), QTime(10, n)));
        QString path;
        ASSERT_TRUE(backups.backUpNow({}, nullptr, &path)) << n;
        made << path;
    }
    put(1, QStringLiteral("latest"), QString(), QString());
    m_window->services().clock().fix(QDateTime(QDate(2027, 8, 1), QTime(11, 0)));
    m_messages.clear();
    // Restoring makes one more backup first, which with all places full would push out the oldest,
    // the very one being restored.
    ASSERT_TRUE(m_window->restoreBackup(made.first()))
        << (m_messages.isEmpty() ? std::string() : m_messages.last().toStdString());
    EXPECT_EQ(stored(1).title, QStringLiteral("version 0"));
    // The backup brought back and the one made before it are both there, and sound.
    const QList<Backups::Entry> listed = backups.list();
    ASSERT_FALSE(listed.isEmpty());
    // Newest first: the backup made by the restore, then at the end the restored oldest, which is
    // still kept.
    EXPECT_EQ(listed.first().made, QDateTime(QDate(2027, 8, 1), QTime(11, 0)));
    EXPECT_EQ(listed.last().path, made.first());
    // Restoring it again works just the same.
    put(1, QStringLiteral("changed again"), QString(), QString());
    m_window->services().clock().fix(QDateTime(QDate(2027, 8, 1), QTime(12, 0)));
    // The second restore makes another backup at a new time and must still keep the oldest.
    ASSERT_TRUE(m_window->restoreBackup(made.first()));
    EXPECT_EQ(stored(1).title, QStringLiteral("version 0"));

    // A backup that is gone is named as gone, not as a file of some other kind.
    ASSERT_TRUE(QFile::remove(made.last()));
    m_messages.clear();
    EXPECT_FALSE(m_window->restoreBackup(made.last()));
    ASSERT_EQ(m_messages.size(), 1);
    // The message names the missing path and says it does not exist.
    EXPECT_TRUE(m_messages[0].contains(made.last() + QStringLiteral(": the file or its folder does not exist")))
        << m_messages[0].toStdString();
    m_window->services().clock().fix(QDateTime());
}

// Collects what the message handler is given; null means log lines are dropped. A plain function
// is needed for the handler, so it cannot capture a list.
QStringList *g_logged = nullptr;
void keepLogged(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (g_logged)
        g_logged->append(text);
}

TEST_F(Commands, StartsClearAKilledRestoresCopyAndNoFileOfTheUsers)
{
    // Two backups that differ; a second process restores them in turn until it is killed.
    QString first, second;
    // The second backup holds a large body, so the two backups differ and the restore of the
    // second does real copying.
    put(1, QStringLiteral("one"), QString(), QStringLiteral("first"));
    m_window->services().clock().fix(QDateTime(QDate(2027, 7, 1), QTime(8, 0)));
    ASSERT_TRUE(m_window->noteBackups().backUpNow({}, nullptr, &first));
    put(1, QStringLiteral("two"), QString(), QString(50000, QLatin1Char('z')));
    m_window->services().clock().fix(QDateTime(QDate(2027, 7, 1), QTime(8, 1)));
    ASSERT_TRUE(m_window->noteBackups().backUpNow({}, nullptr, &second));
    m_window->services().clock().fix(QDateTime());
    // The user's own files beside the notes file and among the backups, named much like what Quillbox makes.
    const QFileInfo file(m_window->notes().fileName());
    const QString backups = m_window->noteBackups().folder();
    QStringList usersFiles;
    // Files of the user's own, named much like leftovers, beside the notes file, hidden beside it,
    // and in the backups folder; none may be removed.
    for (const char *name : {".backup", ".before", ".abc123", ".ABCDEF", ".part", ".restore-1-2.part"})
        usersFiles << TestEnvironment::writeFile(m_database + QLatin1String(name), "mine");
    for (const char *name : {".restore-12.part", ".restore-1-2.part.old"})
        usersFiles << TestEnvironment::writeFile(file.dir().filePath(QLatin1Char('.') + file.fileName() + QLatin1String(name)), "mine");
    for (const char *name : {"/.quillbox-notes.part", "/.quillbox-2027-07-01-080000.MDB-12.part.old", "/quillbox-draft.MDB"})
        usersFiles << TestEnvironment::writeFile(backups + QLatin1String(name), "mine");

    // The second restore is killed where its replacement is whole beside the file but has not taken its place.
    QProcess restorer;
    // The restorer brings back first, then second, and prints "held" once the second's replacement
    // is whole beside the file.
    restorer.start(QStringLiteral(NOTES_WRITER), {m_database, QStringLiteral("restore"), first, second});
    ASSERT_TRUE(restorer.waitForReadyRead(30000)) << "the restoring process never reached the replacement";
    ASSERT_EQ(restorer.readAllStandardOutput().trimmed(), QByteArray("held"));
    ::kill(static_cast<pid_t>(restorer.processId()), SIGKILL);
    ASSERT_TRUE(restorer.waitForFinished(10000));
    // The file is the first backup, whole; the second waits beside it, half done, under a name of its own.
    EXPECT_EQ(TestEnvironment::integrityOf(m_database), QStringLiteral("ok"));
    EXPECT_EQ(stored(1).title, QStringLiteral("one"));
    // Hidden, with two numbers in the name; this is what clearRestoreLeftovers is expected to
    // remove.
    const QStringList pattern{QLatin1Char('.') + file.fileName() + QStringLiteral(".restore-*-*.part")};
    const QStringList left = file.dir().entryList(pattern, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);

    // Each start clears what killed backups and restores left; the first clears the copy, none a file of the user's.
    QStringList logged;
    g_logged = &logged;
    // qInstallMessageHandler returns the handler it replaces, which is put back after the loop.
    const QtMessageHandler before = qInstallMessageHandler(keepLogged);
    int removed = 0;
    // A hundred starts with fresh Backups objects show that only the first finds anything to
    // remove and that later ones take no user file.
    for (int start = 0; start < 100; ++start) {
        Backups startsBackups(m_window->notes());
        startsBackups.setNotesFile(m_window->notes().fileName(), m_window->dataFolder());
        removed += startsBackups.clearLeftovers();
        removed += m_window->notes().clearRestoreLeftovers();
    }
    qInstallMessageHandler(before);
    g_logged = nullptr;
    // Exactly one removal over all starts: the half-done replacement.
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(file.dir().entryList(pattern, QDir::Files | QDir::Hidden), QStringList());
    for (const QString &path : usersFiles)
        EXPECT_EQ(TestEnvironment::readFile(path), QByteArray("mine")) << path.toStdString();
    // The log names what went.
    const QStringList removals = logged.filter(QStringLiteral("Removed"));
    ASSERT_EQ(removals.size(), 1);
    // The one "Removed" line names the leftover's full path.
    EXPECT_TRUE(removals[0].contains(file.dir().filePath(left[0]))) << removals[0].toStdString();
}

TEST_F(Commands, TheNumberOfBackupsToKeepIsReadAndAnOddOneIsNamedTruly)
{
    const struct
    {
        const char *value;
        int kept;
        const char *logged;  // what the log says of it, empty for nothing
    } cases[] = {
        {"", Backups::kDefaultKeep, ""},
        {"3", 3, ""},
        {"0", 0, ""},
        {"many", Backups::kDefaultKeep, "Backups=many in the options file is no number of backups to keep; 10 are kept."},
        {"99999999999999999999", Backups::kMostKept,
         "Backups=99999999999999999999 in the options file is too large; 100000, the most Quillbox keeps, are kept."},
        {"100001", Backups::kMostKept, "is too large"},
        {"+99999999999", Backups::kMostKept, "is too large"},
        {"+", Backups::kDefaultKeep, "is no number"},
        {"-3", Backups::kDefaultKeep, "is no number"},
        {"12x", Backups::kDefaultKeep, "is no number"},
    };
    const QString options = m_window->dataFolder() + QStringLiteral("/backups-options.INI");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // The options file is written fresh for each case and read through a snapshot.
        TestEnvironment::writeFile(options, QByteArray("[Configuration]\nBackups=") + c.value + '\n');
        QStringList logged;
        g_logged = &logged;
        const QtMessageHandler before = qInstallMessageHandler(keepLogged);
        // A new BackupCommands for each case, so a keep count never carries over from the case
        // before.
        BackupCommands commands(m_window->notes(), m_window->services().clock(), m_window->notesHost(),
                                m_window.get());
        commands.loadSettings(ProfileFile::Snapshot(options), m_window->notes().fileName(), m_window->dataFolder());
        qInstallMessageHandler(before);
        g_logged = nullptr;
        EXPECT_EQ(commands.backups().keep, c.kept);
        const QStringList said = logged.filter(QStringLiteral("Backups="));
        // An empty expected text means the log must say nothing about Backups.
        if (*c.logged == 0) {
            EXPECT_EQ(said, QStringList());
        } else {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].contains(QString::fromUtf8(c.logged))) << said[0].toStdString();
        }
    }
}

// Keeps each message shown with the text it says it was made from.
class MessageRecorder : public NotesHost
{
public:
    struct Shown
    {
        QString text;
        MessageId resource;
    };
    // Every message in the order shown, with the id it was made from.
    QList<Shown> shown;

    // Gives the English texts, so shown texts can be compared with englishText.
    QString getResourceString(MessageId id) const override { return englishText(id); }
    void showMessage(const QString &text, bool, MessageId resource) override { shown.append({text, resource}); }
    // Asked for a password, it gives an empty one.
    QString passwordQuery(int) override { return {}; }
};

TEST_F(Commands, BackupMessagesNameTheTextTheyShow)
{
    const QString missing = m_window->dataFolder() + QStringLiteral("/no such backup.MDB");
    const struct
    {
        const char *name;
        std::function<void(BackupCommands &)> act;
        MessageId expected;
    } cases[] = {
        {"no backups yet", [](BackupCommands &c) { EXPECT_EQ(c.chooseBackup(), QString()); }, MessageId::NoBackupsYet},
        {"back up now", [](BackupCommands &c) { c.backUpNowAsked(); }, MessageId::BackupMade},
        {"restore from a backup that is gone", [&](BackupCommands &c) { EXPECT_FALSE(c.mayRestore(missing)); },
         MessageId::NotRestored},
        {"restore from a backup",
         [](BackupCommands &c) {
             const QList<Backups::Entry> made = c.backups().list();
             ASSERT_FALSE(made.isEmpty());
             EXPECT_TRUE(c.restore(made.first().path));
         },
         MessageId::Restored},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case, so the last message shown is this case's.
        MessageRecorder host;
        BackupCommands commands(m_window->notes(), m_window->services().clock(), host, m_window.get());
        commands.loadSettings(ProfileFile::Snapshot(), m_window->notes().fileName(), m_window->dataFolder());
        c.act(commands);
        ASSERT_FALSE(host.shown.isEmpty());
        const auto &last = host.shown.last();
        // Compared by resource number, so an id that merely shows the same words does not pass.
        EXPECT_EQ(resourceNumber(last.resource), resourceNumber(c.expected));
        // The words before the first place holder are the message's own.
        EXPECT_TRUE(last.text.startsWith(englishText(last.resource).section(QLatin1Char('%'), 0, 0)))
            << last.text.toStdString();
    }
}

TEST_F(Commands, QuitFromTheNoteWindowEndsQuillboxAndWritesTheNote)
{
    // Folder 2 holds note 3, which is read back below.
    m_window->folderClick(2);
    note().fieldEdit(1)->setText(QStringLiteral("written at quitting"));
    // Wrap Lines turned off is kept for the next note window.
    note().toggleWrapLines();
    // Ctrl+Q is a window shortcut, so the note window must be active before the key is sent.
    note().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&note()));
    QTest::keyClick(note().fieldEdit(1)->activeEdit(), Qt::Key_Q, Qt::ControlModifier);
    // Lets the quit, the note's write and the closing of the wall run before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(m_window->isVisible());
    // Quitting from the note window wrote the typed text first.
    EXPECT_EQ(stored(3).body, QStringLiteral("written at quitting"));
    EXPECT_EQ(readProfileString(QStringLiteral("Configuration"), QStringLiteral("WrapLines"), QString(),
                                m_window->services().settings().file(), false),
              QStringLiteral("0"));
}

TEST_F(Commands, CtrlQOnTheWallEndsQuillbox)
{
    m_window->activateWindow();
    // The key press needs the wall to be the active window for its shortcut to fire.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(m_window->isVisible());
}

}
