#include "app/MainWindow.h"
#include "controls/DrawnPanel.h"
#include "dialogs/SplashWindow.h"
#include "engine/Engine.h"
#include "platform/core/FileSystem.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/TerminationSignals.h"
#include "platform/gui/SingleInstance.h"
#include "platform/gui/Twips.h"
#include "tests/support/Finally.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenModal.h"
#include "util/Clock.h"
#include "util/HelpViewer.h"
#include "util/Settings.h"
#include "util/WindowHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counts the paints of whatever it watches.
class Counting : public QObject
{
public:
    explicit Counting(std::function<void()> painted) : m_painted(std::move(painted)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_painted;
};

class Startup : public ::testing::Test
{
protected:
    Engine m_engine;
    QTemporaryDir m_programDir;
    QString m_program = m_programDir.filePath(QStringLiteral("quillbox"));
    QString m_optionsFile = m_programDir.filePath(QStringLiteral("quillbox.INI"));
    QString m_dataFolder = TestEnvironment::userRoot() + QStringLiteral("/data/quillbox");
    QStringList m_messages;
    Messages::Responder m_responder;  // where the windows made here send their messages

    void SetUp() override
    {
        m_responder = ([this](const QString &text, int) {
            m_messages << text;
            return 6;
        });
        SettingsStore::write(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QString());
    }
    void TearDown() override
    {
    }

    std::unique_ptr<MainWindow> start(const QString &commandLine = QString())
    {
        auto window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, commandLine, m_responder});
        EXPECT_TRUE(window->start());
        return window;
    }

    QString storedCoordinates(const QString &file)
    {
        return readProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"),
                                 QStringLiteral("<none>"), file, false);
    }

    // Designed inner size, centred on the screen (within the width of the window frame).
    static void expectDesignedCentred(const QWidget &window)
    {
        EXPECT_EQ(window.size(), QSize(Twips::toPixelsX(MainWindow::kDesignedWidth), Twips::toPixelsY(MainWindow::kDesignedHeight)));
        const QPoint offset = window.frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
        EXPECT_LE(offset.manhattanLength(), 6) << offset.x() << "," << offset.y();
    }
};

TEST_F(Startup, WorksOutEveryPathWithoutAnOptionsFile)
{
    auto window = start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillbox"));
    EXPECT_EQ(window->programFolder(), m_programDir.path() + QLatin1Char('/'));
    EXPECT_EQ(window->baseName(), QStringLiteral("quillbox"));
    EXPECT_EQ(window->services().help().file(), m_programDir.filePath(QStringLiteral("quillbox.html")));
    EXPECT_EQ(window->services().settings().file(), m_optionsFile);
    EXPECT_EQ(window->dataFolder(), m_dataFolder);
    EXPECT_TRUE(QFileInfo(m_dataFolder).isDir());
    EXPECT_EQ(window->databasePath(), m_dataFolder + QStringLiteral("/quillbox.MDB"));
    EXPECT_FALSE(window->services().settings().usesStore());
    expectDesignedCentred(*window);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(Startup, OptionValuesFollowTheLeadingNumber)
{
    const struct
    {
        const char *value;
        bool on;
    } cases[] = {{"0", false}, {"-1", true}, {"1", true}, {"abc", false}, {"2abc", true}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("UseRegistry=") + c.value);
        TestEnvironment::writeFile(m_optionsFile, QByteArray("[Options]\r\nUseRegistry=") + c.value
                                                    + "\r\nNetworkMode=" + c.value + "\r\n");
        auto window = start();
        EXPECT_EQ(window->services().settings().usesStore(), c.on);
        EXPECT_EQ(window->services().settings().file(),
                  c.on ? m_dataFolder + QStringLiteral("/quillbox.INI") : m_optionsFile);
    }
}

TEST_F(Startup, DatabasePasswordComesFromTheOptionsFileOrIsTheBuiltInOne)
{
    const struct
    {
        const char *options;
        const char *password;
    } cases[] = {{"", "xoblliuq"}, {"[Options]\r\nDatabasePassword=\r\n", "xoblliuq"},
                 {"[Options]\r\nDatabasePassword=s3cret\r\n", "s3cret"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("options file \"") + c.options + "\"");
        TestEnvironment::writeFile(m_optionsFile, c.options);
        QFile::remove(m_dataFolder + QStringLiteral("/quillbox.MDB"));
        auto window = start();
        EXPECT_EQ(window->notes().databasePassword(), QString::fromLatin1(c.password));
    }
}

