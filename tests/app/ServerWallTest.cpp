#include "app/NoteSession.h"
#include "app/StartupFiles.h"
#include "controls/NoteTextEdit.h"
#include "engine/PgSession.h"
#include "notesdb/NotesServerConnecting.h"
#include "notesdb/RecoveryStore.h"
#include "notewindow/NoteWindow.h"
#include "tests/app/WallFixture.h"
#include "tests/notesdb/TestNotesHost.h"
#include "tests/support/Finally.h"
#include "tests/support/ThrowAwayServer.h"
#include "tests/support/WhenModal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <csignal>

namespace {

// A wall on a throw-away server's fresh database, named on the command line or in the options file.
class ServerWall : public OnFreshServerDatabase<WallWindow>
{
protected:
    // Runs a command of the wall's menu as a click on it does, and waits until done() holds.
    bool fromTheMenu(MessageId command, const std::function<bool()> &done, int deadlineMs)
    {
        std::unique_ptr<QMenu> menu(m_window->buildWallMenu());
        const QList<QAction *> actions = menu->actions();
        const auto found = std::find_if(actions.cbegin(), actions.cend(),
                                        [&](const QAction *a) { return a->text() == englishText(command); });
        if (found == actions.cend() || !(*found)->isEnabled()) {
            ADD_FAILURE() << "the wall's menu has no " << englishText(command).toStdString();
            return false;
        }
        (*found)->trigger();
        return waitFor(done, deadlineMs);
    }

    // Note No. 12 opened from its folder with its short text typed: a change the server has yet to take.
    NoteWindow *openNoteTwelveTyping(const QString &typed)
    {
        m_window->folderClick(11);
        NoteWindow *note = m_window->noteWindow();
        if (!note || !waitFor([&] { return note->isVisible(); }, 10000)) {
            ADD_FAILURE() << "note No. 12 did not open";
            return nullptr;
        }
        note->fieldEdit(1)->setText(typed);
        return note;
    }
};

// The wall hears the server's notice: no look at the clock's pace (every two seconds) is needed.
// Each start below runs as the window connects, and with the connection the program's start begins
// before the window for the server its command line or options file names (taken by the open).
void connectAhead(std::optional<NotesServerConnecting> &connecting, bool ahead, const QString &commandLine,
                  const QString &program)
{
    const QString named =
        StartupFiles::serverNamed(commandLine, ProfileFile::Snapshot(StartupFiles::optionsFileOf(program)));
    if (ahead && !named.isEmpty())
        connecting.emplace(named);
}

void expectTaken(std::optional<NotesServerConnecting> &connecting)
{
    if (connecting) {
        EXPECT_TRUE(connecting->window().taken());
    }
}

TEST_F(ServerWall, AnotherProgramsWriteShowsOnTheWallWithinASecond)
{
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "connected ahead" : "connected by the open");
        std::optional<NotesServerConnecting> connecting;
        connectAhead(connecting, ahead, m_target, m_program);
        ASSERT_EQ(connecting.has_value(), ahead);
        ASSERT_TRUE(start(m_target, connecting ? &*connecting : nullptr));
        ASSERT_TRUE(m_window->notes().isServer());
        expectTaken(connecting);
        const QString title = QStringLiteral("Bob's plan %1").arg(ahead);
        ASSERT_NE(m_window->folder(6)->caption(), title);
        QProcess bob;
        bob.start(QStringLiteral(NOTES_WRITER), {m_target, QStringLiteral("edit"), QStringLiteral("7"), QStringLiteral("bob"),
                                                 QStringLiteral("title"), title});
        ASSERT_TRUE(bob.waitForFinished(30000));
        ASSERT_EQ(bob.readAllStandardOutput().trimmed(), QByteArray("written"));
        EXPECT_TRUE(waitFor([&] { return m_window->folder(6)->caption() == title; }, 1000));
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
        m_window->close();
        m_window.reset();
    }
}

