// note_typer PROGRAM DATABASE NUMBER TEXT
//   Starts Quillbox as PROGRAM on DATABASE, opens note NUMBER and types TEXT
//   into its body through the window, as a user would; prints "copied" once
//   the recovery copy of the typed note is on disk, then runs until it is
//   killed. Used to kill a Quillbox that has unsaved typing.
// note_typer PROGRAM DATABASE NUMBER TEXT close
//   The same, then closes the note window when a line comes on its input,
//   and prints "asking" once a question shows. Ends as Quillbox does on
//   SIGTERM, SIGHUP or SIGINT.
// note_typer PROGRAM DATABASE NUMBER --steady LOG
//   Opens note NUMBER and types at its end, one letter every 50 ms (a, b, ...
//   z, a, ...), until it is killed; after each key a line "KEYS MS" (keys
//   typed so far, milliseconds since the epoch) goes to LOG.
// note_typer PROGRAM DATABASE --restore
//   Starts Quillbox, answers Restore to the recovery offer, closes each
//   recovered note (which writes it) and quits; every message shown goes to
//   stdout, one line each.
// note_typer PROGRAM DATABASE --big NUMBER MEGABYTES
//   Gives note NUMBER a body of that many megabytes of lines.
#include "app/MainWindow.h"
#include "controls/NoteTextEdit.h"
#include "engine/Engine.h"
#include "notesdb/RecoveryStore.h"
#include "notewindow/NoteWindow.h"
#include "platform/core/TerminationSignals.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int steady(MainWindow &window, int number, const char *logPath)
{
    window.folderClick(number - 1);
    NoteWindow *note = window.noteWindow();
    if (!note)
        return 1;
    QWidget *body = note->fieldEdit(1)->activeEdit();
    body->setFocus();
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    const int log = ::open(logPath, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0)
        return 1;
    // Each key at its own time: a late one does not make the next come sooner than 50 ms after it.
    QTimer keys;
    keys.setTimerType(Qt::PreciseTimer);
    keys.setInterval(50);
    int typed = 0;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QTest::keyClick(body, static_cast<char>('a' + typed % 26));
        ++typed;
        const QByteArray line = QByteArray::number(typed) + ' '
                                + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n';
        static_cast<void>(::write(log, line.constData(), static_cast<size_t>(line.size())));
    });
    keys.start();
    return QApplication::exec();
}

// Every message to stdout, one line each; a question gets its first answer
// (Restore, and Keep both should another user have written meanwhile).
int answer(const QString &text, int style)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    return style == Messages::kQuestion ? 0 : 6;
}

int restore(const QString &program, const QString &database)
{
    Engine engine;
    MainWindow window(engine, StartupEnvironment{program, database, answer});
    if (!window.start())
        return 1;
    window.show();
    // The offer comes once the window is up; each recovered note opens as the
    // last one closes. Done after half a second with no note window.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 500) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (NoteWindow *note = window.noteWindow(); note && note->isVisible()) {
            if (!note->close())
                return 1;
            quiet.restart();
        }
    }
    window.close();
    return 0;
}

int makeBig(MainWindow &window, int number, int megabytes)
{
    const NoteRead read = window.notes().readNote(number);
    if (!read.ok)
        return 1;
    Note note = read.note;
    // Lines as a long note has them; typing goes after the last.
    note.body.clear();
    note.body.reserve((qsizetype(megabytes) << 20) + 100);
    for (int i = 0; note.body.size() < (qsizetype(megabytes) << 20); ++i)
        note.body += QStringLiteral("line %1 of a long note, typed into after a crash\r\n").arg(i);
    return window.notes().writeNote(note, read.note).status == NoteWrite::Written ? 0 : 1;
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TerminationSignals termination;
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    if (argc < 4)
        return 2;
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString database = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[3], "--restore") == 0)
        return restore(program, database);
    const bool big = argc == 6 && std::strcmp(argv[3], "--big") == 0;
    const bool steadily = argc == 6 && std::strcmp(argv[4], "--steady") == 0;
    const bool closing = argc == 6 && std::strcmp(argv[5], "close") == 0;
    if (argc != 5 && !big && !steadily && !closing)
        return 2;
    Engine engine;
    // Typing TEXT has nobody to answer: a box stops it, as a user would see.
    MainWindow window(engine, StartupEnvironment{program, database,
                                                 big || steadily ? Messages::Responder(answer) : Messages::Responder()});
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, &MainWindow::requestTermination);
    QObject::connect(&window, &MainWindow::terminationDone, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!window.start())
        return 1;
    window.show();
    QApplication::processEvents();
    if (big) {
        const int result = makeBig(window, QByteArray(argv[4]).toInt(), QByteArray(argv[5]).toInt());
        window.close();
        return result;
    }
    const int number = QByteArray(argv[3]).toInt();
    if (steadily)
        return steady(window, number, argv[5]);
    window.folderClick(number - 1);
    NoteWindow *note = window.noteWindow();
    if (!note)
        return 1;
    QWidget *body = note->fieldEdit(1)->activeEdit();
    body->setFocus();
    QTest::keyClicks(body, QString::fromLocal8Bit(argv[4]));
    // "copied" once the copy is written; it comes within seconds.
    QObject::connect(window.recovery(), &RecoveryStore::copyWritten, [&](const QString &, int n, int error) {
        if (n == number && error == 0) {
            std::puts("copied");
            std::fflush(stdout);
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTimer asking;
    if (closing) {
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