TEST_F(Startup, PlacementGoesToTheSettingsFileOfTheModeInForce)
{
    // Plain mode: the program folder's file.
    {
        auto window = start();
        window->show();
        window->move(120, 90);
        const QSize outer = window->frameGeometry().size();
        window->close();
        EXPECT_EQ(storedCoordinates(m_optionsFile), QStringLiteral("LEFT=1800|TOP=1350|WIDTH=%1|HEIGHT=%2")
                                                      .arg(outer.width() * 15)
                                                      .arg(outer.height() * 15));
    }

    // Network mode: the data folder's file; the options file keeps its value.
    TestEnvironment::writeFile(m_optionsFile, "[Options]\r\nNetworkMode=1\r\n");
    const QString userFile = m_dataFolder + QStringLiteral("/quillbox.INI");
    {
        auto window = start();
        window->show();
        window->setWindowState(Qt::WindowMaximized);
        window->close();
    }
    EXPECT_EQ(storedCoordinates(userFile), QStringLiteral("2"));
    EXPECT_EQ(storedCoordinates(m_optionsFile), QStringLiteral("<none>"));

    // Registry mode: the settings store; neither file changes.
    TestEnvironment::writeFile(m_optionsFile, "[Options]\r\nUseRegistry=1\r\nNetworkMode=1\r\n");
    {
        auto window = start();
        window->show();
        window->showMinimized();
        window->close();
    }
    EXPECT_EQ(SettingsStore::read(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("<none>")),
              QString());
    EXPECT_EQ(storedCoordinates(userFile), QStringLiteral("2"));
}

TEST_F(Startup, TenStartsLeaveThePlacementAsItWas)
{
    // Placed, moved and maximised: each survives ten starts and quits unchanged.
    const struct
    {
        const char *name;
        std::function<void(MainWindow &)> arrange;
    } cases[] = {
        {"as placed", [](MainWindow &) {}},
        {"moved", [](MainWindow &w) { w.move(123, 77); }},
        {"odd size", [](MainWindow &w) { w.resize(517, 333); }},
        {"maximised", [](MainWindow &w) { w.showMaximized(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto window = start();
            window->showStartupWindow();
            QCoreApplication::processEvents();
            c.arrange(*window);
            QCoreApplication::processEvents();
            window->close();
        }
        const QString first = storedCoordinates(m_optionsFile);
        for (int i = 0; i < 10; ++i) {
            auto window = start();
            window->showStartupWindow();
            QCoreApplication::processEvents();
            window->close();
            EXPECT_EQ(storedCoordinates(m_optionsFile), first) << "start " << i;
        }
    }
}

TEST_F(Startup, NextStartRestoresWhatTheLastOneLeft)
{
    QRect closedAt;
    {
        auto window = start();
        window->showStartupWindow();
        window->setGeometry(70, 80, 500, 350);
        closedAt = window->frameGeometry();
        window->close();
    }
    {
        auto window = start();
        window->showStartupWindow();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->frameGeometry(), closedAt);
        window->showMaximized();
        window->close();
    }
    {
        auto window = start();
        window->showStartupWindow();
        EXPECT_TRUE(window->isMaximized());
        window->showNormal();
        expectDesignedCentred(*window);
        window->showMinimized();
        window->close();
    }
    auto window = start();
    window->showStartupWindow();
    EXPECT_FALSE(window->isMaximized());
    expectDesignedCentred(*window);
}

TEST_F(Startup, CommandLineNamesTheDatabaseOnlyWhenTheFileExists)
{
    QTemporaryDir other;
    const QString fallback = m_dataFolder + QStringLiteral("/quillbox.MDB");
    start();  // creates the default database
    const QString notes = other.filePath(QStringLiteral("my notes.MDB"));
    ASSERT_TRUE(QFile::copy(fallback, notes));
    const struct
    {
        QString commandLine;
        QString expected;
    } cases[] = {
        {notes, notes},
        {QStringLiteral("   ") + notes + QStringLiteral("  "), notes},
        {QLatin1Char('"') + notes + QLatin1Char('"'), fallback},
        {other.filePath(QStringLiteral("missing.MDB")), fallback},
        {QStringLiteral("    "), fallback},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("command line \"" + c.commandLine.toStdString() + "\"");
        EXPECT_EQ(start(c.commandLine)->databasePath(), c.expected);
    }
    EXPECT_TRUE(m_messages.isEmpty());

    // Something that is there but is no file is named, never passed over silently.
    const QString fifo = other.filePath(QStringLiteral("pipe.MDB"));
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    for (const QString &odd : {other.path(), fifo, QStringLiteral("/dev/zero")}) {
        m_messages.clear();
        EXPECT_EQ(start(odd)->databasePath(), fallback) << odd.toStdString();
        ASSERT_EQ(m_messages.size(), 1) << odd.toStdString();
        EXPECT_EQ(m_messages[0], odd + QStringLiteral("\r\nis not a file but a folder, a pipe or a device; the usual "
                                                   "notes file is opened instead."));
    }
}

// Counts the title window's showings.
class TitleShowings : public QObject
{
public:
    int count = 0;
    TitleShowings() { qApp->installEventFilter(this); }
    ~TitleShowings() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("SplashWindow"))
            ++count;
        return false;
    }
};