// The start waits for one new server process: the wall listens only once it is on the screen. Another
// program's write in between has no notice this wall could hear, and is read as soon as the wall listens.
TEST_F(ServerWall, AWriteBeforeTheWallListensIsReadOnceItDoes)
{
    std::optional<NotesServerConnecting> connecting;
    connectAhead(connecting, true, m_target, m_program);
    ASSERT_TRUE(connecting.has_value());
    StartupEnvironment environment{m_program, m_target, m_responder, m_user};
    environment.serverConnecting = &*connecting;
    m_window = std::make_unique<MainWindow>(m_engine, std::move(environment));
    ASSERT_TRUE(m_window->start());  // the notes opened and the folders read; nothing drawn yet
    ASSERT_TRUE(m_window->notes().isServer());
    expectTaken(connecting);
    const QString oneSession = QStringLiteral("DO $$BEGIN IF (SELECT count(*) FROM pg_stat_activity WHERE datname = '%1') "
                                              "<> 1 THEN RAISE 'not one session'; END IF; END$$")
                                   .arg(m_serverDatabase);
    QString why;
    EXPECT_TRUE(m_server->admin(oneSession, QStringLiteral("postgres"), &why)) << why.toStdString();

    const QString title = QStringLiteral("Written before anyone listened");
    ASSERT_NE(m_window->folder(8)->caption(), title);
    QProcess bob;
    bob.start(QStringLiteral(NOTES_WRITER), {m_target, QStringLiteral("edit"), QStringLiteral("9"), QStringLiteral("bob"),
                                             QStringLiteral("title"), title});
    ASSERT_TRUE(bob.waitForFinished(30000));
    ASSERT_EQ(bob.readAllStandardOutput().trimmed(), QByteArray("written"));

    m_window->show();
    EXPECT_TRUE(waitFor([&] { return m_window->folder(8)->caption() == title; }, 1000));
    EXPECT_TRUE(m_window->notes().listening());
    EXPECT_TRUE(m_window->serverNotice().isEmpty()) << m_window->serverNotice().toStdString();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

// Following another program's write costs the wall a read of the folders and nothing more: the notice says the
// notes changed (no stamp is read to compare), and a plain write is no restore, whose author would be asked for.
TEST_F(ServerWall, FollowingAnotherProgramsWriteReadsTheFoldersAndNothingMore)
{
    ASSERT_TRUE(start(m_target));
    NotesDatabase &notes = m_window->notes();
    // Listening, and what was written before it listened read (it queues that read at once).
    ASSERT_TRUE(waitFor([&] { return notes.listening(); }, 10000));
    QApplication::processEvents();
    const int beforeALook = notes.serverStatements();
    ASSERT_EQ(notes.readFolders().size(), 88);
    const int aLook = notes.serverStatements() - beforeALook;
    ASSERT_GT(aLook, 0);

    const int beforeTheWrite = notes.serverStatements();
    QProcess bob;
    bob.start(QStringLiteral(NOTES_WRITER), {m_target, QStringLiteral("edit"), QStringLiteral("8"), QStringLiteral("bob"),
                                             QStringLiteral("title"), QStringLiteral("Bob's list")});
    ASSERT_TRUE(bob.waitForFinished(30000));
    ASSERT_EQ(bob.readAllStandardOutput().trimmed(), QByteArray("written"));
    ASSERT_TRUE(waitFor([&] { return m_window->folder(7)->caption() == QStringLiteral("Bob's list"); }, 1000));
    EXPECT_EQ(notes.serverStatements() - beforeTheWrite, aLook);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(ServerWall, TheOptionsFileNamesTheServerWhenTheCommandLineNamesNothing)
{
    TestEnvironment::writeFile(m_programDir.filePath(QStringLiteral("quillbox.INI")),
                               QStringLiteral("[Configuration]\nNotesServer=%1\n").arg(m_target).toUtf8());
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "connected ahead" : "connected by the open");
        std::optional<NotesServerConnecting> connecting;
        connectAhead(connecting, ahead, QString(), m_program);
        ASSERT_EQ(connecting.has_value(), ahead);
        ASSERT_TRUE(start(QString(), connecting ? &*connecting : nullptr));
        EXPECT_TRUE(m_window->notes().isServer());
        expectTaken(connecting);
        EXPECT_EQ(m_window->notes().readFolders().size(), 88);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
        m_window->close();
        m_window.reset();
    }
}

// Named, with the reason, and the notes on this computer one answer away.
TEST_F(ServerWall, AServerThatCannotBeReachedIsNamedAndTheNotesFileOpensInstead)
{
    const int nobodyListens = m_server->port() == 1 ? 2 : 1;
    const QString target = QStringLiteral("postgresql://127.0.0.1:%1/office").arg(nobodyListens);
    m_choice = 0;  // Open the Notes File
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "connected ahead" : "connected by the open");
        m_messages.clear();
        std::optional<NotesServerConnecting> connecting;
        connectAhead(connecting, ahead, target, m_program);
        ASSERT_TRUE(start(target, connecting ? &*connecting : nullptr));
        ASSERT_EQ(m_messages.size(), 2) << m_messages.join(u'\n').toStdString();
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("The notes server office on 127.0.0.1 cannot be reached")))
            << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[1].contains(QStringLiteral("notes file"))) << m_messages[1].toStdString();
        EXPECT_FALSE(m_window->notes().isServer());
        EXPECT_TRUE(QFile::exists(m_window->notes().fileName()));
        EXPECT_EQ(m_window->folder(0)->caption(), QStringLiteral("No. 1"));
        expectTaken(connecting);
        m_window->close();
        m_window.reset();
    }
}

