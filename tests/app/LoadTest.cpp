#include "tests/app/WallFixture.h"

#include <QFile>
#include <QProcess>

#include <csignal>

// A long Load in a real Quillbox: ending the program in the middle of it,
// by a termination signal or by Ctrl+Q, ends it within seconds, and nothing
// half-loaded is written.
namespace {

class LongLoad : public Wall
{
protected:
    QTemporaryDir m_files;

    // Real text just under what a note can hold, so that it loads for a while.
    QString bigText()
    {
        const QString path = m_files.filePath(QStringLiteral("big.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block;
        while (block.size() < (1 << 20))
            block += "Many words in many lines, to be loaded into one note.\n";
        while (file.size() + block.size() < Note::kLargestBodyBytes)
            file.write(block);
        return path;
    }
};

TEST_F(LongLoad, ASignalOrCtrlQDuringItEndsTheProgramWithinFiveSeconds)
{
    const QString big = bigText();
    const struct
    {
        const char *name;
        bool signal;
    } cases[] = {{"SIGTERM", true}, {"Ctrl+Q", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The window here lets go of the single-instance place, for the loading Quillbox.
        m_window.reset();
        QProcess loader;
        loader.start(QStringLiteral(NOTE_LOADER), {m_program, m_database, QStringLiteral("3"), big});
        ASSERT_TRUE(loader.waitForReadyRead(30000)) << "the load never showed its progress";
        ASSERT_EQ(loader.readAllStandardOutput().trimmed(), QByteArray("loading"));
        QElapsedTimer ending;
        ending.start();
        if (c.signal)
            ::kill(static_cast<pid_t>(loader.processId()), SIGTERM);
        else
            loader.write("quit\n");
        const bool ended = loader.waitForFinished(5000);
        if (!ended) {
            loader.kill();
            loader.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "still running 5 s after the request";
        EXPECT_EQ(loader.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(loader.exitCode(), 0);
        // The load was cancelled: the note keeps what it had, and the file is whole.
        m_window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, m_database, m_responder});
        ASSERT_TRUE(m_window->start());
        EXPECT_EQ(stored(3).body, QString());
        EXPECT_EQ(TestEnvironment::integrityOf(m_database), QStringLiteral("ok"));
    }
}

}
