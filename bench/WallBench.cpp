// The wall of folders: ReadFolders on a real 88-note file plus the first
// paint of every folder, and one relayout after a resize. The per_folder
// counter gives the time per folder. The wall's first frame on a notes server
// (a throw-away PostgreSQL cluster the bench starts itself) is set against the
// same on a file, and another program's write on the server is timed until the
// wall has repainted its folder.
#include "tests/support/WrittenBytes.h"
#include "app/Backups.h"
#include "bench/RatioReporter.h"
#include "app/FindBar.h"
#include "app/FolderWall.h"
#include "app/MainWindow.h"
#include "app/NoteSession.h"
#include "controls/DrawnPanel.h"
#include "controls/NoteTextEdit.h"
#include "engine/Engine.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesIdentity.h"
#include "notesdb/NotesServerConnecting.h"
#include "notesdb/RecoveryStore.h"
#include "notewindow/NoteSpelling.h"
#include "notewindow/NoteWindow.h"
#include "platform/core/Speller.h"
#include "tests/notesdb/TestNotesHost.h"
#include "tests/support/ThrowAwayServer.h"
#include "util/WindowHelpers.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

namespace {
QTemporaryDir *workDir = nullptr;
Engine *engine = nullptr;

StartupEnvironment environment(const QString &commandLine = QString())
{
    // Messages go to the log: a benchmark has nobody to answer them.
    return StartupEnvironment{workDir->filePath(QStringLiteral("quillbox")), commandLine, [](const QString &text, int) {
                                  std::fprintf(stderr, "message: %s\n", qPrintable(text));
                                  return 6;
                              }};
}

// A main window on a notes file, with the password that opens it.
void openOn(MainWindow &window, const QString &file)
{
    window.notes().useOpened({file, QStringLiteral(";PWD=") + builtInDatabasePassword() + QLatin1Char(';')});
}

QString notesFile()
{
    const QString path = workDir->filePath(QStringLiteral("wall.MDB"));
    if (!QFile::exists(path)) {
        MainWindow maker(*engine, environment());
        maker.notes().createDatabase(path);
    }
    return path;
}

void perFolder(benchmark::State &state)
{
    state.counters["per_folder"] =
        benchmark::Counter(88, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void wallReadAndPaint88(benchmark::State &state)
{
    const QString file = notesFile();
    for (auto _ : state) {
        MainWindow window(*engine, environment());
        window.resize(1280, 1000);
        window.notes().useOpened({file, QString()});
        window.wall()->showFolders(window.notes().readFolders());
        // The first paint of the whole wall.
        benchmark::DoNotOptimize(window.wall()->widget()->grab());
    }
    perFolder(state);
}

// The notes on the bench's own throw-away server (88 notes, made at the first
// call); empty after a SkipWithError when no server can be had.
QString serverNotes(benchmark::State &state)
{
    static QString failure;
    static QString target;
    if (target.isEmpty() && failure.isEmpty()) {
        QString why;
        ThrowAwayServer *server = ThrowAwayServer::shared(&why);
        const QString database = server ? server->freshDatabase() : QString();
        TestNotesHost host;
        Engine maker;
        NotesDatabase notes(host, maker);
        if (!server)
            failure = QStringLiteral("no notes server: ") + why;
        else if (database.isEmpty() || !notes.openDatabaseFile(server->target(database)))
            failure = QStringLiteral("the notes could not be made on the server");
        else
            target = server->target(database);
    }
    if (!failure.isEmpty())
        state.SkipWithError(qPrintable(failure));
    return target;
}

// A start of the real program on the notes named until the wall's first frame:
// the window is made, opens the notes and reads the folders as a start does,
// and is drawn whole. A server's window connection is begun just before the
// window is made, as the program begins it before the toolkit starts (here it
// has started already, so only the window's making runs beside it); the
// listener is made after the first frame, outside the measure.
void wallFirstFrame(benchmark::State &state, bool onServer)
{
    const QString place = onServer ? serverNotes(state) : notesFile();
    if (place.isEmpty())
        return;
    std::optional<MainWindow> window;
    std::optional<NotesServerConnecting> connecting;
    for (auto _ : state) {
        StartupEnvironment started = environment(place);
        if (onServer) {
            connecting.emplace(place);
            started.serverConnecting = &*connecting;
        }
        window.emplace(*engine, std::move(started));
        if (!window->start() || window->notes().isServer() != onServer || !window->folder(87))
            state.SkipWithError("the wall did not come up on the notes named");
        benchmark::DoNotOptimize(window->grab());
        state.PauseTiming();
        window.reset();
        connecting.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// The wall's folders read and painted for the first time, with the notes
// already open as a running program has them: a file is opened for the read
// (it is never held open), a server's connection stays.
void wallReadAndPaint88At(benchmark::State &state, bool onServer)
{
    const QString place = onServer ? serverNotes(state) : notesFile();
    if (place.isEmpty())
        return;
    std::optional<MainWindow> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.emplace(*engine, environment());
        window->resize(1280, 1000);
        if (!window->notes().openDatabaseFile(place))
            state.SkipWithError("the notes did not open");
        state.ResumeTiming();
        window->wall()->showFolders(window->notes().readFolders());
        benchmark::DoNotOptimize(window->wall()->widget()->grab());
        state.PauseTiming();
        if (!window->folder(87))
            state.SkipWithError("not 88 folders");
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// The second program of serverWriteToRepaint: another user's Quillbox on the
// same server, which says "ready" once it has the notes open and then, for
// each line "NUMBER TITLE" on its input, gives the note that title and says
// "written MS" (MS: its read and write of the note) or "failed".
int writeNotesOnRequest(const QString &target)
{
    TestNotesHost host;
    Engine ownEngine;
    NotesDatabase notes(host, ownEngine, notesFor(QStringLiteral("bob")));
    if (!notes.openDatabaseFile(target)) {
        std::puts("failed");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString request = QString::fromStdString(line);
        QElapsedTimer took;
        took.start();
        const NoteRead read = notes.readNote(request.section(QLatin1Char(' '), 0, 0).toInt());
        Note mine = read.note;
        mine.title = request.section(QLatin1Char(' '), 1);
        const bool written = read.ok && notes.writeNote(mine, read.note).status == NoteWrite::Written;
        if (written)
            std::printf("written %.3f\n", took.nsecsElapsed() / 1e6);
        else
            std::puts("failed");
        std::fflush(stdout);
    }
    return 0;
}

// Quits a loop once its widget has been painted (after that paint is done)
// while test() holds.
struct RepaintWatch : QObject
{
    QEventLoop *loop = nullptr;
    std::function<bool()> test;
    bool seen = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && loop && !seen && test()) {
            seen = true;
            QTimer::singleShot(0, loop, &QEventLoop::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Another program's write on the server until this wall has repainted the
// changed folder: from the moment the request goes to the second program
// (which then reads the note, writes it and the server tells every listener)
// until the folder is drawn with its new title. write_ms is the second
// program's own read and write of the note.
void serverWriteToRepaint(benchmark::State &state)
{
    const QString target = serverNotes(state);
    if (target.isEmpty())
        return;
    MainWindow window(*engine, environment(target));
    if (!window.start()) {
        state.SkipWithError("the wall did not come up on the server");
        return;
    }
    window.resize(1280, 1000);
    window.show();
    QProcess bob;
    bob.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-notes"), target});
    QElapsedTimer waited;
    waited.start();
    while (!bob.canReadLine() && waited.elapsed() < 30000 && bob.state() != QProcess::NotRunning)
        bob.waitForReadyRead(100);
    if (bob.readLine().trimmed() != "ready") {
        state.SkipWithError("the second program did not open the notes");
        return;
    }
    QApplication::processEvents();
    constexpr int kNumber = 7;
    DrawnPanel *folder = window.folder(window.wall()->indexOfNote(kNumber));
    RepaintWatch watch;
    folder->installEventFilter(&watch);
    double writeMs = 0;
    int writes = 0;
    // A title the folder has not shown yet, however often the case is run.
    static int round = 0;
    for (auto _ : state) {
        const QString title = QStringLiteral("round %1").arg(++round);
        QEventLoop loop;
        watch.loop = &loop;
        watch.seen = false;
        watch.test = [&] { return folder->caption() == title; };
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(10000);
        QElapsedTimer seen;
        seen.start();
        bob.write(QStringLiteral("%1 %2\n").arg(kNumber).arg(title).toUtf8());
        loop.exec();
        state.SetIterationTime(seen.nsecsElapsed() / 1e9);
        if (!watch.seen) {
            state.SkipWithError("the wall was not repainted with the other program's write within 10 s");
            break;
        }
        while (!bob.canReadLine() && bob.waitForReadyRead(10000)) {
        }
        const QByteArray said = bob.readLine().trimmed();
        if (!said.startsWith("written ")) {
            state.SkipWithError("the other program's write failed");
            break;
        }
        writeMs += said.mid(8).toDouble();
        ++writes;
    }
    folder->removeEventFilter(&watch);
    state.counters["write_ms"] = writeMs / std::max(writes, 1);
    bob.closeWriteChannel();
    if (!bob.waitForFinished(10000))
        bob.kill();
}

void wallRelayout88(benchmark::State &state)
{
    MainWindow window(*engine, environment());
    window.notes().useOpened({notesFile(), QString()});
    window.wall()->showFolders(window.notes().readFolders());
    window.show();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        window.resize(wide ? 1280 : 632, 454);
        QApplication::processEvents();
        window.wall()->layoutFolders();
    }
    perFolder(state);
}

// A click on a folder until its note window is shown and painted; the
// window is closed again each time, so every click builds it anew.
void folderClickToNoteWindow(benchmark::State &state)
{
    MainWindow window(*engine, environment());
    openOn(window, notesFile());
    window.wall()->showFolders(window.notes().readFolders());
    window.show();
    int folder = 0;
    for (auto _ : state) {
        window.folderClick(folder++ % 88);
        NoteWindow *note = window.noteWindow();
        benchmark::DoNotOptimize(note->grab());
        state.PauseTiming();
        note->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// A notes file whose 88 notes each hold a 100 KB body (about 9 MB).
QString bigNotesFile()
{
    const QString path = workDir->filePath(QStringLiteral("big.MDB"));
    if (!QFile::exists(path)) {
        MainWindow maker(*engine, environment());
        maker.notes().createDatabase(path);
        openOn(maker, path);
        QString body;
        for (int i = 0; body.size() < 100 * 1024; ++i)
            body += QStringLiteral("line %1 of a long note with caf\u00e9 and other words\r\n").arg(i);
        for (int n = 1; n <= 88; ++n) {
            const Note base = maker.notes().readNote(n).note;
            Note note = base;
            note.body = body + (n == 77 ? QStringLiteral("needle") : QString());
            static_cast<void>(maker.notes().writeNote(note, base));
        }
    }
    return path;
}

// Typing into the search line once the notes have been read for the first search.
void findAcross88BigNotes(benchmark::State &state)
{
    MainWindow window(*engine, environment());
    openOn(window, bigNotesFile());
    window.wall()->showFolders(window.notes().readFolders());
    window.show();
    window.findBar()->open();
    window.findBar()->run(QStringLiteral("first"));
    const QString searches[] = {QStringLiteral("needle"), QStringLiteral("CAFE words"), QStringLiteral("zebra")};
    int i = 0;
    for (auto _ : state) {
        window.findBar()->run(searches[i++ % 3]);
        benchmark::DoNotOptimize(window.findBar()->matches().size());
    }
}

// The first key typed into the search line right after it opened, on a notes
// file another user has just changed: the notes are read and folded anew.
void findFirstKeyFrom88BigNotes(benchmark::State &state)
{
    MainWindow window(*engine, environment());
    openOn(window, bigNotesFile());
    window.wall()->showFolders(window.notes().readFolders());
    window.show();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.findBar()->close();
        const Note base = window.notes().readNote(2).note;
        Note changed = base;
        changed.shortText = QStringLiteral("round %1").arg(++round);
        if (window.notes().writeNote(changed, base).status != NoteWrite::Written)
            state.SkipWithError("the change was not written");
        state.ResumeTiming();
        window.findBar()->open();
        window.findBar()->run(QStringLiteral("needle"));
        if (window.findBar()->matches().size() != 1)
            state.SkipWithError("needle not found once");
    }
}

// A backup of the 9 MB notes file; the counter gives the longest stretch
// without a chance for the wall to paint.
void backupOf88BigNotes(benchmark::State &state)
{
    MainWindow window(*engine, environment());
    openOn(window, bigNotesFile());
    QTemporaryDir folder;
    Backups backups(window.notes());
    backups.setNotesFile(window.notes().fileName(), folder.path());
    backups.keep = 1000;
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer step;
        step.start();
        QString made;
        const bool ok = backups.backUpNow(
            [&] {
                longest = std::max(longest, step.nsecsElapsed() / 1e6);
                step.restart();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                return true;
            },
            nullptr, &made);
        longest = std::max(longest, step.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("backup failed");
        QFile::remove(made);
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = longest;
}

// A note window holding a 10 MB body.
Note bigNote()
{
    Note n;
    n.number = 1;
    n.title = QStringLiteral("Big");
    QString body;
    body.reserve(10 * 1024 * 1024 + 100);
    for (int i = 0; body.size() < 10 * 1024 * 1024; ++i)
        body += QStringLiteral("line %1 of a big note, typed into and written back\r\n").arg(i);
    n.body = body;
    return n;
}

// One typed character in the middle of a 10 MB note, until it is painted.
void typeIntoA10MbNote(benchmark::State &state)
{
    NoteWindow window;
    window.setNote(bigNote());
    window.show();
    QPlainTextEdit *body = window.fieldEdit(1)->multilineEdit();
    body->setFocus();
    QTextCursor middle = body->textCursor();
    middle.setPosition(body->document()->characterCount() / 2);
    body->setTextCursor(middle);
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(body, Qt::Key_X);
        body->viewport()->repaint();
    }
}

// Showing a 10 MB note in the window.
void openA10MbNote(benchmark::State &state)
{
    const Note note = bigNote();
    NoteWindow window;
    for (auto _ : state) {
        window.setNote(note);
        benchmark::DoNotOptimize(window.dataHasChanged());
    }
}

// Taking a 10 MB note out of the window as a note value, as every write does.
void takeA10MbNoteOut(benchmark::State &state)
{
    NoteWindow window;
    window.setNote(bigNote());
    for (auto _ : state)
        benchmark::DoNotOptimize(window.currentNote().body.size());
}

// Storing a changed 10 MB note: taken out of the window and written against its base.
void writeA10MbNote(benchmark::State &state)
{
    MainWindow window(*engine, environment());
    openOn(window, notesFile());
    NoteWindow note;
    Note big = bigNote();
    big.number = 50;
    Note base = window.notes().readNote(50).note;
    note.setNote(big);
    int generation = 0;
    for (auto _ : state) {
        note.fieldEdit(0)->setText(QString::number(++generation));
        const NoteWrite w = window.notes().writeNote(note.currentNote(), base);
        if (w.status != NoteWrite::Written)
            state.SkipWithError("not written");
        base = w.note;
    }
}

// The same with the body typed into: every text is compared as the file keeps it.
void writeA10MbNoteTypedIn(benchmark::State &state)
{
    MainWindow window(*engine, environment());
    openOn(window, notesFile());
    Note big = bigNote();
    big.number = 51;
    Note base = window.notes().readNote(51).note;
    int generation = 0;
    for (auto _ : state) {
        big.body[0] = QChar(u'a' + ++generation % 26);
        const NoteWrite w = window.notes().writeNote(big, base);
        if (w.status != NoteWrite::Written)
            state.SkipWithError("not written");
        base = w.note;
    }
}

// A note window on a stored 10 MB note, through the session, with recovery copies on.
struct BigNoteSession
{
    MainWindow window{*engine, environment()};
    RecoveryStore store{workDir->filePath(QStringLiteral("recovery"))};
    BigNoteSession()
    {
        openOn(window, notesFile());
        const Note base = window.notes().readNote(60).note;
        Note big = bigNote();
        big.number = 60;
        static_cast<void>(window.notes().writeNote(big, base));
        window.session()->setRecovery(&store);
        window.session()->open(60);
        window.noteWindow()->show();
    }
};

// Counts the paints of one widget.
struct PaintWatch : QObject
{
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The wall of a notes file whose note 70 holds a 10 MB body, shown, with the
// note window closed: the click on its folder opens it anew each time.
struct BigNoteWall
{
    static constexpr int kNumber = 70;
    MainWindow window{*engine, environment()};
    QString file = notesFile();
    PaintWatch watch;
    BigNoteWall()
    {
        openOn(window, file);
        const Note base = window.notes().readNote(kNumber).note;
        Note big = bigNote();
        big.number = kNumber;
        big.title = base.title;
        static_cast<void>(window.notes().writeNote(big, base));
        window.wall()->showFolders(window.notes().readFolders());
        window.resize(1280, 1000);
        window.show();
        QApplication::processEvents();
    }
    int folderIndex() const { return window.wall()->indexOfNote(kNumber); }

    // The real click on the folder, until the note window is shown, its text
    // laid out and painted, and nothing more waits in the queue.
    bool clickAndSettle()
    {
        DrawnPanel *folder = window.folder(folderIndex());
        if (!folder)
            return false;
        QTest::mouseClick(folder, Qt::LeftButton, Qt::NoModifier, QPoint(folder->width() / 2, folder->height() / 2));
        NoteWindow *note = window.noteWindow();
        if (!note)
            return false;
        QWidget *viewport = note->fieldEdit(1)->multilineEdit()->viewport();
        viewport->installEventFilter(&watch);
        watch.paints = 0;
        QElapsedTimer waited;
        waited.start();
        while (watch.paints == 0 && waited.elapsed() < 10000)
            QApplication::processEvents();
        QApplication::processEvents();
        viewport->removeEventFilter(&watch);
        return watch.paints > 0 && note->isVisible();
    }

    // Ctrl+W on the note window, as the user types it; true once it has closed.
    bool closeByKey()
    {
        NoteWindow *note = window.noteWindow();
        QApplication::setActiveWindow(note);
        QTest::keyClick(note, Qt::Key_W, Qt::ControlModifier);
        return !note->isVisible();
    }

    QString storedBody() { return window.notes().readNote(kNumber).note.body; }
};

// From the click on the folder of a 10 MB note until its window is settled.
void folderClickToA10MbNoteWindow(benchmark::State &state)
{
    BigNoteWall wall;
    for (auto _ : state) {
        if (!wall.clickAndSettle())
            state.SkipWithError("the note window was not shown and painted");
        state.PauseTiming();
        if (!wall.closeByKey())
            state.SkipWithError("the note window did not close");
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// Ctrl+W on the window of a 10 MB note after one key was typed into it,
// until the note is written in the notes file.
void closeA10MbNoteAfterAKey(benchmark::State &state)
{
    BigNoteWall wall;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!wall.clickAndSettle())
            state.SkipWithError("the note window was not shown and painted");
        QPlainTextEdit *body = wall.window.noteWindow()->fieldEdit(1)->multilineEdit();
        body->setFocus();
        QTextCursor start = body->textCursor();
        start.setPosition(0);
        body->setTextCursor(start);
        const QChar key = QChar(u'a' + round++ % 26);
        QTest::keyClicks(body, QString(key));
        state.ResumeTiming();
        if (!wall.closeByKey())
            state.SkipWithError("the note window did not close");
        state.PauseTiming();
        if (!wall.storedBody().startsWith(key))
            state.SkipWithError("the typed key is not in the notes file");
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// Ctrl+W on the window of an unchanged 10 MB note; written_bytes is what the
// process handed to write() while it closed.
void closeA10MbNoteUnchanged(benchmark::State &state)
{
    BigNoteWall wall;
    const auto written = bytesWrittenByThisProcess;
    qint64 bytes = 0;
    int rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!wall.clickAndSettle())
            state.SkipWithError("the note window was not shown and painted");
        const QByteArray stamp = wall.window.notes().fileStamp();
        const qint64 before = written();
        state.ResumeTiming();
        if (!wall.closeByKey())
            state.SkipWithError("the note window did not close");
        state.PauseTiming();
        bytes += written() - before;
        ++rounds;
        if (wall.window.notes().fileStamp() != stamp)
            state.SkipWithError("the unchanged note was written");
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["written_bytes"] = static_cast<double>(bytes) / std::max(rounds, 1);
}

// One typed character in the middle of a 10 MB note with recovery copies on.
void typeIntoA10MbNoteWithRecovery(benchmark::State &state)
{
    BigNoteSession session;
    QPlainTextEdit *body = session.window.noteWindow()->fieldEdit(1)->multilineEdit();
    body->setFocus();
    QTextCursor middle = body->textCursor();
    middle.setPosition(body->document()->characterCount() / 2);
    body->setTextCursor(middle);
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(body, Qt::Key_X);
        body->viewport()->repaint();
    }
}

// The processor time of the calling thread, in milliseconds: unlike the clock
// on the wall, other programs on a busy machine do not add to it.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The recovery copy of a changed 10 MB note: what the window's thread spends
// taking it out (window_ms on the wall clock, window_cpu_ms of processor
// time), and the whole time until it is on disk.
void recoveryCopyOfA10MbNote(benchmark::State &state)
{
    BigNoteSession session;
    NoteTextEdit *shortText = session.window.noteWindow()->fieldEdit(0);
    double windowMs = 0, windowCpuMs = 0;
    int copies = 0;
    for (auto _ : state) {
        shortText->setText(QStringLiteral("change %1").arg(copies));
        session.window.noteWindow()->setDataHasChanged(true);
        QElapsedTimer onWindow;
        onWindow.start();
        const double cpuFrom = threadCpuMs();
        session.window.session()->copyForRecovery();
        windowCpuMs += threadCpuMs() - cpuFrom;
        windowMs += onWindow.nsecsElapsed() / 1e6;
        ++copies;
        session.store.flush();
    }
    state.counters["window_ms"] = windowMs / std::max(copies, 1);
    state.counters["window_cpu_ms"] = windowCpuMs / std::max(copies, 1);
}

// A 10 MB note with spelling on: one typed character with its repaint, and
// the check of what is in view that follows a pause (check_ms).
void typeIntoA10MbNoteWithSpelling(benchmark::State &state)
{
    NoteWindow window;
    const QStringList folders = Speller::defaultFolders();
    window.setSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, QString());
    Note note = bigNote();
    note.body.replace(QStringLiteral("typed"), QStringLiteral("tyepd"));  // a misspelt word on every line
    window.setNote(note);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.spelling()->isReady() && waited.elapsed() < 10000)
        QApplication::processEvents();
    if (!window.spelling()->isReady())
        state.SkipWithError("no en_US dictionary");
    QPlainTextEdit *body = window.fieldEdit(1)->multilineEdit();
    body->setFocus();
    QTextCursor middle = body->textCursor();
    middle.setPosition(body->document()->characterCount() / 2);
    body->setTextCursor(middle);
    body->centerCursor();
    QApplication::processEvents();
    double checkMs = 0;
    int keys = 0;
    for (auto _ : state) {
        QTest::keyClick(body, Qt::Key_X);
        body->viewport()->repaint();
        state.PauseTiming();
        QElapsedTimer check;
        check.start();
        window.spelling()->checkNow();
        checkMs += check.nsecsElapsed() / 1e6;
        ++keys;
        state.ResumeTiming();
    }
    state.counters["check_ms"] = checkMs / std::max(keys, 1);
    state.counters["marked"] = static_cast<double>(window.spelling()->misspelt().size());
}

BENCHMARK(typeIntoA10MbNote)->Name("TypeIntoA10MBNote")->Unit(benchmark::kMillisecond);
BENCHMARK(typeIntoA10MbNoteWithSpelling)->Name("TypeIntoA10MBNoteWithSpelling")->Unit(benchmark::kMillisecond);
BENCHMARK(typeIntoA10MbNoteWithRecovery)->Name("TypeIntoA10MBNoteWithRecovery")->Unit(benchmark::kMillisecond);
BENCHMARK(recoveryCopyOfA10MbNote)->Name("RecoveryCopyOfA10MBNote")->Unit(benchmark::kMillisecond);
BENCHMARK(writeA10MbNote)->Name("WriteA10MBNote")->Unit(benchmark::kMillisecond);
BENCHMARK(writeA10MbNoteTypedIn)->Name("WriteA10MBNoteTypedIn")->Unit(benchmark::kMillisecond);
BENCHMARK(openA10MbNote)->Name("OpenA10MBNote")->Unit(benchmark::kMillisecond);
BENCHMARK(takeA10MbNoteOut)->Name("TakeA10MBNoteOut")->Unit(benchmark::kMillisecond);
BENCHMARK(wallReadAndPaint88)->Name("WallReadAndPaint88")->Unit(benchmark::kMillisecond);
BENCHMARK(findAcross88BigNotes)->Name("FindAcross88BigNotes")->Unit(benchmark::kMillisecond);
BENCHMARK(findFirstKeyFrom88BigNotes)->Name("FindFirstKeyFrom88BigNotes")->Unit(benchmark::kMillisecond);
BENCHMARK(backupOf88BigNotes)->Name("BackupOf88BigNotes")->Unit(benchmark::kMillisecond);
BENCHMARK(folderClickToNoteWindow)->Name("FolderClickToNoteWindow")->Unit(benchmark::kMillisecond);
BENCHMARK(folderClickToA10MbNoteWindow)->Name("FolderClickToA10MBNoteWindow")->Unit(benchmark::kMillisecond);
BENCHMARK(closeA10MbNoteAfterAKey)->Name("CloseA10MBNoteAfterAKey")->Unit(benchmark::kMillisecond);
BENCHMARK(closeA10MbNoteUnchanged)->Name("CloseA10MBNoteUnchanged")->Unit(benchmark::kMillisecond)->Iterations(10);  // each round opens the note first, unmeasured
BENCHMARK(wallRelayout88)->Name("WallRelayout88")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wallReadAndPaint88At, file, false)->Name("WallReadAndPaint88_File")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wallReadAndPaint88At, server, true)->Name("WallReadAndPaint88_Server")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wallFirstFrame, file, false)->Name("WallFirstFrame_File")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wallFirstFrame, server, true)->Name("WallFirstFrame_Server")->Unit(benchmark::kMillisecond);
BENCHMARK(serverWriteToRepaint)->Name("ServerWriteToRepaint")->Unit(benchmark::kMillisecond)->UseManualTime();
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-notes") == 0) {
        QCoreApplication app(argc, argv);
        return writeNotesOnRequest(QString::fromLocal8Bit(argv[2]));
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QTemporaryDir dir;
    workDir = &dir;
    // The starts made here keep their data and settings in the bench's own folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    Engine theEngine;
    engine = &theEngine;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTargets("against the targets (real time unless processor time or a counter is named):",
                          {{"FolderClickToA10MBNoteWindow", "", 250},
                           {"CloseA10MBNoteAfterAKey", "", 150},
                           {"RecoveryCopyOfA10MBNote", "window_ms", 10},
                           {"RecoveryCopyOfA10MBNote", "window_cpu_ms", 10},
                           {"TypeIntoA10MBNote", "cpu", 3},
                           {"TypeIntoA10MBNoteWithRecovery", "cpu", 3},
                           {"ServerWriteToRepaint/manual_time", "", 200}});
    reporter.printRatios("the wall on a notes server / on a notes file (target 1.5x): read and first paint, and the start to the first frame:",
                         {{"WallReadAndPaint88_Server", "WallReadAndPaint88_File"},
                          {"WallFirstFrame_Server", "WallFirstFrame_File"}});
    benchmark::Shutdown();
    return 0;
}
