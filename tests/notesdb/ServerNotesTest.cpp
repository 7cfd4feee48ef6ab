#include "engine/Engine.h"
#include "notesdb/NoteFields.h"
#include "notesdb/NoteMerge.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesServerConnecting.h"
#include "tests/notesdb/TestNotesHost.h"
#include "engine/PgConnection.h"
#include "engine/PgSession.h"
#include "tests/support/Finally.h"
#include "tests/support/SlowRelay.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ThrowAwayServer.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

#include <optional>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <csignal>
#include <thread>

namespace {

// Notes on a throw-away server's fresh database, beside a notes file made the usual way.
class ServerNotes : public OnFreshServerDatabase<>
{
protected:
    QList<Message> m_messages;
    TestNotesHost m_host{&m_messages};
    Engine m_engine;
    NotesDatabase m_notes{m_host, m_engine, notesFor(QStringLiteral("alice"))};
    QTemporaryDir m_dir;

    void SetUp() override
    {
        OnFreshServerDatabase::SetUp();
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
    EXPECT_FALSE(m_notes.isReadOnly());
    const QList<Note> onServer = m_notes.readAllNotes();

    TestNotesHost fileHost;
    Engine fileEngine;
    Clock fileClock;
    NotesDatabase file(fileHost, fileEngine, notesFor(QString(), &fileClock));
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

// Two first starts at once: alice's began connecting, and read the still empty database's tables, before
// bob's start made the notes. Her open finds his notes instead of failing to make them a second time.
TEST_F(ServerNotes, AStartThatReadTheTablesBeforeAnotherMadeTheNotesOpensThem)
{
    NotesServerConnecting connecting(m_target);
    DbError error;
    const auto looker = PgConnection::open(m_target, &error);
    ASSERT_TRUE(looker) << error.description.toStdString();
    // Ready once a session of hers has read the catalogue and waits.
    const QDeadlineTimer deadline(20000);
    for (;;) {
        const PgResult read = looker->exec(
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                           "pg_backend_pid() AND state = 'idle' AND query LIKE '%pg_class%'"),
            {}, &error);
        ASSERT_TRUE(read.ok()) << error.description.toStdString();
        if (read.integer(0, 0) > 0)
            break;
        ASSERT_FALSE(deadline.hasExpired()) << "the tables were never read ahead";
        QThread::msleep(20);
    }
    NotesDatabase bob(m_host, m_engine, notesFor(QStringLiteral("bob")));
    ASSERT_TRUE(bob.openDatabaseFile(m_target));
    ASSERT_EQ(bob.readFolders().size(), 88);

    NotesSettings settings = notesFor(QStringLiteral("alice"));
    settings.serverConnecting = &connecting;
    NotesDatabase alice(m_host, m_engine, settings);
    ASSERT_TRUE(alice.openDatabaseFile(m_target)) << (m_messages.isEmpty() ? "" : m_messages[0].text.toStdString());
    EXPECT_TRUE(connecting.window().taken());
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(alice.readFolders().size(), 88);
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

// A server that hangs (its processes stopped, as a network gone silent looks) holds no call longer than
// the answer's bound, the calls after it not even that, and the note is written once it answers again.
TEST_F(ServerNotes, AServerThatStopsAnsweringHoldsNoCallLongerThanItsBound)
{
    NotesSettings settings = notesFor(QStringLiteral("alice"));
    settings.serverLimits.connectSeconds = 2;
    settings.serverLimits.statementMilliseconds = 1000;
    const int bound = settings.serverLimits.answerMilliseconds();
    NotesDatabase notes(m_host, m_engine, settings);
    ASSERT_TRUE(notes.openDatabaseFile(m_target));
    const NoteRead base = notes.readNote(5);
    ASSERT_TRUE(base.ok);
    Note mine = base.note;
    mine.body = QStringLiteral("typed while the server hung ") + QString(2000000, QLatin1Char('x'));

    FrozenServer frozen(*m_server, 30000);
    ASSERT_TRUE(frozen.isFrozen()) << frozen.why().toStdString();

    QElapsedTimer took;
    took.start();
    EXPECT_EQ(notes.writeNote(mine, base.note).status, NoteWrite::Failed);
    EXPECT_LT(took.elapsed(), bound + 1000);
    // The next steps are told at once that the server cannot be reached, rather than waiting again.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        took.restart();
        EXPECT_FALSE(notes.readNote(5).ok);
        EXPECT_LT(took.elapsed(), 500);
    }
    frozen.thaw();

    // Answering again: the note goes in, once the wait after the failure is over.
    QDeadlineTimer deadline(PgSession::kConnectAgainMs + 10000);
    NoteWrite written;
    do {
        QThread::msleep(100);
        written = notes.writeNote(mine, base.note);
    } while (written.status != NoteWrite::Written && !deadline.hasExpired());
    EXPECT_EQ(written.status, NoteWrite::Written) << written.error.description.toStdString();
    EXPECT_EQ(notes.readNote(5).note.body, mine.body);
}

// A step that found the server silent, with nothing after it (the wall's look at the stamp): once the server
// answers again, the wall's clock alone finds it back, without a step of the window's to replace the connection.
TEST_F(ServerNotes, AfterALastStepThatFoundTheServerSilentTheClockAloneFindsItBack)
{
    NotesSettings settings = notesFor(QStringLiteral("alice"));
    settings.serverLimits.connectSeconds = 2;
    settings.serverLimits.statementMilliseconds = 1000;
    NotesDatabase notes(m_host, m_engine, settings);
    ASSERT_TRUE(notes.openDatabaseFile(m_target));
    QDeadlineTimer listening(10000);
    while (notes.changeSocket() < 0 && !listening.hasExpired())
        QThread::msleep(50);
    ASSERT_FALSE(notes.serverLost());

    FrozenServer frozen(*m_server, 30000);
    ASSERT_TRUE(frozen.isFrozen()) << frozen.why().toStdString();
    EXPECT_TRUE(notes.fileStamp().isEmpty());
    static_cast<void>(notes.changeSocket());
    EXPECT_TRUE(notes.serverLost());
    frozen.thaw();

    // Only the clock from here on, as a wall with no note open has it.
    QDeadlineTimer back(PgSession::kConnectAgainMs + 20000);
    int heard = 0;  // back, and still back at the next ticks
    while (heard < 5 && !back.hasExpired()) {
        QThread::msleep(200);
        static_cast<void>(notes.changeSocket());
        heard = notes.serverLost() ? 0 : heard + 1;
    }
    EXPECT_EQ(heard, 5) << "the server was never found back";
    EXPECT_FALSE(notes.fileStamp().isEmpty());
}

// The listener connects off the window's thread once the wall is up; a program that closes or switches its notes
// meanwhile, with the server silent, ends that connect at once instead of waiting out its limit.
TEST_F(ServerNotes, ClosingWhileTheListenerConnectsToASilentServerDoesNotWaitForIt)
{
    NotesSettings settings = notesFor(QStringLiteral("alice"));
    settings.serverLimits.connectSeconds = 20;
    // A switch gives the silent server's own session up within its answer limit, well below the connect's.
    settings.serverLimits.statementMilliseconds = 500;
    struct Case
    {
        const char *name;
        std::function<void(std::optional<NotesDatabase> &notes)> leave;
    };
    const Case cases[] = {
        {"closed", [](std::optional<NotesDatabase> &notes) { notes.reset(); }},
        {"switched to a notes file",
         [this](std::optional<NotesDatabase> &notes) {
             static_cast<void>(notes->openDatabaseFile(m_dir.filePath(QStringLiteral("notes.mdb"))));
         }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        std::optional<NotesDatabase> notes(std::in_place, m_host, m_engine, settings);
        ASSERT_TRUE(notes->openDatabaseFile(m_target));
        FrozenServer frozen(*m_server, 60000);
        ASSERT_TRUE(frozen.isFrozen()) << frozen.why().toStdString();
        EXPECT_LT(notes->changeSocket(), 0);
        EXPECT_TRUE(notes->listenerComing());

        QElapsedTimer took;
        took.start();
        row.leave(notes);
        EXPECT_LT(took.elapsed(), settings.serverLimits.answerMilliseconds() + 2000)
            << "waited for the listener's connect";
        notes.reset();
        frozen.thaw();
    }
}

// What a step is told after the server went is the latest failure's reason, never an earlier one's: first the
// server refuses the login, then (let in again) it stops; the second failure is told as the second.
TEST_F(ServerNotes, TheReasonToldIsTheLatestFailuresNotAnEarlierOnes)
{
    ASSERT_TRUE(m_server->admin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'carol') "
                                               "THEN CREATE ROLE carol LOGIN; END IF; END$$")));
    ASSERT_TRUE(m_server->admin(QStringLiteral("ALTER DATABASE \"%1\" OWNER TO carol").arg(m_serverDatabase)));
    Finally letIn([&] { m_server->admin(QStringLiteral("ALTER ROLE carol LOGIN")); });
    NotesDatabase notes(m_host, m_engine, notesFor(QStringLiteral("carol")));
    ASSERT_TRUE(notes.openDatabaseFile(m_server->target(m_serverDatabase, QStringLiteral("carol"))));
    // Each round: the wall's tick (hearing what the listener got, then asking for its socket) and a read.
    const auto readUntil = [&](const std::function<bool(const NoteRead &)> &done) {
        QDeadlineTimer deadline(PgSession::kConnectAgainMs * 3 + 10000);
        NoteRead read;
        do {
            QThread::msleep(100);
            static_cast<void>(notes.changesArrived());
            static_cast<void>(notes.changeSocket());
            read = notes.readNote(5);
        } while (!done(read) && !deadline.hasExpired());
        return read;
    };

