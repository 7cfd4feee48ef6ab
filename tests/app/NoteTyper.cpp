// note_typer PROGRAM DATABASE NUMBER TEXT
//   Starts Quillbox as PROGRAM on DATABASE, opens note NUMBER and types TEXT
//   into its body through the window, as a user would; prints "copied" once
//   the recovery copy of the typed note is on disk, then runs until it is
//   killed. Used to kill a Quillbox that has unsaved typing.
#include "app/MainWindow.h"
#include "controls/NoteTextEdit.h"
#include "engine/Engine.h"
#include "notesdb/RecoveryStore.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    if (argc != 5)
        return 2;
    Engine engine;
    MainWindow window(engine, StartupEnvironment{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])});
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
    return app.exec();
}
