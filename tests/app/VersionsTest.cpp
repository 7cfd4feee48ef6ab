// A note's earlier versions, as the backups hold them, and what another
// user's restore took back from this one.
#include "app/Backups.h"
#include "controls/NoteTextEdit.h"
#include "notesdb/NotesFileUsers.h"
#include "notewindow/EarlierVersionsDialog.h"
#include "tests/app/WallFixture.h"
#include "tests/support/WhenModal.h"
#include "util/SystemText.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

class Versions : public Wall
{
protected:
    void SetUp() override
    {
        Wall::SetUp();
        QDir(m_window->noteBackups().folder()).removeRecursively();
    }
    void put(int number, QString user, const QString &body)
    {
        const Note base = stored(number);
        Note n = base;
        n.title = QStringLiteral("Plan %1").arg(number);
        n.body = body;
        // Written by user's program, on the same file and clock.
        NotesSettings theirs;
        theirs.userName = std::move(user);
        theirs.clock = &m_window->services().clock();
        NotesDatabase writer(m_window->notesHost(), m_engine, theirs);
        writer.useOpened(m_window->notes().opened());
        ASSERT_EQ(writer.writeNote(n, base).status, NoteWrite::Written);
    }
    // Waits in the dialog until every backup was read; false when the deadline passed first.
    static bool allRead(EarlierVersionsDialog *dialog)
    {
        return waitFor([dialog] { return !dialog->reading(); }, 10000);
    }
    // Another user's program, in a process of its own; its printed last line.
    QByteArray otherUser(const QStringList &arguments)
    {
        QProcess other;
        other.start(QStringLiteral(NOTES_WRITER), QStringList{m_database} + arguments);
        if (!other.waitForFinished(30000))
            return "never ended";
        return other.readAllStandardOutput().trimmed().split('\n').last();
    }
    void restart()
    {
        m_window->close();
        m_window.reset();
        m_window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, m_database, m_responder});
        ASSERT_TRUE(m_window->start());
        m_window->show();
        QApplication::processEvents();
    }
};