// A role that may only read gets a read-only file's behaviour, and the wall says why, naming the server.
TEST_F(ServerWall, ARoleThatMayOnlyReadIsToldWhyOnTheWall)
{
    const QString role = QStringLiteral("reader_") + m_serverDatabase;
    ASSERT_TRUE(start(m_target));  // the notes are made by a role that may write them
    ASSERT_TRUE(m_server->admin(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN; GRANT SELECT ON ALL "
                                               "TABLES IN SCHEMA public TO %1")
                                    .arg(role),
                                m_serverDatabase));
    EXPECT_TRUE(m_window->serverNotice().isEmpty()) << m_window->serverNotice().toStdString();
    m_window->close();
    m_window.reset();

    ASSERT_TRUE(start(m_server->target(m_serverDatabase, role)));
    ASSERT_TRUE(m_window->notes().isServer());
    EXPECT_TRUE(m_window->notes().isReadOnly());
    EXPECT_EQ(m_window->serverNotice(),
              QStringLiteral("You may only read the notes on the notes server %1 on this computer: your role there may "
                             "not change them.")
                  .arg(m_serverDatabase));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
    // The note itself says so as a read-only file's does, and takes no typing.
    m_window->folderClick(4);
    NoteWindow *note = m_window->noteWindow();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(waitFor([&] { return note->isVisible(); }, 10000));
    EXPECT_TRUE(note->windowTitle().endsWith(QStringLiteral("read-only"))) << note->windowTitle().toStdString();
    EXPECT_TRUE(note->fieldEdit(1)->locked());
    QTest::keyClicks(note->fieldEdit(1)->activeEdit(), QStringLiteral("typed"));
    EXPECT_FALSE(note->dataHasChanged());
}

// Written by another program of its own on the same server.
QByteArray editElsewhere(const QString &target, int number, const QString &field, const QString &text)
{
    QProcess bob;
    bob.start(QStringLiteral(NOTES_WRITER), {target, QStringLiteral("edit"), QString::number(number), QStringLiteral("bob"),
                                             field, text});
    if (!bob.waitForFinished(30000)) {
        bob.kill();
        return "did not end";
    }
    return bob.readAllStandardOutput().trimmed();
}

// The server stopped as a crash stops it while a note has changes: nothing typed is lost, the wall
// says so, and once the server is back the note is written and the wall follows again.
TEST_F(ServerWall, ANoteTheServerCouldNotTakeStaysOpenAndIsWrittenOnceTheServerIsBack)
{
    ASSERT_TRUE(start(m_target));
    NoteWindow *note = openNoteTwelveTyping(QStringLiteral("typed while the server went"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(m_window->serverNotice().isEmpty());

    QString why;
    ASSERT_TRUE(m_server->stopImmediately(&why)) << why.toStdString();
    Finally restart([&] {
        if (!m_server->isRunning()) {
            EXPECT_TRUE(m_server->startAgain(&why)) << why.toStdString();
        }
    });
    EXPECT_TRUE(waitFor([&] { return !m_window->serverNotice().isEmpty(); }, 10000)) << "the wall said nothing";
    EXPECT_TRUE(m_window->serverNotice().contains(m_window->notes().placeName()))
        << m_window->serverNotice().toStdString();

    // Closing tries to write: it fails, says why, and the note stays with its changes and its copy here.
    m_messages.clear();
    EXPECT_FALSE(note->close());
    // One message, about the note: the day's backup waits for the server without a box of its own.
    EXPECT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
    const auto aboutTheNote = [&] { return m_messages.filter(QStringLiteral("No. 12")); };
    ASSERT_EQ(aboutTheNote().size(), 1) << m_messages.join(u'\n').toStdString();
    EXPECT_TRUE(aboutTheNote()[0].contains(englishText(MessageId::NoteWaitsForServer)))
        << aboutTheNote()[0].toStdString();
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->dataHasChanged());
    EXPECT_EQ(note->currentNote().body, QStringLiteral("typed while the server went"));
    m_window->session()->copyForRecovery();
    m_window->recovery()->flush();
    const QList<RecoveryCopy> copies = m_window->recovery()->copiesFor(m_window->notes().fileName(), nullptr);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].mine.body, QStringLiteral("typed while the server went"));

    ASSERT_TRUE(m_server->startAgain(&why)) << why.toStdString();
    // Written without a word from the user, and the wall says nothing any more.
    EXPECT_TRUE(waitFor([&] { return !note->dataHasChanged(); }, 20000)) << "the note was not written";
    EXPECT_TRUE(waitFor([&] { return m_window->serverNotice().isEmpty(); }, 10000));
    TestNotesHost host;
    Engine engine;
    NotesDatabase reader(host, engine);
    ASSERT_TRUE(reader.openDatabaseFile(m_target));
    EXPECT_EQ(reader.readNote(12).note.body, QStringLiteral("typed while the server went"));
    m_window->recovery()->flush();
    EXPECT_TRUE(m_window->recovery()->copiesFor(m_window->notes().fileName(), nullptr).isEmpty());

    // Listening again: another program's write shows on the wall.
    ASSERT_EQ(editElsewhere(m_target, 7, QStringLiteral("title"), QStringLiteral("After the restart")), "written");
    EXPECT_TRUE(waitFor([&] { return m_window->folder(6)->caption() == QStringLiteral("After the restart"); }, 1000));
    EXPECT_EQ(aboutTheNote().size(), 1) << m_messages.join(u'\n').toStdString();
}

