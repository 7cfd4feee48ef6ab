#include "engine/Engine.h"
#include "notesdb/NotesDatabase.h"
#include "tests/notesdb/TestNotesHost.h"
#include "tests/support/ThrowAwayServer.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

// Notes on a throw-away server's fresh database, beside a notes file made the usual way.
class ServerNotes : public OnFreshServerDatabase<>
{
protected:
    QList<Message> m_messages;
    TestNotesHost m_host{&m_messages};
    Engine m_engine;
    NotesDatabase m_notes{m_host, m_engine};
    QTemporaryDir m_dir;

    void SetUp() override
    {
        OnFreshServerDatabase::SetUp();
        m_notes.userName = QStringLiteral("alice");
    }

    // Another user's edit, made by a program of its own on the same server.
    QString editElsewhere(int number, const QString &user, const QString &field, const QString &text)
    {
        QProcess writer;
        writer.start(QStringLiteral(NOTES_WRITER), {m_target, QStringLiteral("edit"), QString::number(number), user,
                                                    field, text});
        if (!writer.waitForFinished(30000)) {
            writer.kill();
            return QStringLiteral("did not end");
        }
        return QString::fromLocal8Bit(writer.readAllStandardOutput()).trimmed();
    }
};

// The same notes, field for field, whether a file or a server keeps them.
TEST_F(ServerNotes, AnEmptyDatabaseGetsTheNotesANewFileGets)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target)) << (m_messages.isEmpty() ? "" : m_messages[0].text.toStdString());
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_FALSE(m_notes.readOnly);
    const QList<Note> onServer = m_notes.readAllNotes();

    TestNotesHost fileHost;
    Engine fileEngine;
    NotesDatabase file(fileHost, fileEngine);
    Clock fileClock;
    file.clock = &fileClock;
    ASSERT_TRUE(file.openDatabaseFile(m_dir.filePath(QStringLiteral("quillbox.MDB"))));
    const QList<Note> inFile = file.readAllNotes();

    ASSERT_EQ(onServer.size(), 88);
    ASSERT_EQ(inFile.size(), 88);
    for (int i = 0; i < 88; ++i) {
        SCOPED_TRACE(inFile[i].title.toStdString());
        EXPECT_EQ(onServer[i].number, inFile[i].number);
        EXPECT_TRUE(onServer[i].sameContent(inFile[i]));
    }
    const QList<NoteFolder> folders = m_notes.readFolders();
    ASSERT_EQ(folders.size(), 88);
    EXPECT_EQ(folders[6].backColor, file.readFolders()[6].backColor);

    // Opened again, the notes are found, not made a second time.
    NotesDatabase again(m_host, m_engine);
    ASSERT_TRUE(again.openDatabaseFile(m_target));
    EXPECT_EQ(again.readAllNotes().size(), 88);
}

// Another program's mark on a note, held by a process of its own until it is killed.
class MarkHolder
{
public:
    MarkHolder(const QString &target, const QString &user, int number)
    {
        m_process.start(QStringLiteral(NOTES_WRITER),
                        {target, QStringLiteral("hold-marks"), user, QString::number(number)});
    }
    ~MarkHolder()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // Its "ready", within a deadline.
    bool ready()
    {
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && waited.elapsed() < 30000)
            m_process.waitForReadyRead(500);
        const QByteArray line = m_process.readLine().trimmed();
        if (line != "ready")
            ADD_FAILURE() << "the mark holder said " << line.toStdString() << m_process.readAllStandardError().toStdString()
                          << " and ended with " << m_process.exitCode();
        return line == "ready";
    }
    void killHard() { ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL); m_process.waitForFinished(10000); }

private:
    QProcess m_process;
};