TEST_F(Versions, EarlierVersionsListsANoteFromThreeBackupsAndTakesOneBack)
{
    const struct
    {
        const char *user;
        const char *body;
        QTime at;
    } kept[] = {
        {"alice", "monday", QTime(9, 0)},
        {"bob", "tuesday\r\nsecond line", QTime(10, 0)},
        {"carol", "wednesday", QTime(11, 0)},
    };
    for (const auto &k : kept) {
        put(10, QString::fromLatin1(k.user), QString::fromLatin1(k.body));
        backUp(k.at);
    }
    put(10, QStringLiteral("dave"), QStringLiteral("thursday"));
    m_window->folderClick(9);
    ASSERT_TRUE(note().isVisible());
    {
        const ModalAnswer versions = whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<EarlierVersionsDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(allRead(dialog)) << "the backups were never read";
            ASSERT_EQ(dialog->count(), 3);
            // Newest first: when, who, the first line; the chosen one's text below.
            for (int row = 0; row < 3; ++row) {
                const auto &k = kept[2 - row];
                QTreeWidgetItem *item = dialog->list()->topLevelItem(row);
                SCOPED_TRACE(k.body);
                EXPECT_TRUE(item->text(0).endsWith(k.at.toString(QStringLiteral("HH:mm:ss")))) << item->text(0).toStdString();
                EXPECT_EQ(item->text(1), QString::fromLatin1(k.user));
                EXPECT_EQ(item->text(2), QString::fromLatin1(k.body).section(QLatin1Char('\r'), 0, 0));
                dialog->list()->setCurrentItem(item);
                EXPECT_EQ(dialog->textView()->toPlainText(), QString::fromLatin1(k.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                EXPECT_TRUE(dialog->textView()->isReadOnly());
            }
            // The oldest is taken.
            dialog->list()->setCurrentItem(dialog->list()->topLevelItem(2));
            dialog->takeButton()->click();
        });
        note().action(NoteCommand::EarlierVersions)->trigger();
    }
    EXPECT_EQ(note().currentNote().body, QStringLiteral("monday"));
    // Reading them left nothing beside the backups.
    EXPECT_TRUE(QDir(m_window->noteBackups().folder()).entryList({QStringLiteral("*.LDB"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden).isEmpty());
    NoteTextEdit *body = note().fieldEdit(1);
    QTest::keyClick(body->activeEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(note().currentNote().body, QStringLiteral("thursday"));
    QTest::keyClick(body->activeEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(note().currentNote().body, QStringLiteral("monday"));
    // Closing writes it, through the usual compare, as this user's.
    ASSERT_TRUE(note().close());
    EXPECT_EQ(stored(10).body, QStringLiteral("monday"));
    EXPECT_EQ(stored(10).lastModifiedBy, m_window->notes().userName());
}

TEST_F(Versions, ANoteWithoutBackupsSaysSoAndTakesNothing)
{
    put(3, QStringLiteral("alice"), QStringLiteral("only now"));
    m_window->folderClick(2);
    {
        const ModalAnswer versions = whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<EarlierVersionsDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(allRead(dialog));
            EXPECT_EQ(dialog->count(), 0);
            EXPECT_EQ(dialog->statusLine()->text(), QStringLiteral("No backup holds this note yet."));
            EXPECT_FALSE(dialog->takeButton()->isEnabled());
            dialog->reject();
        });
        note().earlierVersions();
    }
    EXPECT_EQ(note().currentNote().body, QStringLiteral("only now"));
    EXPECT_FALSE(note().dataHasChanged());
}

// Bob backs up; Alice (this program's user) edits note 10 and quits; Bob
// restores; Alice's next start names her note and brings its text back.
TEST_F(Versions, ARestoreByAnotherUserIsToldAtTheNextStartAndHerTextComesBack)
{
    const QString alice = m_window->notes().userName();
    put(11, QStringLiteral("carol"), QStringLiteral("carol's first"));
    QTemporaryDir bobsData;
    const QString bobsBackup = QString::fromUtf8(otherUser({QStringLiteral("backup-once"), bobsData.path()}));
    ASSERT_TRUE(QFileInfo::exists(bobsBackup)) << bobsBackup.toStdString();
    // Alice types into note 10; carol changes note 11 after the backup too.
    m_window->folderClick(9);
    note().fieldEdit(1)->setText(QStringLiteral("Alice's afternoon of work"));
    ASSERT_TRUE(note().close());
    put(11, QStringLiteral("carol"), QStringLiteral("carol's second"));
    m_window->close();
    m_window.reset();
    ASSERT_EQ(otherUser({QStringLiteral("restore-as"), QStringLiteral("bob"), bobsBackup, bobsData.path()}), QByteArray("restored"));

    m_messages.clear();
    m_choice = 0;  // the first note's Earlier Versions
    {
        const ModalAnswer versions = whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<EarlierVersionsDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(allRead(dialog));
            // The backup made just before the restore comes chosen: her text, one click away.
            ASSERT_NE(dialog->chosen(), nullptr);
            EXPECT_EQ(dialog->chosen()->note.body, QStringLiteral("Alice's afternoon of work"));
            EXPECT_EQ(dialog->chosen()->note.lastModifiedBy, alice);
            dialog->takeButton()->click();
        }, 20000);
        m_window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, m_database, m_responder});
        ASSERT_TRUE(m_window->start());
        m_window->show();
        ASSERT_TRUE(waitFor([&] { return m_window->noteWindow() && m_window->noteWindow()->dataHasChanged(); }, 20000));
    }
    ASSERT_EQ(m_messages.size(), 1);
    const QString told = m_messages.first();
    EXPECT_TRUE(told.contains(QStringLiteral("bob restored the notes file"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("    10  No. 10"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Plan 11"))) << "carol's note is not Alice's loss";
    ASSERT_EQ(note().noteNumber(), 10);
    EXPECT_EQ(note().currentNote().body, QStringLiteral("Alice's afternoon of work"));
    ASSERT_TRUE(note().close());
    EXPECT_EQ(stored(10).body, QStringLiteral("Alice's afternoon of work"));
    // Told once: the start after says nothing of it.
    m_messages.clear();
    restart();
    QTest::qWait(100);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
}

// A Quillbox that runs while another user restores (its mark could not be
// kept, so the restore went ahead) is told at once, with the notes it lost.
TEST_F(Versions, ARunningQuillboxIsToldAtOnceWhichOfItsNotesWereTakenBack)
{
    QTemporaryDir bobsData;
    const QString bobsBackup = QString::fromUtf8(otherUser({QStringLiteral("backup-once"), bobsData.path()}));
    put(20, m_window->notes().userName(), QStringLiteral("written while bob was away"));
    m_window->fileUsers().withdraw();
    m_messages.clear();
    m_choice = 1;  // Close
    ASSERT_EQ(otherUser({QStringLiteral("restore-as"), QStringLiteral("bob"), bobsBackup, bobsData.path()}), QByteArray("restored"));
    ASSERT_TRUE(waitFor([&] { return !m_messages.isEmpty(); }, 10000)) << "nothing was told";
    EXPECT_TRUE(m_messages.first().contains(QStringLiteral("restored from a backup by bob"))) << m_messages.first().toStdString();
    EXPECT_TRUE(m_messages.first().contains(QStringLiteral("    20  Plan 20"))) << m_messages.first().toStdString();
    EXPECT_EQ(m_window->noteWindow(), nullptr);
}

}