TEST_F(Startup, TitleWindowCoversOnlyASlowStart)
{
    QDir(m_dataFolder).removeRecursively();
    {
        TitleShowings shown;
        start();  // a new user: a new notes file is built in a moment
        EXPECT_EQ(shown.count, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // A start that has already waited (here on its first message, the clock
    // stepped past the moment) shows the title while the file is built.
    QDir(m_dataFolder).removeRecursively();
    QTemporaryDir folder;
    const QDateTime startedAt(QDate(2027, 3, 1), QTime(9, 0));
    Clock *clock = nullptr;
    m_responder = [&clock, startedAt](const QString &, int) {
        clock->fix(startedAt.addMSecs(301));
        return 1;
    };
    TitleShowings shown;
    auto window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, folder.path(), m_responder});
    clock = &window->services().clock();
    clock->fix(startedAt);
    EXPECT_TRUE(window->start());
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the busy pointer ends with the start
}

TEST_F(Startup, F1OpensTheHelpWindow)
{
    TestEnvironment::writeFile(m_programDir.filePath(QStringLiteral("quillbox.html")), "<h1>Main help</h1>");
    auto window = start();
    window->show();
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_NE(window->services().help().viewer(), nullptr);
    EXPECT_TRUE(window->services().help().viewer()->toPlainText().contains(QStringLiteral("Main help")));
    EXPECT_EQ(window->services().help().viewer()->windowTitle(), QStringLiteral("Quillbox Help"));
    window->services().help().viewer()->close();
    QApplication::processEvents();

    // From a dialog too: the help comes up over it, the dialog stays.
    QInputDialog dialog(window.get());
    bool helped = false;
    const ModalAnswer answer = whenModal([&](QWidget *modal) {
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_F1);
        helped = window->services().help().viewer() && window->services().help().viewer()->isVisible();
        qobject_cast<QDialog *>(modal)->reject();
    });
    dialog.exec();
    EXPECT_TRUE(helped);
    if (window->services().help().viewer())
        window->services().help().viewer()->close();
}

TEST_F(Startup, AnotherStartBringsTheMinimisedWindowBack)
{
    auto window = start();
    window->showStartupWindow();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());

    SingleInstance second(SplashWindow::instanceKey());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); }, 2000)) << "the window stayed minimised";
    EXPECT_TRUE(window->isVisible());
}