// A server that hangs rather than refuses (every process of it stopped): closing a changed note holds the
// window no longer than the answer's bound, the wall says the server cannot be reached, nothing typed is lost,
// and the note is written once the server answers again.
TEST_F(ServerWall, AServerThatHangsHoldsTheWindowNoLongerThanTheBound)
{
    ASSERT_TRUE(start(m_target));
    NoteWindow *note = openNoteTwelveTyping(QStringLiteral("typed while the server hung"));
    ASSERT_NE(note, nullptr);

    FrozenServer frozen(*m_server, 60000);
    ASSERT_TRUE(frozen.isFrozen()) << frozen.why().toStdString();
    // The window's thread: the longest it went without running a timer of its own.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
    });
    sinceTick.start();
    ticker.start(50);
    m_messages.clear();
    int closed = -1;
    QTimer::singleShot(0, note, [&] { closed = note->close() ? 1 : 0; });
    ASSERT_TRUE(waitFor([&] { return closed >= 0; }, 50000)) << "closing never came back";
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(waitFor([&] { return !m_window->serverNotice().isEmpty(); }, 5000)) << "the wall said nothing";
    QTest::qWait(PgSession::kConnectAgainMs + 500);
    // One message, about the note; the day's backup waits for the server without a box of its own.
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
    EXPECT_TRUE(m_messages[0].contains(englishText(MessageId::NoteWaitsForServer))) << m_messages[0].toStdString();
    const int bound = PgConnection::Limits().answerMilliseconds();
    EXPECT_LE(longest, bound + 1000);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->dataHasChanged());
    frozen.thaw();

    EXPECT_TRUE(waitFor([&] { return !note->dataHasChanged(); }, 20000)) << "the note was not written";
    EXPECT_TRUE(waitFor([&] { return m_window->serverNotice().isEmpty(); }, 10000));
    TestNotesHost host;
    Engine engine;
    NotesDatabase reader(host, engine);
    ASSERT_TRUE(reader.openDatabaseFile(m_target));
    EXPECT_EQ(reader.readNote(12).note.body, QStringLiteral("typed while the server hung"));
}

// The server back, but refusing this program when it connects again (its login, its database, TLS): the note
// waits for it as for a server that went, says why in the user's words, keeps its recovery copy here, and is
// written once the server lets the program in again.
TEST_F(ServerWall, ANoteARefusingServerWouldNotTakeWaitsForItAsForAServerThatWent)
{
    QTemporaryDir certificates;
    ASSERT_TRUE(certificates.isValid());
    QString root, why;
    ThrowAwayServer::Tls tls;
    ASSERT_TRUE(ThrowAwayServer::makeCertificates(certificates.path(), QStringLiteral("localhost"), &root, &tls, &why))
        << why.toStdString();
    const std::unique_ptr<ThrowAwayServer> withTls = ThrowAwayServer::start(&why, tls);
    ASSERT_TRUE(withTls) << why.toStdString();
    const QString overTls = withTls->freshDatabase();
    ASSERT_FALSE(overTls.isEmpty());

    // The notes of a role of their own, which an administrator may stop letting in.
    const QString role = QStringLiteral("writer_") + m_serverDatabase;
    ASSERT_TRUE(m_server->admin(QStringLiteral("CREATE ROLE %1 LOGIN; ALTER DATABASE %2 OWNER TO %1").arg(role, m_serverDatabase),
                                QStringLiteral("postgres"), &why))
        << why.toStdString();
    const QString renamed = m_server->freshDatabase();
    ASSERT_FALSE(renamed.isEmpty());
    const auto admin = [&](const QString &sql, QString *failed) { return m_server->admin(sql, QStringLiteral("postgres"), failed); };
    const auto endSessions = [&](const QString &where, QString *failed) {
        return admin(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE %1 AND pid <> pg_backend_pid()")
                         .arg(where),
                     failed);
    };
    const struct
    {
        const char *name;
        QString target;
        MessageId told;
        std::function<bool(QString *)> refuse;
        std::function<bool(QString *)> letIn;
    } cases[] = {
        {"the role may no longer log in", m_server->target(m_serverDatabase, role), MessageId::ServerLoginRefused,
         [&](QString *failed) {
             return admin(QStringLiteral("ALTER ROLE %1 NOLOGIN").arg(role), failed)
                    && endSessions(QStringLiteral("usename = '%1'").arg(role), failed);
         },
         [&](QString *failed) { return admin(QStringLiteral("ALTER ROLE %1 LOGIN").arg(role), failed); }},
        {"the database is no longer there", m_server->target(renamed), MessageId::ServerNoDatabase,
         [&](QString *failed) {
             return admin(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(renamed), failed)
                    && endSessions(QStringLiteral("datname = '%1'").arg(renamed), failed)
                    && admin(QStringLiteral("ALTER DATABASE %1 RENAME TO %1_away").arg(renamed), failed)
                    && admin(QStringLiteral("ALTER DATABASE %1_away ALLOW_CONNECTIONS true").arg(renamed), failed);
         },
         [&](QString *failed) { return admin(QStringLiteral("ALTER DATABASE %1_away RENAME TO %1").arg(renamed), failed); }},
        {"the server started again without TLS",
         withTls->tcpTarget(overTls, QString::fromLatin1(ThrowAwayServer::kAdmin), QString::fromLatin1(ThrowAwayServer::kAdminPassword))
             + QStringLiteral(" sslmode=require"),
         MessageId::ServerWithoutTls,
         [&](QString *failed) { return withTls->stopImmediately(failed) && withTls->startAgain(failed, QStringLiteral(" -c ssl=off")); },
         [&](QString *failed) { return withTls->stopImmediately(failed) && withTls->startAgain(failed); }},
    };
    const QString typed = QStringLiteral("typed before the server turned us away");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(c.target));
        NoteWindow *note = openNoteTwelveTyping(typed);
        ASSERT_NE(note, nullptr);
        bool refused = false;
        Finally letIn([&] {
            if (refused) {
                EXPECT_TRUE(c.letIn(&why)) << why.toStdString();
            }
        });
        ASSERT_TRUE(refused = c.refuse(&why)) << why.toStdString();
        // The wall says the server turns Quillbox away once its listener has heard that, not that it is gone.
        const QString turnsAway = englishText(MessageId::ServerTurnsAway).arg(m_window->notes().placeName());
        EXPECT_TRUE(waitFor([&] { return m_window->serverNotice() == turnsAway; }, 10000))
            << m_window->serverNotice().toStdString();

        // Until the program has heard the refusal itself, a close may say that the server went; each close says
        // one thing, and none ever asks the user to save the note elsewhere.
        const QString refusal = englishText(c.told).arg(m_window->notes().placeName());
        QString said;
        bool closed = false;
        bool toldToSaveElsewhere = false;
        const QDeadlineTimer deadline(15000);
        while (!closed && !said.contains(refusal) && !deadline.hasExpired()) {
            QTest::qWait(250);
            m_messages.clear();
            closed = note->close();
            said = m_messages.join(u'\n');
            toldToSaveElsewhere = toldToSaveElsewhere || said.contains(englishText(MessageId::NoteNotSavedStaysOpen))
                                  || said.contains(englishText(MessageId::NoteNotSavedOnServerStaysOpen));
        }
        EXPECT_FALSE(closed);
        EXPECT_FALSE(toldToSaveElsewhere);
        EXPECT_EQ(m_messages.size(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(refusal)) << said.toStdString();
        EXPECT_TRUE(said.contains(englishText(MessageId::NoteWaitsForServerToLetIn))) << said.toStdString();
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->dataHasChanged());
        EXPECT_EQ(note->currentNote().body, typed);
        m_window->session()->copyForRecovery();
        m_window->recovery()->flush();
        const QList<RecoveryCopy> copies = m_window->recovery()->copiesFor(m_window->notes().fileName(), nullptr);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(copies[0].mine.body, typed);

        ASSERT_TRUE(c.letIn(&why)) << why.toStdString();
        refused = false;
        EXPECT_TRUE(waitFor([&] { return !note->dataHasChanged(); }, 20000)) << "the note was not written";
        EXPECT_TRUE(waitFor([&] { return m_window->serverNotice().isEmpty(); }, 10000));
        TestNotesHost host;
        Engine engine;
        NotesDatabase reader(host, engine);
        ASSERT_TRUE(reader.openDatabaseFile(c.target));
        EXPECT_EQ(reader.readNote(12).note.body, typed);
        m_window->recovery()->flush();
        EXPECT_TRUE(m_window->recovery()->copiesFor(m_window->notes().fileName(), nullptr).isEmpty());
        m_window->close();
        m_window.reset();
    }
}