    ASSERT_TRUE(m_server->admin(QStringLiteral("ALTER ROLE carol NOLOGIN")));
    ASSERT_TRUE(m_server->admin(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'carol'")));
    NoteRead read = readUntil([](const NoteRead &r) { return r.error.outcome == DbOutcome::ServerLoginRefused; });
    ASSERT_EQ(read.error.outcome, DbOutcome::ServerLoginRefused) << read.error.description.toStdString();

    // Let in again, and listening again: the program is back as if nothing had happened.
    ASSERT_TRUE(m_server->admin(QStringLiteral("ALTER ROLE carol LOGIN")));
    read = readUntil([&](const NoteRead &r) { return r.ok && !notes.serverLost(); });
    ASSERT_TRUE(read.ok && !notes.serverLost()) << read.error.description.toStdString();

    QString why;
    ASSERT_TRUE(m_server->stopImmediately(&why)) << why.toStdString();
    Finally restart([&] { EXPECT_TRUE(m_server->startAgain(&why)) << why.toStdString(); });
    // The wall hears of it before any step of the window's tries the server itself.
    QDeadlineTimer heard(10000);
    while (!notes.serverLost() && !heard.hasExpired()) {
        QThread::msleep(50);
        static_cast<void>(notes.changesArrived());
        static_cast<void>(notes.changeSocket());
    }
    ASSERT_TRUE(notes.serverLost());
    read = notes.readNote(5);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.outcome, DbOutcome::ServerUnreachable) << read.error.description.toStdString();
    EXPECT_FALSE(read.error.description.contains(QStringLiteral("carol"))) << read.error.description.toStdString();
    EXPECT_FALSE(read.error.description.contains(QStringLiteral("login"), Qt::CaseInsensitive))
        << read.error.description.toStdString();
}

// A 10 MB note over a slow link (4 MB/s) takes longer on the way than a statement may (1 s here): its write and
// its read are given time by its size, on the server and in the program alike, and nothing else waits longer.
TEST_F(ServerNotes, ABigNoteOverASlowLinkIsWrittenAndReadBack)
{
    const SlowRelay link(m_server->port(), 4 * 1024 * 1024);
    ASSERT_GT(link.port(), 0);
    NotesSettings settings = notesFor(QStringLiteral("alice"));
    settings.serverLimits.statementMilliseconds = 1000;
    NotesDatabase notes(m_host, m_engine, settings);
    const QString overTheLink = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
                                    .arg(link.port())
                                    .arg(m_serverDatabase, QString::fromLatin1(ThrowAwayServer::kAdmin),
                                         QString::fromLatin1(ThrowAwayServer::kAdminPassword));
    ASSERT_TRUE(notes.openDatabaseFile(overTheLink)) << (m_messages.isEmpty() ? "" : m_messages[0].text.toStdString());
    const NoteRead base = notes.readNote(4);
    ASSERT_TRUE(base.ok) << base.error.description.toStdString();
    Note mine = base.note;
    mine.body = QString(10 * 1024 * 1024, QLatin1Char('w'));
    const NoteWrite written = notes.writeNote(mine, base.note);
    ASSERT_EQ(written.status, NoteWrite::Written) << written.error.description.toStdString();
    const NoteRead back = notes.readNote(4);
    ASSERT_TRUE(back.ok) << back.error.description.toStdString();
    EXPECT_EQ(back.note.body.size(), mine.body.size());
    EXPECT_EQ(back.note.body, mine.body);
}

// Two programs on one server: fields only one changed are merged, the same text changed twice is a
// conflict, and Keep both keeps both.
TEST_F(ServerNotes, TwoProgramsMergeTheirEditsMeetInAConflictAndKeepBothAsOnAFile)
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

