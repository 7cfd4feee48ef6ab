// note_loader PROGRAM DATABASE NUMBER FILE
//   Starts Quillbox as PROGRAM on DATABASE with its handling of termination
//   signals, opens note NUMBER and loads FILE into its body through the
//   window's Load, as a user would; prints "loading" once the load's progress
//   shows, and ends when Quillbox ends. A line "quit" on its input presses
//   Ctrl+Q where the user is. Used to end a Quillbox in the middle of a long
//   load.
#include "app/MainWindow.h"
#include "engine/Engine.h"
#include "notewindow/NoteWindow.h"
#include "platform/core/TerminationSignals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    if (argc != 5)
        return 2;
    TerminationSignals termination;
    Engine engine;
    MainWindow window(engine, StartupEnvironment{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])});
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window,
                     &MainWindow::requestTermination);
    QObject::connect(&window, &MainWindow::terminationDone, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!window.start())
        return 1;
    window.show();
    QApplication::processEvents();
    window.folderClick(QByteArray(argv[3]).toInt() - 1);
    NoteWindow *note = window.noteWindow();
    if (!note)
        return 1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        const QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QLatin1String("LoadProgress")) {
            watch.stop();
            std::puts("loading");
            std::fflush(stdout);
        }
    });
    watch.start(20);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char line[64] = {};
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        QWidget *at = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::focusWidget();
        if (QByteArray(line).trimmed() == "quit" && at) {
            at->activateWindow();
            static_cast<void>(QTest::qWaitForWindowActive(at));
            QTest::keySequence(at, QKeySequence(Qt::CTRL | Qt::Key_Q));
        }
    });
    const QString file = QString::fromLocal8Bit(argv[4]);
    QTimer::singleShot(0, note, [note, file] { note->importFile(file); });
    return app.exec();
}