// A write the server itself refuses (the role's right to change the notes taken away meanwhile) is told as
// the server's, not a notes file's, and the note stays open with its changes.
TEST_F(ServerWall, AWriteTheServerRefusesIsToldOfTheServerAndTheNoteStaysOpen)
{
    const QString role = QStringLiteral("writer_") + m_serverDatabase;
    ASSERT_TRUE(start(m_target));  // the notes are made by the database's owner
    m_window->close();
    m_window.reset();
    QString why;
    ASSERT_TRUE(m_server->admin(QStringLiteral("CREATE ROLE %1 LOGIN; GRANT SELECT, UPDATE ON ALL TABLES IN SCHEMA public TO %1")
                                    .arg(role),
                                m_serverDatabase, &why))
        << why.toStdString();
    ASSERT_TRUE(start(m_server->target(m_serverDatabase, role)));
    ASSERT_FALSE(m_window->notes().isReadOnly());
    NoteWindow *note = openNoteTwelveTyping(QStringLiteral("typed before the right went"));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(m_server->admin(QStringLiteral("REVOKE UPDATE ON ALL TABLES IN SCHEMA public FROM %1").arg(role), m_serverDatabase,
                                &why))
        << why.toStdString();

    m_messages.clear();
    EXPECT_FALSE(note->close());
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
    EXPECT_TRUE(m_messages[0].contains(englishText(MessageId::NoteNotSavedOnServerStaysOpen))) << m_messages[0].toStdString();
    EXPECT_FALSE(m_messages[0].contains(QStringLiteral("notes file"))) << m_messages[0].toStdString();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->currentNote().body, QStringLiteral("typed before the right went"));
}

