/*
 * Tests the notes file as a file on disk. This covers read-only permissions, password prompts on
 * opening and reading, locks held by other holders, files that are damaged or belong to another
 * program, and a writer killed in the middle of a write. Each test builds a NotesDatabase with a
 * TestNotesHost, which records shown messages, message resources and password asks, and checks
 * those records together with the file's bytes, permissions and lock file. Some tests write damage
 * straight through SQLite or spawn NOTES_WRITER as a separate process. A last test reads and
 * writes the restore record through NotesFileUsers.
 */
#include "notesdb/NotesFileUsers.h"
#include "tests/notesdb/NotesFixture.h"
#include "tests/support/OutcomeNames.h"

#include <QFile>

// The notes file as a file: permissions, passwords, locks, damage, and a writer killed mid-write.
namespace {

TEST_F(Notes, ReadOnlyNotesFileOpensReadOnlyAndKeepsItsPermissions)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    ::chmod(m_path.toUtf8().constData(), 0444);
    const QByteArray before = TestEnvironment::readFile(m_path);
    TestNotesHost later{&m_messages};
    NotesDatabase opening(later, m_engine, notesFor(QStringLiteral("alice")));
    ASSERT_TRUE(opening.openDatabaseFile(m_path));
    EXPECT_TRUE(opening.isReadOnly());
    EXPECT_EQ(opening.readFolders().size(), 88);
    const NoteRead read = opening.readNote(3);
    ASSERT_TRUE(read.ok);
    // A read-only open sets no in-use mark.
    EXPECT_FALSE(opening.markInUse(3, true).isSet());
    Note mine = read.note;
    mine.body = QStringLiteral("not to be written");
    // The write fails with EACCES, while the file's bytes, its 0444 permissions and the empty
    // message list all stay unchanged.
    const NoteWrite w = opening.writeNote(mine, read.note);
    EXPECT_EQ(w.status, NoteWrite::Failed);
    EXPECT_EQ(w.error.systemError, EACCES);
    EXPECT_EQ(FileSystem::permissions(m_path), 0444);
    EXPECT_EQ(TestEnvironment::readFile(m_path), before);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(Notes, OtherPasswordIsAskedForUntilItFitsOrTheUserCancels)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    {
        auto db = openWithPassword(true);
        // Changes the file's password from the built-in one to "other", so the built-in password
        // no longer opens it.
        ASSERT_TRUE(db->newPassword(builtInDatabasePassword(), QStringLiteral("other")));
    }
    {
        TestNotesHost asked{&m_messages};
        // Three wrong answers come before the fitting one; all four are asked for, because opening
        // sets no limit.
        asked.typedPasswords = {QStringLiteral("wrong"), QStringLiteral("also wrong"), QStringLiteral("still"),
                                QStringLiteral("other")};
        NotesDatabase db(asked, m_engine);
        EXPECT_TRUE(db.openDatabaseFile(m_path));
        EXPECT_EQ(asked.userAsks, 4);  // no limit at start-up
        EXPECT_EQ(db.opened().connect, QStringLiteral(";PWD=other;"));
        EXPECT_EQ(db.readFolders().size(), 88);
    }
    m_messages.clear();
    TestNotesHost cancelled{&m_messages};
    // One wrong answer is given and then the list runs out, which counts as a cancel. The second
    // ask shows that a wrong answer is asked again.
    cancelled.typedPasswords = {QStringLiteral("wrong")};
    NotesDatabase db(cancelled, m_engine);
    EXPECT_FALSE(db.openDatabaseFile(m_path));
    EXPECT_EQ(cancelled.userAsks, 2);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].text, m_path + QStringLiteral("\r\nis already in use!"));
    EXPECT_EQ(m_messages[0].style, 16);
    // A cancelled open leaves no file name behind.
    EXPECT_TRUE(db.fileName().isEmpty());
}

TEST_F(Notes, ReadingFoldersAsksAtMostThreeTimesAndTriesEveryAnswer)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    {
        auto db = openWithPassword(true);
        ASSERT_TRUE(db->newPassword(builtInDatabasePassword(), QStringLiteral("other")));
    }
    for (const bool thirdFits : {false, true}) {
        TestNotesHost asked{&m_messages};
        asked.typedPasswords = {QStringLiteral("a"), QStringLiteral("b"),
                                thirdFits ? QStringLiteral("other") : QStringLiteral("c"), QStringLiteral("other")};
        NotesDatabase db(asked, m_engine);
        // The connection is handed over with an empty connect string, so readFolders has to find
        // the password itself.
        db.useOpened({m_path, QString()});
        // readFolders asks exactly three times and tries every answer: when the third fits it
        // reads 88 folders, and when it does not, it stops without trying the fourth.
        EXPECT_EQ(db.readFolders().size(), thirdFits ? 88 : 0);
        EXPECT_EQ(asked.userAsks, 3);
    }
}