    // Keep both, written against what bob left: his body stays, alice's line goes below it.
    const Note both = NoteMerge::keepBoth(clash, merged.note, conflict.note, QStringLiteral("Added by alice"),
                                          {QStringLiteral("Title"), QStringLiteral("Short text"), QStringLiteral("Text")});
    const NoteWrite kept = m_notes.writeNote(both, conflict.note);
    ASSERT_EQ(kept.status, NoteWrite::Written) << kept.error.description.toStdString();
    const QString stored = m_notes.readNote(5).note.body;
    EXPECT_TRUE(stored.startsWith(QStringLiteral("bob again"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("Added by alice"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("alice's body"))) << stored.toStdString();
    EXPECT_EQ(m_notes.readNote(5).note.shortText, QStringLiteral("alice's short text"));
}

// Each failure names the server and what to do, and the notes file still opens afterwards.
TEST_F(ServerNotes, AServerThatCannotBeUsedIsNamedAndTheFileStillOpens)
{
    const QString otherProgram = m_server->freshDatabase();
    ASSERT_TRUE(m_server->admin(QStringLiteral("CREATE TABLE invoices (id integer)"), otherProgram));
    const int nobodyListens = m_server->port() == 1 ? 2 : 1;
    ASSERT_TRUE(m_server->admin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'bob') "
                                               "THEN CREATE ROLE bob LOGIN PASSWORD 'right'; END IF; END$$")));
    // No password from the user's own files may stand in for the one under test.
    const QByteArray password = qgetenv("PGPASSWORD"), passwordFile = qgetenv("PGPASSFILE");
    Finally putBack([&] {
        qputenv("PGPASSWORD", password);
        qputenv("PGPASSFILE", passwordFile);
        if (password.isEmpty())
            qunsetenv("PGPASSWORD");
        if (passwordFile.isEmpty())
            qunsetenv("PGPASSFILE");
    });
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", "/nonexistent/pgpass");
    PgConnection::Limits newerThanAny;
    newerThanAny.oldestServer = 9990000;
    const struct
    {
        const char *name;
        QString target;
        MessageId resource;
        QString named;
        PgConnection::Limits limits;
    } cases[] = {
        {"refused", QStringLiteral("postgresql://127.0.0.1:%1/office").arg(nobodyListens), MessageId::ServerUnreachable, QStringLiteral("office"), {}},
        {"wrong password", m_server->tcpTarget(m_serverDatabase, QStringLiteral("bob"), QStringLiteral("wrong")),
         MessageId::ServerLoginRefused, m_serverDatabase, {}},
        {"missing database", m_server->target(QStringLiteral("no_such_notes")), MessageId::ServerNoDatabase, QStringLiteral("no_such_notes"), {}},
        {"another program's database", m_server->target(otherProgram), MessageId::ServerHoldsOtherTables, otherProgram, {}},
        {"a version older than the oldest supported", m_target, MessageId::ServerTooOld, m_serverDatabase, newerThanAny},
        // This server offers no TLS: verify-full must not fall back to a connection in the clear.
        {"verify-full to a server without TLS",
         m_server->tcpTarget(m_serverDatabase, QStringLiteral("bob"), QStringLiteral("right")) + QStringLiteral(" sslmode=verify-full"),
         MessageId::ServerWithoutTls, m_serverDatabase, {}},
    };
    // Each as the open connects, and with the connection begun ahead as the program's start begins it.
    for (const auto &c : cases) {
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (ahead ? ", connected ahead" : ""));
            m_messages.clear();
            m_host.shownResources.clear();
            std::optional<NotesServerConnecting> connecting;
            NotesSettings settings = notesFor(QStringLiteral("alice"));
            settings.serverLimits = c.limits;
            if (ahead)
                settings.serverConnecting = &connecting.emplace(c.target, c.limits);
            NotesDatabase notes(m_host, m_engine, settings);
            EXPECT_FALSE(notes.openDatabaseFile(c.target));
            ASSERT_EQ(m_host.shownResources, QList<MessageId>{c.resource});
            EXPECT_TRUE(m_messages[0].text.contains(c.named)) << m_messages[0].text.toStdString();
            // Taken: nothing begun for the start stays connected to a server the notes are not on.
            if (ahead) {
                EXPECT_TRUE(connecting->window().taken());
            }

            const QString file =
                m_dir.filePath(QStringLiteral("%1-%2.MDB").arg(resourceNumber(c.resource)).arg(ahead ? 1 : 0));
            ASSERT_TRUE(notes.openDatabaseFile(file));
            EXPECT_EQ(notes.readFolders().size(), 88);
        }
    }
    // The other program's table is as it was, with nothing of ours beside it.
    QString why;
    EXPECT_TRUE(m_server->admin(QStringLiteral("DO $$BEGIN IF (SELECT count(*) FROM pg_tables WHERE schemaname = "
                                               "'public') <> 1 THEN RAISE 'tables were added'; END IF; END$$"),
                                otherProgram, &why))
        << why.toStdString();
}

