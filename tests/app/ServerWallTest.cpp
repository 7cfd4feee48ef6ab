#include "tests/app/WallFixture.h"
#include "tests/support/ThrowAwayServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// A wall on a throw-away server's fresh database, named on the command line or in the options file.
class ServerWall : public OnFreshServerDatabase<WallWindow>
{
};

// The wall hears the server's notice: no look at the clock's pace (every two seconds) is needed.
TEST_F(ServerWall, AnotherProgramsWriteShowsOnTheWallWithinASecond)
{
    ASSERT_TRUE(start(m_target));
    ASSERT_TRUE(m_window->notes().isServer());
    ASSERT_EQ(m_window->folder(6)->caption(), QStringLiteral("No. 7"));
    QProcess bob;
    bob.start(QStringLiteral(NOTES_WRITER), {m_target, QStringLiteral("edit"), QStringLiteral("7"), QStringLiteral("bob"),
                                             QStringLiteral("title"), QStringLiteral("Bob's plan")});
    ASSERT_TRUE(bob.waitForFinished(30000));
    ASSERT_EQ(bob.readAllStandardOutput().trimmed(), QByteArray("written"));
    EXPECT_TRUE(waitFor([&] { return m_window->folder(6)->caption() == QStringLiteral("Bob's plan"); }, 1000));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(ServerWall, TheOptionsFileNamesTheServerWhenTheCommandLineNamesNothing)
{
    TestEnvironment::writeFile(m_programDir.filePath(QStringLiteral("quillbox.INI")),
                               QStringLiteral("[Configuration]\nNotesServer=%1\n").arg(m_target).toUtf8());
    ASSERT_TRUE(start(QString()));
    EXPECT_TRUE(m_window->notes().isServer());
    EXPECT_EQ(m_window->notes().readFolders().size(), 88);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

// Named, with the reason, and the notes on this computer one answer away.
TEST_F(ServerWall, AServerThatCannotBeReachedIsNamedAndTheNotesFileOpensInstead)
{
    const int nobodyListens = m_server->port() == 1 ? 2 : 1;
    m_choice = 0;  // Open the Notes File
    ASSERT_TRUE(start(QStringLiteral("postgresql://127.0.0.1:%1/office").arg(nobodyListens)));
    ASSERT_EQ(m_messages.size(), 2) << m_messages.join(u'\n').toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("The notes server office on 127.0.0.1 cannot be reached")))
        << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[1].contains(QStringLiteral("notes file"))) << m_messages[1].toStdString();
    EXPECT_FALSE(m_window->notes().isServer());
    EXPECT_TRUE(QFile::exists(m_window->notes().databaseFile));
    EXPECT_EQ(m_window->folder(0)->caption(), QStringLiteral("No. 1"));
}

}