// Every file below folder with its size and last change, to see that nothing was written.
QStringList filesWithStamps(const QString &folder)
{
    QStringList files;
    QDirIterator all(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QFileInfo file(all.next());
        files << QStringLiteral("%1 %2 %3")
                     .arg(file.filePath())
                     .arg(file.size())
                     .arg(file.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

// The real program copied into a program folder of its own, with a home of its own around it.
class OwnProgram
{
public:
    OwnProgram()
    {
        QDir().mkpath(path(QStringLiteral("prog")));
        m_copied = QFile::copy(QStringLiteral(QUILLBOX_BINARY), program());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    }
    bool copied() const { return m_copied; }
    QString program() const { return path(QStringLiteral("prog/quillbox")); }
    QString path(const QString &relative) const { return m_home.filePath(relative); }
    const QProcessEnvironment &environment() const { return m_environment; }
    // Whether running listens for a second start within 30 s: its window is up.
    bool listens(const QProcess &running) const
    {
        QElapsedTimer waited;
        waited.start();
        const QString key = SingleInstance::keyFor(QStringLiteral("Quillbox"), path(QStringLiteral("data")));
        while (running.state() == QProcess::Running && waited.elapsed() < 30000) {
            const int probe = SingleInstance::connectTo(key);
            if (probe >= 0) {
                ::close(probe);
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

private:
    QTemporaryDir m_home;
    bool m_copied = false;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

// The real program, as installed with its printing module beside it: a start
// maps neither the module nor the print support it brings (loaded on the
// first print or printer setup).
TEST(Program, AStartLeavesPrintingUnloaded)
{
    const OwnProgram own;
    ASSERT_TRUE(own.copied());
    const QString built = QFileInfo(QStringLiteral(QUILLBOX_BINARY)).absolutePath();
    ASSERT_TRUE(QFile::copy(built + QStringLiteral("/quillbox-print.so"), own.path(QStringLiteral("prog/quillbox-print.so"))));
    QProcess running;
    running.setProcessEnvironment(own.environment());
    running.start(own.program(), {});
    ASSERT_TRUE(running.waitForStarted());
    const Finally end([&running] {
        running.terminate();
        running.waitForFinished(30000);
    });
    ASSERT_TRUE(own.listens(running));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(running.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Widgets")) << "not the program's maps";
    EXPECT_FALSE(mapped.contains("libQt6PrintSupport"));
    EXPECT_FALSE(mapped.contains("quillbox-print.so"));
}

// The real program, run from a program folder of its own: a second start
// ends at once with status 0, before any start-up work of its own and without
// waiting for the first to answer (the first is stopped while it runs); a
// SIGTERM closes the first the ordinary way, saving its placement.
TEST(Program, SecondStartEndsQuicklyWhileTheFirstRuns)
{
    const OwnProgram own;
    ASSERT_TRUE(own.copied());
    const QString program = own.program();
    const QProcessEnvironment env = own.environment();

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());

    // The first is there for a second start once it listens.
    ASSERT_TRUE(own.listens(first));

    // Stopped, the first neither answers nor writes: whatever changes now is the second's doing.
    const auto firstPid = static_cast<pid_t>(first.processId());
    ASSERT_EQ(::kill(firstPid, SIGSTOP), 0);
    const Finally resumeFirst([firstPid] { ::kill(firstPid, SIGCONT); });
    const QStringList before = filesWithStamps(own.path(QString()));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start waited for the first";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(filesWithStamps(own.path(QString())), before) << "the second start did start-up work of its own";

    ASSERT_EQ(::kill(firstPid, SIGCONT), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(own.path(QStringLiteral("data/quillbox/quillbox.MDB"))));
    const QString options = own.path(QStringLiteral("prog/quillbox.INI"));
    EXPECT_TRUE(readProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QString(), options, false)
                    .startsWith(QStringLiteral("LEFT=")));
}

}

namespace {

TEST_F(Startup, InstalledProgramFolderKeepsSettingsWithTheUser)
{
    // The program folder belongs to root and is read-only; the user is "nobody" when the tests run as root.
    QDir(m_dataFolder).removeRecursively();
    const QByteArray userRoot = QFile::encodeName(TestEnvironment::userRoot());
    const QByteArray data = userRoot + "/data";
    ::chmod(userRoot.constData(), 0755);
    ::chmod(data.constData(), 0777);
    TestEnvironment::writeFile(m_optionsFile, "[Languages]\r\nActive=0\r\n");
    ::chmod(QFile::encodeName(m_optionsFile).constData(), 0444);
    ::chmod(QFile::encodeName(m_programDir.path()).constData(), 0555);
    const bool root = ::geteuid() == 0;
    // Back to root however the test ends, so that no later test runs as nobody.
    const Finally backToRoot([root] {
        if (root && ::geteuid() != 0) {
            static_cast<void>(::seteuid(0));
            static_cast<void>(::setegid(0));
        }
    });
    if (root) {
        ASSERT_EQ(::setegid(65534), 0);
        ASSERT_EQ(::seteuid(65534), 0);
    }
    {
        auto window = start();
        window->show();
        window->setWindowState(Qt::WindowMaximized);
        window->close();
    }
    const int folderMode = FileSystem::permissions(m_dataFolder);
    const int notesMode = FileSystem::permissions(m_dataFolder + QStringLiteral("/quillbox.MDB"));
    const int lockMode = FileSystem::permissions(m_dataFolder + QStringLiteral("/quillbox.LDB"));
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
        ASSERT_EQ(::setegid(0), 0);
    }
    ::chmod(QFile::encodeName(m_programDir.path()).constData(), 0755);
    EXPECT_EQ(storedCoordinates(m_dataFolder + QStringLiteral("/quillbox.INI")), QStringLiteral("2"));
    EXPECT_EQ(TestEnvironment::readFile(m_optionsFile), QByteArray("[Languages]\r\nActive=0\r\n"));
    // Nobody else may read the notes or hold their lock.
    EXPECT_EQ(folderMode, 0700);
    EXPECT_EQ(notesMode, 0600);
    EXPECT_EQ(lockMode, 0600);
    QDir(m_dataFolder).removeRecursively();
}

TEST_F(Startup, OptionsFileIsNotRewrittenWhenNothingChanged)
{
    const QByteArray options = "; kept as written\n[Options]\nUseRegistry=0\n";
    TestEnvironment::writeFile(m_optionsFile, options);
    {
        auto window = start();
        window->close();
    }
    const QByteArray afterFirst = TestEnvironment::readFile(m_optionsFile);
    EXPECT_TRUE(afterFirst.startsWith(options));  // LF lines stay LF
    EXPECT_FALSE(afterFirst.contains("\r\n"));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(m_optionsFile).constData(), &before), 0);
    {
        auto window = start();
        window->close();
    }
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(m_optionsFile).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(TestEnvironment::readFile(m_optionsFile), afterFirst);
}

TEST_F(Startup, TheOptionsFileIsReadOncePerStart)
{
    // A returning user's file: options, a placement, the last note and backups all in it.
    TestEnvironment::writeFile(m_optionsFile, "[Options]\r\nNetworkMode=0\r\n[Configuration]\r\n"
                                              "Coordinates=LEFT=1800|TOP=1350|WIDTH=6000|HEIGHT=5000\r\n"
                                              "LastNote=3\r\nBackups=4\r\n");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const auto closeWatch = Finally([watch] { ::close(watch); });
    // Closes are watched too: alike events in a row would be told as one.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(m_optionsFile).constData(), IN_OPEN | IN_CLOSE), 0);
    auto window = start();
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char *e = events; e < events + n; e += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(e)->len)
            opens += (reinterpret_cast<inotify_event *>(e)->mask & IN_OPEN) ? 1 : 0;
    }
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(window->services().settings().read(QStringLiteral("Configuration"), QStringLiteral("LastNote")),
              QStringLiteral("3"));
}

TEST_F(Startup, WhatTheWallDoesNotShowWaitsUntilItIsDrawn)
{
    // An options file too large to read: its message is work the first frame does not show.
    TestEnvironment::writeFile(m_optionsFile, QByteArray(ProfileFile::kMostBytes + 1, ';'));
    int paints = 0;
    QList<int> paintsAtMessage;
    m_responder = [&](const QString &, int) {
        paintsAtMessage << paints;
        return 1;
    };
    auto window = start();
    Counting counting([&] { ++paints; });
    window->folder(0)->installEventFilter(&counting);  // the window itself is covered by what it holds
    // The loop turns before the window is mapped, as it does under a window manager.
    QTest::qWait(200);
    EXPECT_TRUE(paintsAtMessage.isEmpty()) << "the message came before the wall was drawn";
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (paintsAtMessage.isEmpty() && waited.elapsed() < 5000)
        QTest::qWait(20);
    ASSERT_EQ(paintsAtMessage.size(), 1);
    EXPECT_GE(paintsAtMessage.at(0), 1);
}

TEST_F(Startup, TerminationDuringAStartupMessageClosesTheOrdinaryWay)
{
    // A damaged file on the command line brings up a real message box; a SIGTERM then arrives.
    const QString damaged = TestEnvironment::writeFile(m_programDir.filePath(QStringLiteral("damaged.MDB")),
                                                       QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(3000, 'z'));
    m_responder = nullptr;
    TerminationSignals termination;
    bool sawMessage = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            sawMessage = box->text().contains(QStringLiteral("is not a notes file or is damaged!"));
            poll.stop();
            ::raise(SIGTERM);
        }
    });
    poll.start(10);
    auto window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, damaged, m_responder});
    QObject::connect(&termination, &TerminationSignals::terminationRequested, window.get(), &MainWindow::requestTermination);
    EXPECT_FALSE(window->start());
    EXPECT_TRUE(sawMessage);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    // The ordinary close ran: the placement was saved.
    EXPECT_NE(storedCoordinates(m_optionsFile), QStringLiteral("<none>"));
}

}
