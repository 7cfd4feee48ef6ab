// note_typer PROGRAM DATABASE NUMBER TEXT
//   Starts Quillbox as PROGRAM on DATABASE, opens note NUMBER and types TEXT
//   into its body through the window, as a user would; prints "copied" once
//   the recovery copy of the typed note is on disk, then runs until it is
//   killed. Used to kill a Quillbox that has unsaved typing.
// note_typer PROGRAM DATABASE NUMBER TEXT close
//   The same, then closes the note window when a line comes on its input,
//   and prints "asking" once a question shows. Ends as Quillbox does on
//   SIGTERM, SIGHUP or SIGINT.
#include "app/MainWindow.h"
#include "controls/NoteTextEdit.h"
#include "engine/Engine.h"
#include "notesdb/RecoveryStore.h"
#include "platform/core/TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TerminationSignals termination;
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    if (argc != 5 && !(argc == 6 && std::strcmp(argv[5], "close") == 0))
        return 2;
    Engine engine;
    MainWindow window(engine, StartupEnvironment{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])});
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, &MainWindow::requestTermination);
    QObject::connect(&window, &MainWindow::terminationDone, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!window.start())
        return 1;
    window.show();
    QApplication::processEvents();
    const int number = QByteArray(argv[3]).toInt();
    window.folderClick(number - 1);
    NoteWindow *note = window.noteWindow();
    if (!note)
        return 1;
    QWidget *body = note->txtInfoControl(1)->activeEdit();
    body->setFocus();
    QTest::keyClicks(body, QString::fromLocal8Bit(argv[4]));
    // "copied" once the copy is written; the typing pauses, so it comes within seconds.
    QObject::connect(window.recovery(), &RecoveryStore::copyWritten, [&](const QString &, int n, int error) {
        if (n == number && error == 0) {
            std::puts("copied");
            std::fflush(stdout);
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTimer asking;
    if (argc == 6) {
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char line[64];
            if (::read(STDIN_FILENO, line, sizeof line) <= 0)
                input.setEnabled(false);
            if (window.noteWindow())
                QTimer::singleShot(0, window.noteWindow(), &QWidget::close);
        });
        QObject::connect(&asking, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget()) {
                asking.stop();
                std::puts("asking");
                std::fflush(stdout);
            }
        });
        asking.start(20);
    } else {
        input.setEnabled(false);
    }
    return app.exec();
}