TEST_F(Notes, FileHeldByAnotherProcessIsReportedAsInUse)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    // Another holder takes the file's lock first.
    HeldLock other(m_path, true);
    ASSERT_TRUE(other.isLocked());
    m_messages.clear();
    TestNotesHost later{&m_messages};
    NotesDatabase db(later, m_engine);
    EXPECT_FALSE(db.openDatabaseFile(m_path));
    ASSERT_EQ(m_messages.size(), 1);
    // This message has a space where the cancelled-password message has CRLF, and it uses a
    // different style.
    EXPECT_EQ(m_messages[0].text, m_path + QStringLiteral(" is already in use!"));
    EXPECT_EQ(m_messages[0].style, 64);
}

TEST_F(Notes, DatabaseOfAnotherProgramIsReportedAsUnreadable)
{
    {
        // Builds a valid database that has only a Customers table and no notes table.
        auto db = m_engine.session().createDatabase(m_path, QString::fromLatin1(Db::kGeneralSortOrder));
        TableDef t;
        t.name = QStringLiteral("Customers");
        t.appendField(TableDef::createField(QStringLiteral("Name"), Db::Text, 50));
        ASSERT_TRUE(db->appendTableDef(t));
    }
    EXPECT_FALSE(m_notes.openDatabaseFile(m_path));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].text,
              m_path + QStringLiteral("\r\nis not a notes file: its notes table or some of its fields are missing."));
    EXPECT_EQ(m_messages[0].style, 16);
    // A rejected file leaves no file name behind.
    EXPECT_TRUE(m_notes.fileName().isEmpty());
}

TEST_F(Notes, FailureWithoutWordsOfItsOwnShowsTheEngineNumber)
{
    // The notes file went away after it was opened: reading the folders says
    // what the engine found, and the number users quote for it.
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    m_messages.clear();
    ASSERT_TRUE(QFile::remove(m_path));
    EXPECT_TRUE(m_notes.readFolders().isEmpty());
    ASSERT_EQ(m_messages.size(), 1);
    // The message is the path, CRLF, "Error: " with the engine's own text, and then the engine's
    // number.
    EXPECT_EQ(m_messages[0].text, m_path + QStringLiteral("\r\nError: The file '") + m_path
                                      + QStringLiteral("' does not exist. 3024"));
    EXPECT_EQ(m_messages[0].style, 16);
}

TEST_F(Notes, TableNamesMatchIgnoringCaseAndOnlyTheLockFileGetsWritable)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    EXPECT_EQ(m_notes.readFolders().size(), 88);
    // Opening leaves the lock file quillbox.LDB next to the notes file.
    const QString lockFile = m_dir.filePath(QStringLiteral("quillbox.LDB"));
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    ::chmod(m_path.toUtf8().constData(), 0444);
    ::chmod(lockFile.toUtf8().constData(), 0444);
    TestNotesHost later{&m_messages};
    NotesDatabase db(later, m_engine);
    // checkDatabase matches NOTES1 against Notes1 without regard to case.
    EXPECT_TRUE(db.checkDatabase(m_path, QStringLiteral("NOTES1")));
    // With both files at 0444, the open still succeeds read-only; the notes file keeps its mode
    // while the lock file is made owner-writable again.
    EXPECT_TRUE(db.openDatabaseFile(m_path));
    // The notes file's permissions are its owner's; the lock file is ours.
    EXPECT_EQ(FileSystem::permissions(m_path), 0444);
    EXPECT_TRUE(db.isReadOnly());
    EXPECT_TRUE(QFileInfo(lockFile).permissions() & QFileDevice::WriteOwner);
}

TEST_F(Notes, CreationRefusesAWriteProtectedFolder)
{
    const QString locked = m_dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ::chmod(m_dir.path().toUtf8().constData(), 0755);
    ::chmod(locked.toUtf8().constData(), 0555);
    // Running as root, the check runs as "nobody" so the folder really refuses.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    // Creating a file inside the write-protected folder shows one message, leaves no file and
    // keeps no connection.
    m_notes.createDatabase(locked + QStringLiteral("/quillbox.MDB"));
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].text, locked + QStringLiteral(" is write-protected!"));
    EXPECT_EQ(m_messages[0].style, 64);
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/quillbox.MDB")));
    EXPECT_FALSE(m_notes.isBusy());
}