// The server says whose mark is alive: one whose session ended counts for nothing, at once and at any age.
TEST_F(ServerNotes, AMarkCountsWhileTheSessionThatMadeItLives)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    MarkHolder bob(m_target, QStringLiteral("bob"), 9);
    ASSERT_TRUE(bob.ready());
    EXPECT_EQ(m_notes.markInUse(9, true).by, QStringLiteral("bob"));

    // Bob's program still runs, but the server ended its session (a network gone, an administrator).
    ASSERT_TRUE(m_server->admin(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = "
                                               "'advisory' AND objid = 9 AND pid <> pg_backend_pid()"),
                                m_serverDatabase));
    QElapsedTimer waited;
    waited.start();
    while (m_notes.markInUse(9, true).isSet() && waited.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_FALSE(m_notes.markInUse(9, true).isSet());

    // A program killed outright leaves no mark that blocks.
    MarkHolder carol(m_target, QStringLiteral("carol"), 10);
    ASSERT_TRUE(carol.ready());
    EXPECT_EQ(m_notes.markInUse(10, true).by, QStringLiteral("carol"));
    carol.killHard();
    waited.restart();
    while (m_notes.markInUse(10, true).isSet() && waited.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_FALSE(m_notes.markInUse(10, true).isSet());
    EXPECT_EQ(m_notes.readNote(10).ok, true);
}

// Two programs on one server: fields only one changed are merged, the same text changed twice is a conflict.
TEST_F(ServerNotes, TwoProgramsMergeTheirEditsAndMeetInAConflictAsOnAFile)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    const NoteRead base = m_notes.readNote(5);
    ASSERT_TRUE(base.ok);
    ASSERT_EQ(editElsewhere(5, QStringLiteral("bob"), QStringLiteral("body"), QStringLiteral("bob's body")),
              QStringLiteral("written"));

    Note mine = base.note;
    mine.shortText = QStringLiteral("alice's short text");
    const NoteWrite merged = m_notes.writeNote(mine, base.note);
    ASSERT_EQ(merged.status, NoteWrite::Written) << merged.error.description.toStdString();
    EXPECT_EQ(merged.note.body, QStringLiteral("bob's body"));
    EXPECT_EQ(merged.note.shortText, QStringLiteral("alice's short text"));

    ASSERT_EQ(editElsewhere(5, QStringLiteral("bob"), QStringLiteral("body"), QStringLiteral("bob again")),
              QStringLiteral("written"));
    Note clash = merged.note;
    clash.body = QStringLiteral("alice's body");
    const NoteWrite conflict = m_notes.writeNote(clash, merged.note);
    ASSERT_EQ(conflict.status, NoteWrite::Conflict);
    EXPECT_EQ(conflict.note.body, QStringLiteral("bob again"));
    EXPECT_EQ(conflict.note.lastModifiedBy, QStringLiteral("bob"));
    EXPECT_EQ(m_notes.readNote(5).note.body, QStringLiteral("bob again"));
}

// Each failure names the server and what to do, and the notes file still opens afterwards.
TEST_F(ServerNotes, AServerThatCannotBeUsedIsNamedAndTheFileStillOpens)
{
    const QString otherProgram = m_server->freshDatabase();
    ASSERT_TRUE(m_server->admin(QStringLiteral("CREATE TABLE invoices (id integer)"), otherProgram));
    const int nobodyListens = m_server->port() == 1 ? 2 : 1;
    const struct
    {
        const char *name;
        QString target;
        MessageId resource;
        QString named;
    } cases[] = {
        {"refused", QStringLiteral("postgresql://127.0.0.1:%1/office").arg(nobodyListens), MessageId::ServerUnreachable, QStringLiteral("office")},
        {"missing database", m_server->target(QStringLiteral("no_such_notes")), MessageId::ServerNoDatabase, QStringLiteral("no_such_notes")},
        {"another program's database", m_server->target(otherProgram), MessageId::ServerHoldsOtherTables, otherProgram},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        m_host.shownResources.clear();
        EXPECT_FALSE(m_notes.openDatabaseFile(c.target));
        ASSERT_EQ(m_host.shownResources, QList<MessageId>{c.resource});
        EXPECT_TRUE(m_messages[0].text.contains(c.named)) << m_messages[0].text.toStdString();

        const QString file = m_dir.filePath(QStringLiteral("%1.MDB").arg(resourceNumber(c.resource)));
        ASSERT_TRUE(m_notes.openDatabaseFile(file));
        EXPECT_EQ(m_notes.readFolders().size(), 88);
    }
    // The other program's table is as it was, with nothing of ours beside it.
    QString why;
    EXPECT_TRUE(m_server->admin(QStringLiteral("DO $$BEGIN IF (SELECT count(*) FROM pg_tables WHERE schemaname = "
                                               "'public') <> 1 THEN RAISE 'tables were added'; END IF; END$$"),
                                otherProgram, &why))
        << why.toStdString();
}

// A role that may only read has the notes as a read-only file gives them.
TEST_F(ServerNotes, ARoleThatMayOnlyReadOpensTheNotesReadOnly)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    const QString &database = m_serverDatabase;
    const QString role = QStringLiteral("reader_") + database;
    ASSERT_TRUE(m_server->admin(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN; GRANT SELECT ON ALL "
                                               "TABLES IN SCHEMA public TO %1")
                                    .arg(role),
                                database));
    NotesDatabase reader(m_host, m_engine);
    reader.userName = QStringLiteral("carol");
    ASSERT_TRUE(reader.openDatabaseFile(m_server->target(database, role)));
    EXPECT_TRUE(reader.readOnly);
    EXPECT_EQ(reader.readFolders().size(), 88);
    const NoteRead read = reader.readNote(3);
    ASSERT_TRUE(read.ok);
    Note changed = read.note;
    changed.body = QStringLiteral("carol's");
    EXPECT_EQ(reader.writeNote(changed, read.note).status, NoteWrite::Failed);
    EXPECT_EQ(m_notes.readNote(3).note.body, QString());
}

}