// A note as distinct as can be in every stored value, so a value lost on the way shows.
Note distinctNote(const Note &base, int seed)
{
    Note n = base;
    n.title = QStringLiteral("Title %1 \u00e4\u00f6\u00fc").arg(seed);
    n.shortText = QStringLiteral("short %1").arg(seed);
    n.body = QStringLiteral("body %1\r\nsecond line \u20ac").arg(seed);
    n.fontName = QStringLiteral("DejaVu Serif");
    n.fontSize = 12 + seed % 5;
    n.bold = seed % 2 == 0;
    n.italic = seed % 3 == 0;
    n.underline = true;
    n.strikethru = seed % 2 == 1;
    n.backColor = 0x102030 + seed;
    n.foreColor = 0x405060 + seed;
    return n;
}

// Every value the field table names, note by note, and the folders' colours.
void expectSameNotes(NotesDatabase &expected, NotesDatabase &actual)
{
    const QList<Note> want = expected.readAllNotes();
    const QList<Note> got = actual.readAllNotes();
    ASSERT_EQ(want.size(), 88);
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        for (const NoteFields::Value &v : NoteFields::all()) {
            SCOPED_TRACE(QStringLiteral("note %1, %2").arg(want[i].number).arg(QLatin1String(v.name)).toStdString());
            EXPECT_TRUE(NoteFields::same(v, want[i], got[i]));
        }
    const QList<NoteFolder> wantFolders = expected.readFolders();
    const QList<NoteFolder> gotFolders = actual.readFolders();
    ASSERT_EQ(gotFolders.size(), wantFolders.size());
    for (int i = 0; i < wantFolders.size(); ++i) {
        EXPECT_EQ(gotFolders[i].backColor, wantFolders[i].backColor) << i;
        EXPECT_EQ(gotFolders[i].title, wantFolders[i].title) << i;
    }
}