// What notes_writer printed, or why it did not end.
QString writeWith(const QStringList &arguments)
{
    QProcess writer;
    writer.start(QStringLiteral(NOTES_WRITER), arguments);
    if (!writer.waitForFinished(30000)) {
        writer.kill();
        return QStringLiteral("did not end");
    }
    return QString::fromLocal8Bit(writer.readAllStandardOutput()).trimmed();
}

// A notes file with one note that holds text, made by a program of its own.
QString notesFileWithABody(const QString &path, const QString &body)
{
    const QString made = writeWith({path, QStringLiteral("create")});
    if (!made.isEmpty())
        return made;
    return writeWith({path, QStringLiteral("edit"), QStringLiteral("3"), QStringLiteral("carol"), QStringLiteral("title"),
                      QStringLiteral("Carol's"), QStringLiteral("body"), body});
}

// From the wall's menu: onto an empty server at once, over notes with text only after the question.
TEST_F(ServerWall, ImportAndExportReplaceNotesWithTextOnlyWhenTheUserSaysSo)
{
    const QString file = m_programDir.filePath(QStringLiteral("carol.MDB"));
    ASSERT_EQ(notesFileWithABody(file, QStringLiteral("from the file")), QStringLiteral("written"));
    ASSERT_TRUE(start(m_target));

    EXPECT_TRUE(m_window->importNotesFile(file));
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("are now on the notes server"))) << m_messages[0].toStdString();
    EXPECT_EQ(m_window->folder(2)->caption(), QStringLiteral("Carol's"));
    ASSERT_EQ(writeWith({m_target, QStringLiteral("edit"), QStringLiteral("3"), QStringLiteral("bob"),
                         QStringLiteral("body"), QStringLiteral("bob's on the server")}),
              QStringLiteral("written"));

    const struct
    {
        const char *name;
        bool import;
        int answer;  // 0 Replace, 1 Cancel
        bool done;
    } cases[] = {
        {"export, cancelled", false, 1, false},
        {"import, cancelled", true, 1, false},
        {"export, replaced", false, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        m_choice = c.answer;
        EXPECT_EQ(c.import ? m_window->importNotesFile(file) : m_window->exportNotesFile(file), c.done);
        ASSERT_FALSE(m_messages.isEmpty());
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("holds 1 notes with text"))) << m_messages[0].toStdString();
        EXPECT_EQ(m_window->notes().readNote(3).note.body, QStringLiteral("bob's on the server"));
    }
    EXPECT_EQ(m_window->notes().readRecordsFromCopy(file).value(2).value(int(NoteField::Memo) - 1).toString(),
              QStringLiteral("bob's on the server"));
}

// Quillbox run as a second program with no window in language; its exit code, and all it said in said.
int quillbox(const QStringList &arguments, QString *said, const char *language = "en_GB.UTF-8")
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(language));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUILLBOX_BINARY), arguments);
    if (!program.waitForFinished(30000)) {
        program.kill();
        return -1;
    }
    *said = QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
    return program.exitCode();
}