TEST_F(Notes, WriteWaitsForAShortReadAndFailsReliablyAfterALongOne)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    const Note base = m_notes.readNote(2).note;
    Note mine = base;
    mine.title = QStringLiteral("two");
    {
        // A short reader that lets go by itself while the write waits.
        HeldLock reader(m_path, false, 200);
        ASSERT_TRUE(reader.isLocked());
        EXPECT_EQ(m_notes.writeNote(mine, base).status, NoteWrite::Written);
    }
    // A reader with no time limit keeps the lock until the end of the test.
    HeldLock longReader(m_path, false);
    ASSERT_TRUE(longReader.isLocked());
    // The write gives up with FileLocked and leaves no connection open.
    const NoteWrite failed = m_notes.writeNote(mine, base);
    EXPECT_EQ(failed.status, NoteWrite::Failed);
    EXPECT_EQ(failed.error.outcome, DbOutcome::FileLocked);
    EXPECT_FALSE(m_notes.isBusy());
}

TEST_F(Notes, WriterKilledMidWriteLeavesEveryNoteWholeAndTheFileSound)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    QProcess writer;
    writer.start(QStringLiteral(NOTES_WRITER), {m_path});
    ASSERT_TRUE(writer.waitForStarted());
    // It writes every note once, then is killed inside its write of note 44 of
    // the second round: the change made, not yet committed.
    QByteArray said;
    // Collects the writer's output until "held" appears, or until 30 seconds pass with nothing
    // new.
    while (!said.contains("held") && writer.waitForReadyRead(30000))
        said += writer.readAllStandardOutput();
    ASSERT_TRUE(said.contains("held")) << "the writer never reached the write it stops in";
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished(10000));

    // The engine-level integrity check must report "ok" after the kill.
    EXPECT_EQ(TestEnvironment::integrityOf(m_path), QStringLiteral("ok"));

    auto db = openWithPassword();
    ASSERT_NE(db, nullptr);
    auto rs = db->openCursor(QStringLiteral("Notes1"));
    ASSERT_EQ(rs->recordCount(), 88);
    // Every note must be whole: its title, short text and body all carry the same round number.
    for (; !rs->endOfFile();) {
        const QString title = rs->value(QStringLiteral("Title")).toString();
        ASSERT_TRUE(title.startsWith(QStringLiteral("title "))) << title.toStdString();
        const QString generation = title.mid(6);
        // Notes before the held one carry the second round; the held one and those after it, the first.
        const int number = rs->value(QStringLiteral("Number")).toInt();
        // Notes below 44 carry the second round, while note 44 and those after it still carry the
        // first.
        EXPECT_EQ(generation, number < 44 ? QStringLiteral("2") : QStringLiteral("1")) << number;
        EXPECT_EQ(rs->value(QStringLiteral("Note")).toString(), QStringLiteral("short ") + generation);
        EXPECT_TRUE(rs->value(QStringLiteral("Memo")).toString().startsWith(QStringLiteral("body ") + generation + QLatin1Char(' ')));
        ASSERT_TRUE(rs->moveNext());
    }
}

}