// The notes of a server in a file, and back: what Back Up Now and Restore do on a server.
class ServerCopies : public ServerNotes
{
protected:
    Note write(NotesDatabase &notes, int number, const QString &body)
    {
        const NoteRead base = notes.readNote(number);
        EXPECT_TRUE(base.ok);
        Note mine = base.note;
        mine.body = body;
        const NoteWrite written = notes.writeNote(mine, base.note);
        EXPECT_EQ(written.status, NoteWrite::Written) << written.error.description.toStdString();
        return written.note;
    }
};

TEST_F(ServerCopies, ABackupIsASoundFileOfThisServerAndRestoresItsNotes)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    write(m_notes, 5, QStringLiteral("as backed up"));
    const QString backup = m_dir.filePath(QStringLiteral("server.MDB"));
    DbError error;
    ASSERT_TRUE(m_notes.backupTo(backup, {}, &error)) << error.description.toStdString();
    const CopyFacts facts = m_notes.inspectCopy(backup);
    EXPECT_TRUE(facts.sound);
    EXPECT_EQ(facts.notesWithText, 1);
    EXPECT_EQ(facts.identity, m_notes.fileIdentity());
    EXPECT_TRUE(m_notes.isCopyOfThisFile(facts));
    EXPECT_EQ(m_notes.readNoteFromCopy(backup, 5).note.body, QStringLiteral("as backed up"));

    // Neither another server database nor a notes file takes it for theirs.
    NotesDatabase other(m_host, m_engine);
    ASSERT_TRUE(other.openDatabaseFile(m_server->target(m_server->freshDatabase())));
    EXPECT_FALSE(other.isCopyOfThisFile(other.inspectCopy(backup)));
    NotesDatabase file(m_host, m_engine);
    ASSERT_TRUE(file.openDatabaseFile(m_dir.filePath(QStringLiteral("file.MDB"))));
    EXPECT_FALSE(file.isCopyOfThisFile(file.inspectCopy(backup)));

    write(m_notes, 5, QStringLiteral("changed since"));
    write(m_notes, 6, QStringLiteral("written since"));
    ASSERT_TRUE(m_notes.restoreFrom(backup, &error, nullptr, QStringLiteral("kept.MDB"))) << error.description.toStdString();
    EXPECT_EQ(m_notes.readNote(5).note.body, QStringLiteral("as backed up"));
    EXPECT_EQ(m_notes.readNote(6).note.body, QString());
    // The record the others read at their next start.
    const NotesFileUsers::Restore told = m_notes.serverRestore();
    EXPECT_EQ(told.by, QStringLiteral("alice"));
    EXPECT_EQ(told.from, backup);
    EXPECT_EQ(told.kept, QStringLiteral("kept.MDB"));

    // Another server database refuses it, and keeps its notes.
    write(other, 7, QStringLiteral("other's"));
    EXPECT_FALSE(other.restoreFrom(backup, &error));
    EXPECT_EQ(other.readNote(7).note.body, QStringLiteral("other's"));
}