// The same from the command line, as a second program with no window.
TEST_F(ServerWall, TheCommandLineImportsAndExportsAndReplacesOnlyWithReplace)
{
    const QString file = m_programDir.filePath(QStringLiteral("carol.MDB"));
    ASSERT_EQ(notesFileWithABody(file, QStringLiteral("from the file")), QStringLiteral("written"));
    QString said;
    // An empty database takes the notes at once.
    ASSERT_EQ(quillbox({QStringLiteral("--import"), file, m_target}, &said), 0) << said.toStdString();
    ASSERT_EQ(writeWith({m_target, QStringLiteral("edit"), QStringLiteral("5"), QStringLiteral("bob"),
                         QStringLiteral("body"), QStringLiteral("bob's")}),
              QStringLiteral("written"));
    EXPECT_EQ(quillbox({QStringLiteral("--import"), file, m_target}, &said), 1);
    EXPECT_TRUE(said.contains(QStringLiteral("--replace"))) << said.toStdString();
    // In the user's language, as the wall says it.
    EXPECT_EQ(quillbox({QStringLiteral("--import"), file, m_target}, &said, "de_DE.UTF-8"), 1);
    EXPECT_TRUE(said.contains(QStringLiteral("wurden nicht auf den Notizen-Server"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Notizen mit Text; --replace ersetzt sie"))) << said.toStdString();
    EXPECT_EQ(quillbox({QStringLiteral("--import"), file, m_target, QStringLiteral("--replace")}, &said), 0)
        << said.toStdString();
    const QString back = m_programDir.filePath(QStringLiteral("back.MDB"));
    EXPECT_EQ(quillbox({QStringLiteral("--export"), m_target, back}, &said), 0) << said.toStdString();
    EXPECT_EQ(quillbox({QStringLiteral("--export"), m_target, back}, &said), 1) << said.toStdString();
    EXPECT_EQ(quillbox({QStringLiteral("--import"), file}, &said), 2) << said.toStdString();
    EXPECT_TRUE(said.startsWith(QStringLiteral("usage: quillbox --import"))) << said.toStdString();
    EXPECT_EQ(quillbox({QStringLiteral("--import"), file}, &said, "de_DE.UTF-8"), 2) << said.toStdString();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Aufruf: quillbox --import NOTIZDATEI"))) << said.toStdString();

    ASSERT_TRUE(start(back));
    EXPECT_FALSE(m_window->notes().isServer());
    EXPECT_EQ(m_window->notes().readNote(3).note.body, QStringLiteral("from the file"));
    EXPECT_EQ(m_window->notes().readNote(5).note.body, QString());
}

// The server's name is worded in the user's language, whether it was reached or refused the notes, and
// what the server itself said stands in for the engine's English.
TEST_F(ServerWall, AGermanRunNamesTheServerInGerman)
{
    const QString file = m_programDir.filePath(QStringLiteral("carol.MDB"));
    ASSERT_EQ(notesFileWithABody(file, QStringLiteral("from the file")), QStringLiteral("written"));
    QString said;
    ASSERT_EQ(quillbox({QStringLiteral("--import"), file, m_target}, &said), 0) << said.toStdString();
    const QString missing = m_serverDatabase + QStringLiteral("_gone");
    const struct
    {
        const char *name;
        QString server;
        QString shown;
    } cases[] = {
        {"reached, and holding notes", m_target,
         QStringLiteral("Notizen-Server %1 auf diesem Computer gebracht").arg(m_serverDatabase)},
        {"no such database", m_server->target(missing),
         QStringLiteral("Der Notizen-Server %1 auf diesem Computer hat keine solche Datenbank.").arg(missing)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quillbox({QStringLiteral("--import"), file, c.server}, &said, "de_DE.UTF-8"), 1);
        EXPECT_TRUE(said.contains(c.shown)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("this computer"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("The server"))) << said.toStdString();
    }
}

// Quillbox started in a process of its own by another user (a HOME of their own) on target; what it
// said, one message a line, once its start is over and it has quit.
QStringList anotherUsersStart(const QString &home, const QString &target)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    QProcess other;
    other.setProcessEnvironment(env);
    other.start(QStringLiteral(NOTE_TYPER), {home + QStringLiteral("/quillbox"), target, QStringLiteral("--restore")});
    if (!other.waitForFinished(30000)) {
        other.kill();
        other.waitForFinished(5000);
        ADD_FAILURE() << "the other user's Quillbox did not end";
    } else if (other.exitStatus() != QProcess::NormalExit || other.exitCode() != 0) {
        ADD_FAILURE() << "the other user's Quillbox failed: " << other.readAllStandardError().toStdString();
    }
    return QString::fromLocal8Bit(other.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// As a user does it: Back Up Now, a note changed, Restore from a Backup, refused while another
// Quillbox is in and done once it has gone. The server holds the backup's notes, and each other
// user, a role that may only read too, is told at their next start, once.
TEST_F(ServerWall, RestoreFromTheMenuPutsTheBackupOnTheServerAndEachOtherUserIsToldOnce)
{
    m_user = QStringLiteral("alice");
    ASSERT_TRUE(start(m_target));
    ASSERT_EQ(editElsewhere(m_target, 4, QStringLiteral("body"), QStringLiteral("as backed up")), "written");
    m_messages.clear();
    ASSERT_TRUE(fromTheMenu(MessageId::BackUpNowCommand, [&] { return !m_messages.isEmpty(); }, 30000));
    ASSERT_EQ(m_messages.size(), 1);
    ASSERT_TRUE(m_messages[0].startsWith(englishText(MessageId::BackupMade).section(QLatin1Char('%'), 0, 0)))
        << m_messages[0].toStdString();

    m_window->folderClick(3);
    ASSERT_NE(m_window->noteWindow(), nullptr);
    note().fieldEdit(1)->setText(QStringLiteral("changed after the backup"));
    ASSERT_TRUE(note().close());
    ASSERT_EQ(m_window->notes().readNote(4).note.body, QStringLiteral("changed after the backup"));

    const auto restoreFromTheMenu = [&] {
        m_messages.clear();
        const ModalAnswer choose = whenModal([](QWidget *modal) {
            auto *list = modal->findChild<QListWidget *>(QStringLiteral("backupList"));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 1);
            const auto *explained = modal->findChild<QLabel *>();
            ASSERT_NE(explained, nullptr);
            EXPECT_EQ(explained->text().toStdString(), englishText(MessageId::RestoreExplainedOnServer).toStdString());
            modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        return fromTheMenu(MessageId::RestoreCommand, [&] { return !m_messages.isEmpty(); }, 30000);
    };
    // Another Quillbox is in, with no note open: refused, in words that are true on a server.
    {
        QProcess bob;
        bob.start(QStringLiteral(NOTES_WRITER), {m_target, QStringLiteral("hold-marks"), QStringLiteral("bob"),
                                                 QStringLiteral("0")});
        ASSERT_TRUE(bob.waitForReadyRead(30000));
        ASSERT_EQ(bob.readAllStandardOutput().trimmed(), QByteArray("ready"));
        ASSERT_TRUE(restoreFromTheMenu());
        ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
        EXPECT_EQ(m_messages[0].toStdString(), englishText(MessageId::NotRestoredUserNamedOnServer)
                                                   .arg(QString::fromLatin1(ThrowAwayServer::kAdmin))
                                                   .toStdString());
        EXPECT_EQ(m_window->notes().readNote(4).note.body, QStringLiteral("changed after the backup"));
        bob.kill();
        ASSERT_TRUE(bob.waitForFinished(10000));
        ASSERT_TRUE(waitFor([&] { return m_window->notes().othersOnServer().isEmpty(); }, 10000));
    }
    ASSERT_TRUE(restoreFromTheMenu());
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
    EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("The notes on the notes server were restored from ")))
        << m_messages[0].toStdString();
    EXPECT_EQ(m_window->noteBackups().list().size(), 2) << "the notes as they were are backed up first";
    m_window->close();
    m_window.reset();
    {
        TestNotesHost host;
        Engine engine;
        NotesDatabase reader(host, engine);
        ASSERT_TRUE(reader.openDatabaseFile(m_target));
        EXPECT_EQ(reader.readNote(4).note.body, QStringLiteral("as backed up"));
    }

    // Roles as the README makes them for a team: readers may select, writers select and update.
    const QString readerRole = QStringLiteral("reader_") + m_serverDatabase;
    const QString writerRole = QStringLiteral("writer_") + m_serverDatabase;
    ASSERT_TRUE(m_server->admin(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN; GRANT SELECT ON ALL "
                                               "TABLES IN SCHEMA public TO %1; DROP ROLE IF EXISTS %2; CREATE ROLE %2 "
                                               "LOGIN; GRANT SELECT, UPDATE ON ALL TABLES IN SCHEMA public TO %2")
                                    .arg(readerRole, writerRole),
                                m_serverDatabase));
    const struct
    {
        const char *name;
        QString target;
    } others[] = {
        {"a role that may only read", m_server->target(m_serverDatabase, readerRole)},
        {"a role that may write the notes", m_server->target(m_serverDatabase, writerRole)},
        {"the role that owns the database", m_target},
    };
    for (const auto &other : others) {
        SCOPED_TRACE(other.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const auto told = [](const QStringList &said) {
            return said.filter(QStringLiteral("restored the notes")).join(u'\n');
        };
        const QStringList first = anotherUsersStart(home.path(), other.target);
        EXPECT_TRUE(told(first).startsWith(QStringLiteral("alice restored the notes on the notes server at ")))
            << first.join(u'\n').toStdString();
        const QStringList second = anotherUsersStart(home.path(), other.target);
        EXPECT_EQ(told(second).toStdString(), "") << "told again at the next start";
    }
}

// A backup killed while it is being built leaves its files behind; the next look clears them, but
// never those of a backup another process is building just now, nor a file of another name.
TEST_F(ServerWall, AKilledBackupsFilesAreClearedButNotThoseOfABackupStillBeingBuilt)
{
    ASSERT_TRUE(start(m_target));
    Backups &backups = m_window->noteBackups();
    const QDir folder(backups.folder());
    const QString usersOwn = folder.filePath(QStringLiteral(".quillbox-2027-03-04-065959.MDB-1.part.buildings"));
    QProcess builder;
    builder.start(QStringLiteral(NOTES_WRITER), {m_target, QStringLiteral("backup-and-hold"), m_window->dataFolder()});
    ASSERT_TRUE(builder.waitForReadyRead(30000)) << "the backup never got under way";
    ASSERT_EQ(builder.readAllStandardOutput().trimmed(), QByteArray("held"));
    TestEnvironment::writeFile(usersOwn, "mine");
    const auto ours = [&] { return folder.entryList({QStringLiteral(".quillbox-*")}, QDir::Files | QDir::Hidden); };
    const std::string underWay = ours().join(u' ').toStdString();
    ASSERT_EQ(ours().filter(QRegularExpression(QStringLiteral("\\.MDB-\\d+\\.part\\.building$"))).size(), 1) << underWay;

    EXPECT_EQ(backups.clearLeftovers(), 0);
    EXPECT_EQ(ours().join(u' ').toStdString(), underWay);

    ::kill(static_cast<pid_t>(builder.processId()), SIGKILL);
    ASSERT_TRUE(builder.waitForFinished(10000));
    EXPECT_EQ(backups.clearLeftovers(), 1);
    EXPECT_EQ(ours().join(u' ').toStdString(), QFileInfo(usersOwn).fileName().toStdString());
    EXPECT_TRUE(backups.list().isEmpty());
}

// A server's backups are this user's, in a folder named for the server's database.
TEST_F(ServerWall, BackUpNowOnAServerMakesABackupTheListShows)
{
    ASSERT_TRUE(start(m_target)) << m_messages.join(u'\n').toStdString();
    ASSERT_TRUE(m_window->notes().isServer());
    QString made;
    DbError error;
    ASSERT_TRUE(m_window->noteBackups().backUpNow({}, &error, &made)) << error.description.toStdString();
    EXPECT_TRUE(made.startsWith(m_window->dataFolder() + QStringLiteral("/backups/server-") + m_serverDatabase))
        << made.toStdString();
    const QList<Backups::Entry> listed = m_window->noteBackups().list();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].path, made);
    QDir(m_window->noteBackups().folder()).removeRecursively();
}

}