namespace {
QStringList filesIn(const QString &folder)
{
    // Lists plain files, hidden ones included, sorted by name, so leftovers such as a .part file
    // show up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
}

TEST_F(Notes, NotesFileExistsWholeOrNotAtAll)
{
    // A creation that fails half-way leaves nothing behind, not even its building file.
    // (a table name the engine refuses makes the creation fail after the building file was made)
    TestNotesHost broken{&m_messages};
    // The table name "bad.name" makes creation fail after the building file has already been made.
    NotesSettings badTable;
    badTable.tableName = QStringLiteral("bad.name");
    NotesDatabase failing(broken, m_engine, badTable);
    failing.createDatabase(m_path);
    // The folder is left empty, so the building file was removed as well.
    EXPECT_EQ(filesIn(m_dir.path()), QStringList());
    EXPECT_EQ(broken.shownResources.value(0), MessageId::CouldNotBeCreated);  // the table could not be created
    EXPECT_TRUE(m_messages.value(0).text.startsWith(QStringLiteral("Error: 3125\r\nbad.name ")))
        << m_messages.value(0).text.toStdString();
    EXPECT_FALSE(failing.isBusy());

    // A building file left by a start that was killed is cleared away; the new file comes whole.
    TestEnvironment::writeFile(m_path + QStringLiteral(".part"), "half a file");
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    EXPECT_EQ(m_notes.readFolders().size(), 88);
    // After opening, only the lock file and the notes file remain, both with mode 0600.
    EXPECT_EQ(filesIn(m_dir.path()), (QStringList{QStringLiteral("quillbox.LDB"), QStringLiteral("quillbox.MDB")}));
    EXPECT_EQ(FileSystem::permissions(m_path), 0600);
    EXPECT_EQ(FileSystem::permissions(m_dir.filePath(QStringLiteral("quillbox.LDB"))), 0600);
}

namespace {
// A sound notes file with enough in it to span many pages, as a template.
void makeSoundNotesFile(Engine &engine, const QString &path)
{
    TestNotesHost maker;
    // Writes notes 1 to 20 with 4000 characters each, so the file spans many pages; note 1 gets
    // 'b' and note 20 gets 'u' from 'a' + n % 26.
    NotesDatabase making(maker, engine, notesFor(QStringLiteral("alice")));
    ASSERT_TRUE(making.openDatabaseFile(path));
    for (int n = 1; n <= 20; ++n) {
        const Note base = making.readNote(n).note;
        Note filled = base;
        filled.body = QString(4000, QLatin1Char('a' + n % 26));
        ASSERT_EQ(making.writeNote(filled, base).status, NoteWrite::Written);
    }
}

// Overwrites the start of the first page of the notes table's index.
void damageNotesIndex(const QString &path)
{
    sqlite3 *raw = nullptr;
    // Asks SQLite for the root page of the first index on Notes1 and for the page size. Pages are
    // numbered from 1, so that page starts at (page - 1) * size, where 16 bytes of 0xff overwrite
    // its start.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master"
                       " WHERE type='index' AND tbl_name='Notes1' LIMIT 1",
                       -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(q, 0), size = sqlite3_column_int64(q, 1);
    sqlite3_finalize(q);
    sqlite3_close(raw);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek((page - 1) * size);
    f.write(QByteArray(16, '\xff'));
}
}

TEST_F(Notes, DamagedAndOddFilesSayWhatIsWrongAndStayAsTheyWere)
{
    const QString sound = m_dir.filePath(QStringLiteral("sound.MDB"));
    makeSoundNotesFile(m_engine, sound);
    const QString other = m_dir.filePath(QStringLiteral("other.MDB"));
    // Returns a closure that turns other into an SQLite file holding only what the given SQL
    // makes.
    auto sqliteFile = [&](const char *sql) {
        return [&, sql] {
            sqlite3 *raw = nullptr;
            ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        };
    };
    // Copies the sound file, which already spans many pages.
    auto copyOfSound = [&] { ASSERT_TRUE(QFile::copy(sound, other)); };
    auto damagedIndex = [&] {
        copyOfSound();
        damageNotesIndex(other);
    };
    auto noNoteFields = [&] {
        auto db = m_engine.session().createDatabase(other, QString::fromLatin1(Db::kGeneralSortOrder));
        TableDef t;
        t.name = QStringLiteral("Notes1");
        t.appendField(TableDef::createField(QStringLiteral("Number"), Db::Long, 4));
        t.appendField(TableDef::createField(QStringLiteral("Title"), Db::Text, 255));
        ASSERT_TRUE(db->appendTableDef(t));
    };
    const QString notANotes = QStringLiteral("\r\nis not a notes file or is damaged!");
    const QString damaged = QStringLiteral("\r\nis damaged; Quillbox has left it as it is.");
    const QString missing = QStringLiteral("\r\nis not a notes file: its notes table or some of its fields are missing.");
    const struct
    {
        const char *name;
        std::function<void()> make;
        MessageId resource;
        QString text;
    } cases[] = {
        {"zero-length file", [&] { TestEnvironment::writeFile(other, QByteArray()); }, MessageId::NotANotesFileOrDamaged, notANotes},
        {"another program's SQLite file", sqliteFile("CREATE TABLE t(x)"), MessageId::NotANotesFileOrDamaged, notANotes},
        {"random bytes",
         [&] {
             // Fixed, repeatable bytes that form no database.
             QByteArray bytes(65536, Qt::Uninitialized);
             for (qsizetype i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
             TestEnvironment::writeFile(other, bytes);
         },
         MessageId::NotANotesFileOrDamaged, notANotes},
        {"damaged header",
         [&] { TestEnvironment::writeFile(other, QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(3000, 'z')); },
         MessageId::NotANotesFileOrDamaged, notANotes},
        {"notes table without its fields", noNoteFields, MessageId::NotesTableOrFieldsMissing, missing},
        // The cut shows as soon as the file is opened: the general message fits it.
        {"tail cut off",
         [&] {
             copyOfSound();
             // Cuts the copy to half its length, which loses its tail pages.
             ASSERT_TRUE(QFile::resize(other, QFileInfo(other).size() / 2));
         },
         MessageId::NotANotesFileOrDamaged, notANotes},
        {"damaged index", damagedIndex, MessageId::NotesFileDamagedLeftAlone, damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(other);
        c.make();
        // Making a fixture through the engine leaves a lock file; opening must not.
        QFile::remove(FileLock::lockFileFor(other));
        // The bytes are kept so the test can show that the failed open left the file as it was.
        const QByteArray before = TestEnvironment::readFile(other);
        m_messages.clear();
        TestNotesHost later{&m_messages};
        NotesDatabase db(later, m_engine);
        // Seeded with one entry, so a call that filled the list would change its size.
        QList<NoteFolder> folders{NoteFolder{}};
        EXPECT_FALSE(db.openDatabaseFile(other, &folders));
        // Nothing is read from a file that failed its check.
        EXPECT_EQ(folders.size(), 1);
        // Exactly one resource is shown per case, and it is the one matching the kind of damage.
        EXPECT_EQ(later.shownResources, QList<MessageId>{c.resource});
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_EQ(m_messages[0].text, other + c.text);
        // No password is asked for a file that fails its check.
        EXPECT_EQ(later.userAsks, 0);
        EXPECT_EQ(TestEnvironment::readFile(other), before);
        // The open that failed must not leave a lock file.
        EXPECT_FALSE(QFileInfo::exists(FileLock::lockFileFor(other)));
    }
}

TEST_F(Notes, FileTheUserMayNotReadIsReportedAsSuch)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    ::chmod(m_dir.path().toUtf8().constData(), 0755);
    ::chmod(m_path.toUtf8().constData(), 0600);
    // Running as root, the open runs as "nobody" so the permission really refuses.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    TestNotesHost later{&m_messages};
    NotesDatabase db(later, m_engine);
    const bool opened = db.openDatabaseFile(m_path);
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_FALSE(opened);
    // A file the user cannot read is reported as NoPermissionToOpen.
    EXPECT_EQ(later.shownResources, QList<MessageId>{MessageId::NoPermissionToOpen});
}

TEST_F(Notes, LockFileFollowsTheEngineRule)
{
    // The names cover a lower-case extension, a name with a double extension and a name with none;
    // lockFileFor gives the lock file's name in each case.
    for (const char *name : {"x.mdb", "a.MDB.bak", "plain"}) {
        const QString file = m_dir.filePath(QString::fromLatin1(name));
        TestNotesHost first{&m_messages};
        NotesDatabase creating(first, m_engine);
        ASSERT_TRUE(creating.openDatabaseFile(file)) << name;
        EXPECT_EQ(creating.readFolders().size(), 88) << name;
        const QString lockFile = FileLock::lockFileFor(file);
        ASSERT_TRUE(QFileInfo::exists(lockFile)) << name;
        ::chmod(lockFile.toUtf8().constData(), 0444);
        TestNotesHost later{&m_messages};
        NotesDatabase opening(later, m_engine);
        EXPECT_TRUE(opening.openDatabaseFile(file)) << name;
        EXPECT_TRUE(QFileInfo(lockFile).permissions() & QFileDevice::WriteOwner) << name;
    }
    // The lock file of a file named by its owner takes that file's permissions.
    const QString shared = m_dir.filePath(QStringLiteral("shared.MDB"));
    // The shared copy is made 0640, and its lock file must take the same 0640.
    ASSERT_TRUE(QFile::copy(m_dir.filePath(QStringLiteral("x.mdb")), shared));
    ::chmod(shared.toUtf8().constData(), 0640);
    TestNotesHost later{&m_messages};
    NotesDatabase opening(later, m_engine);
    EXPECT_TRUE(opening.openDatabaseFile(shared));
    EXPECT_EQ(FileSystem::permissions(shared), 0640);
    EXPECT_EQ(FileSystem::permissions(FileLock::lockFileFor(shared)), 0640);
}

TEST_F(Notes, ConfiguredPasswordsWithSeparatorsOpenWithoutAPrompt)
{
    const QString ini = m_dir.filePath(QStringLiteral("options.INI"));
    // The values hold semicolons, an equals sign, quotes at both ends, non-ASCII letters and a
    // lone semicolon.
    for (const char *value : {"a;b", "x=y;z", "\" both ends \"", "Grüße'\"", ";"}) {
        // The notes file is removed so each value creates a fresh file with that password.
        QFile::remove(m_path);
        TestEnvironment::writeFile(ini, QByteArray("[Options]\r\nDatabasePassword=") + value + "\r\n");
        // Read as the program reads it at start.
        const QString configured =
            readProfileString(QStringLiteral("Options"), QStringLiteral("DatabasePassword"), QString(), ini, false);
        NotesSettings withPassword;
        withPassword.configuredPassword = configured;
        TestNotesHost first{&m_messages};
        NotesDatabase creating(first, m_engine, withPassword);
        EXPECT_TRUE(creating.openDatabaseFile(m_path)) << value;
        EXPECT_EQ(creating.readFolders().size(), 88) << value;
        TestNotesHost later{&m_messages};
        NotesDatabase opening(later, m_engine, withPassword);
        EXPECT_TRUE(opening.openDatabaseFile(m_path)) << value;
        EXPECT_EQ(opening.readFolders().size(), 88) << value;
        // The configured password opens the file without any prompt.
        EXPECT_EQ(later.userAsks, 0) << value;
        // The same password typed into the dialog opens it too.
        const QString typed = configured;
        TestNotesHost asked{&m_messages};
        // The same text typed once into the prompt opens the file on the first ask.
        asked.typedPasswords = {typed};
        NotesDatabase prompted(asked, m_engine);
        EXPECT_TRUE(prompted.openDatabaseFile(m_path)) << value;
        EXPECT_EQ(asked.userAsks, 1) << value;
    }
}

namespace {

// The last restore, beside the notes file: who and when in the two lines older
// programs read, then the backup restored and the one made before it; and,
// per user, which restore they were told of.
TEST_F(Notes, TheRestoreRecordNamesItsBackupsAndOlderRecordsStillRead)
{
    const QDateTime when(QDate(2027, 3, 4), QTime(10, 0), Qt::UTC);
    NotesFileUsers bob;
    bob.start(m_path, QStringLiteral("bob"));
    // bob refreshes his own mark before he writes the restore record.
    ASSERT_TRUE(bob.refresh(when));
    // recordRestore takes who, when, the backup restored from, and the backup kept from before the
    // restore.
    bob.recordRestore(QStringLiteral("bob"), when, QStringLiteral("/b/quillbox-2027-03-01-080000.MDB"),
                      QStringLiteral("/b/quillbox-2027-03-04-100000.MDB"));
    const QString record = NotesFileUsers::folderFor(m_path) + QStringLiteral("/restored");
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first two lines are the user name and the ISO time.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("bob"));
    EXPECT_EQ(QDateTime::fromString(lines.at(1), Qt::ISODate), when);
    NotesFileUsers alice;
    alice.start(m_path, QStringLiteral("alice"));
    // alice, starting on the same path, reads bob's record with both backups.
    NotesFileUsers::Restore last = alice.lastRestore();
    EXPECT_EQ(last.by, QStringLiteral("bob"));
    EXPECT_EQ(last.when, when);
    EXPECT_EQ(last.from, QStringLiteral("/b/quillbox-2027-03-01-080000.MDB"));
    EXPECT_EQ(last.kept, QStringLiteral("/b/quillbox-2027-03-04-100000.MDB"));
    // Told to alice, not yet to bob.
    EXPECT_FALSE(alice.restoreTold().isValid());
    alice.setRestoreTold(when);
    EXPECT_EQ(alice.restoreTold(), when);
    // Setting restoreTold for alice leaves bob's unset, so the told state is kept per user.
    EXPECT_FALSE(bob.restoreTold().isValid());
    // As an older program wrote it: who and when, no backups.
    TestEnvironment::writeFile(record, "carol\n2027-03-05T09:00:00Z\n");
    last = alice.lastRestore();
    EXPECT_EQ(last.by, QStringLiteral("carol"));
    // A two-line record still counts as set, with both backup paths empty.
    EXPECT_TRUE(last.isSet());
    EXPECT_TRUE(last.from.isEmpty());
    EXPECT_TRUE(last.kept.isEmpty());
}

}