// Older server databases had no identity: they get one at an open, and keep it.
TEST_F(ServerCopies, AServerDatabaseWithoutAnIdentityGetsOneOnce)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    ASSERT_TRUE(m_server->admin(QStringLiteral("DELETE FROM _engine_properties WHERE name = 'GUID'"), m_serverDatabase));
    NotesDatabase again(m_host, m_engine);
    ASSERT_TRUE(again.openDatabaseFile(m_target));
    const QString identity = again.fileIdentity();
    EXPECT_FALSE(identity.isEmpty());
    NotesDatabase third(m_host, m_engine);
    ASSERT_TRUE(third.openDatabaseFile(m_target));
    EXPECT_EQ(third.fileIdentity(), identity);
}

// Only while nobody else is in: another program on the server, with a note open or none, stops a restore.
TEST_F(ServerCopies, ARestoreIsRefusedWhileAnotherProgramIsIn)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    const QString backup = m_dir.filePath(QStringLiteral("server.MDB"));
    ASSERT_TRUE(m_notes.backupTo(backup, {}));
    write(m_notes, 3, QStringLiteral("after the backup"));
    const struct
    {
        const char *name;
        int noteOpen;
    } cases[] = {{"with a note open", 9}, {"with no note open", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MarkHolder bob(m_target, QStringLiteral("bob"), c.noteOpen);
        ASSERT_TRUE(bob.ready());
        DbError error;
        QStringList holders;
        EXPECT_FALSE(m_notes.restoreFrom(backup, &error, &holders));
        EXPECT_EQ(error.outcome, DbOutcome::FileLocked);
        EXPECT_EQ(holders, QStringList{QString::fromLatin1(ThrowAwayServer::kAdmin)});
        EXPECT_EQ(m_notes.readNote(3).note.body, QStringLiteral("after the backup"));
        EXPECT_FALSE(m_notes.serverRestore().isSet());
        // While those in are asked again, the caller runs (its window keeps painting), every 10 ms or so.
        int ranBetween = 0;
        EXPECT_EQ(m_notes.mayRestoreFrom(backup, [&] { ++ranBetween; }).holders, holders);
        EXPECT_GE(ranBetween, 5);
    }
    // Once they have gone, the restore goes through. A program that has ended
    // leaves its server session ending a moment later: its locks go with it.
    QElapsedTimer waited;
    waited.start();
    while (!m_notes.mayRestoreFrom(backup).holders.isEmpty() && waited.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_EQ(m_notes.mayRestoreFrom(backup).holders, QStringList()) << "the server kept the ended programs' sessions";
    DbError error;
    EXPECT_TRUE(m_notes.restoreFrom(backup, &error)) << error.description.toStdString();
    EXPECT_EQ(m_notes.readNote(3).note.body, QString());
}

// A program that ended just before the restore may still have its session on the server a moment longer
// (here its server processes are stopped while it ends, and go on a second later): the restore waits for it,
// a bounded time, instead of naming a user who has gone.
TEST_F(ServerCopies, ARestoreRightAfterAnotherProgramEndedWaitsForItsSessionToEnd)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    const QString backup = m_dir.filePath(QStringLiteral("server.MDB"));
    ASSERT_TRUE(m_notes.backupTo(backup, {}));
    write(m_notes, 3, QStringLiteral("after the backup"));
    const QString role = QStringLiteral("leaving_") + m_serverDatabase;
    ASSERT_TRUE(m_server->admin(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN; GRANT SELECT ON ALL "
                                               "TABLES IN SCHEMA public TO %1")
                                    .arg(role),
                                m_serverDatabase));
    auto other = std::make_unique<NotesDatabase>(m_host, m_engine, notesFor(QStringLiteral("dave")));
    ASSERT_TRUE(other->openDatabaseFile(m_server->target(m_serverDatabase, role)));
    ASSERT_EQ(m_notes.mayRestoreFrom(backup).holders, QStringList{role});

    DbError error;
    const auto looker = PgConnection::open(m_target, &error);
    ASSERT_TRUE(looker) << error.description.toStdString();
    const PgResult sessions = looker->exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = $1"), {role}, &error);
    ASSERT_TRUE(sessions.ok() && sessions.rows() > 0) << error.description.toStdString();
    QList<pid_t> stopped;
    for (int r = 0; r < sessions.rows(); ++r) {
        const pid_t pid = static_cast<pid_t>(sessions.integer(r, 0));
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        stopped << pid;
    }
    std::atomic<bool> thawNow{false};
    std::thread thaw([&] {
        const QDeadlineTimer later(1000);
        while (!thawNow && !later.hasExpired())
            QThread::msleep(10);
        for (const pid_t pid : std::as_const(stopped))
            ::kill(pid, SIGCONT);
    });
    Finally thawed([&] {
        thawNow = true;
        thaw.join();
    });
    other.reset();  // its program ends; the server ends its sessions once their processes go on

    QElapsedTimer took;
    took.start();
    QStringList holders;
    EXPECT_TRUE(m_notes.restoreFrom(backup, &error, &holders)) << error.description.toStdString() << " "
                                                               << holders.join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(took.elapsed(), NotesDatabase::kSessionsEndingMs + 1000);
    EXPECT_EQ(m_notes.readNote(3).note.body, QString());
}

// The server's locks go with the session: once it is back, the program is in again, with its note still open.
TEST_F(ServerCopies, AProgramIsInAgainWithItsNoteOpenOnceTheServerIsBack)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    const QString backup = m_dir.filePath(QStringLiteral("server.MDB"));
    ASSERT_TRUE(m_notes.backupTo(backup, {}));
    write(m_notes, 3, QStringLiteral("after the backup"));
    ASSERT_FALSE(m_notes.markInUse(9, true).isSet());

    QString why;
    ASSERT_TRUE(m_server->stopImmediately(&why)) << why.toStdString();
    ASSERT_TRUE(m_server->startAgain(&why)) << why.toStdString();
    // What the wall does once the server is back: it reads the folders again.
    ASSERT_EQ(m_notes.readFolders().size(), 88);

    NotesDatabase bob(m_host, m_engine, notesFor(QStringLiteral("bob")));
    ASSERT_TRUE(bob.openDatabaseFile(m_target));
    EXPECT_EQ(bob.markInUse(9, true).by, QStringLiteral("alice"));
    DbError error;
    QStringList holders;
    EXPECT_FALSE(bob.restoreFrom(backup, &error, &holders));
    EXPECT_EQ(error.outcome, DbOutcome::FileLocked);
    EXPECT_EQ(holders, QStringList{QString::fromLatin1(ThrowAwayServer::kAdmin)});
    EXPECT_EQ(bob.readNote(3).note.body, QStringLiteral("after the backup"));

    // With the note closed, the program alone keeps the restore out.
    static_cast<void>(m_notes.markInUse(9, false));
    EXPECT_FALSE(bob.markInUse(9, true).isSet());
    static_cast<void>(bob.markInUse(9, false));
    EXPECT_FALSE(bob.restoreFrom(backup, &error));
    EXPECT_EQ(error.outcome, DbOutcome::FileLocked);
}

// A notes file onto the server and back again: nothing of any note changes on the way.
TEST_F(ServerCopies, ImportThenExportKeepsEveryValueOfEveryNote)
{
    NotesDatabase file(m_host, m_engine, notesFor(QStringLiteral("carol")));
    ASSERT_TRUE(file.openDatabaseFile(m_dir.filePath(QStringLiteral("mine.MDB"))));
    for (int number : {1, 2, 17, 44, 88}) {
        const NoteRead base = file.readNote(number);
        ASSERT_TRUE(base.ok);
        ASSERT_EQ(file.writeNote(distinctNote(base.note, number), base.note).status, NoteWrite::Written);
    }
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    const NotesDatabase::Transfer in = m_notes.importNotesFile(file.fileName(), false);
    ASSERT_TRUE(in.done()) << in.error.description.toStdString();
    expectSameNotes(file, m_notes);

    const QString back = m_dir.filePath(QStringLiteral("back.MDB"));
    const NotesDatabase::Transfer out = m_notes.exportNotesFile(back, false);
    ASSERT_TRUE(out.done()) << out.error.description.toStdString();
    NotesDatabase exported(m_host, m_engine);
    ASSERT_TRUE(exported.openDatabaseFile(back));
    expectSameNotes(file, exported);
    // A file of its own, not taken for the server's backup nor for the file it came from.
    EXPECT_NE(exported.fileIdentity(), m_notes.fileIdentity());
    EXPECT_NE(exported.fileIdentity(), file.fileIdentity());
}

// Notes with text are replaced only when asked; what is no notes file never.
TEST_F(ServerCopies, NotesWithTextAreReplacedOnlyWhenAsked)
{
    NotesDatabase file(m_host, m_engine);
    const QString source = m_dir.filePath(QStringLiteral("source.MDB"));
    ASSERT_TRUE(file.openDatabaseFile(source));
    write(file, 1, QStringLiteral("from the file"));
    ASSERT_TRUE(m_notes.openDatabaseFile(m_target));
    write(m_notes, 2, QStringLiteral("on the server"));
    const QString exportedBefore = m_dir.filePath(QStringLiteral("held.MDB"));
    ASSERT_TRUE(m_notes.exportNotesFile(exportedBefore, false).done());
    const QString other = m_dir.filePath(QStringLiteral("letter.txt"));
    TestEnvironment::writeFile(other, "not notes");

    using Outcome = NotesDatabase::Transfer::Outcome;
    const struct
    {
        const char *name;
        bool import;
        QString file;
        bool replace;
        Outcome outcome;
    } cases[] = {
        {"import onto a server with notes", true, source, false, Outcome::TargetHoldsNotes},
        {"export onto a file with notes", false, source, false, Outcome::TargetHoldsNotes},
        {"export onto what is no notes file", false, other, true, Outcome::NotANotesFile},
        {"import of what is no notes file", true, other, true, Outcome::NotANotesFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const NotesDatabase::Transfer t =
            c.import ? m_notes.importNotesFile(c.file, c.replace) : m_notes.exportNotesFile(c.file, c.replace);
        EXPECT_EQ(t.outcome, c.outcome);
        if (c.outcome == Outcome::TargetHoldsNotes) {
            EXPECT_EQ(t.notesWithText, 1);
        }
        EXPECT_EQ(m_notes.readNote(2).note.body, QStringLiteral("on the server"));
        EXPECT_EQ(file.readNote(1).note.body, QStringLiteral("from the file"));
    }
    EXPECT_EQ(TestEnvironment::readFile(other), QByteArray("not notes"));

    // Asked, each side takes the other's notes.
    ASSERT_TRUE(m_notes.exportNotesFile(source, true).done());
    EXPECT_EQ(file.readNote(2).note.body, QStringLiteral("on the server"));
    EXPECT_EQ(file.readNote(1).note.body, QString());
    NotesDatabase held(m_host, m_engine);
    ASSERT_TRUE(held.openDatabaseFile(exportedBefore));
    write(held, 4, QStringLiteral("only in held"));
    ASSERT_TRUE(m_notes.importNotesFile(exportedBefore, true).done());
    EXPECT_EQ(m_notes.readNote(4).note.body, QStringLiteral("only in held"));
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
    NotesDatabase reader(m_host, m_engine, notesFor(QStringLiteral("carol")));
    ASSERT_TRUE(reader.openDatabaseFile(m_server->target(database, role)));
    EXPECT_TRUE(reader.isReadOnly());
    EXPECT_EQ(reader.readFolders().size(), 88);
    const NoteRead read = reader.readNote(3);
    ASSERT_TRUE(read.ok);
    Note changed = read.note;
    changed.body = QStringLiteral("carol's");
    EXPECT_EQ(reader.writeNote(changed, read.note).status, NoteWrite::Failed);
    EXPECT_EQ(m_notes.readNote(3).note.body, QString());
}

}
