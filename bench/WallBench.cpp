// The wall of folders: ReadFolders on a real 88-note file plus the first
// paint of every folder, and one relayout after a resize. The per_folder
// counter gives the time per folder.
#include "Backups.h"
#include "DBEngine.h"
#include "ModQUILLBOX.h"
#include "NotesDatabase.h"
#include "RecoveryStore.h"
#include "NoteSpelling.h"
#include "Speller.h"
#include "TextCtrl.h"
#include "frmMain.h"
#include "modWindowFunctions.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
QTemporaryDir *workDir = nullptr;
DBEngine *engine = nullptr;

StartupEnvironment environment()
{
    return StartupEnvironment{workDir->filePath(QStringLiteral("quillbox")), QString()};
}

// A main window on a notes file, with the password that opens it.
void openOn(frmMain &window, const QString &file)
{
    window.Notes().DatabaseFile = file;
    window.Notes().ConnectString = QStringLiteral(";PWD=") + GetDatabasePassword() + QLatin1Char(';');
}

QString notesFile()
{
    const QString path = workDir->filePath(QStringLiteral("wall.MDB"));
    if (!QFile::exists(path)) {
        frmMain maker(*engine, environment());
        maker.Notes().CreateDatabase(path);
    }
    return path;
}

void perFolder(benchmark::State &state)
{
    state.counters["per_folder"] =
        benchmark::Counter(88, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void WallReadAndPaint88(benchmark::State &state)
{
    const QString file = notesFile();
    for (auto _ : state) {
        frmMain window(*engine, environment());
        window.resize(1280, 1000);
        window.Notes().DatabaseFile = file;
        window.ShowFolders(window.Notes().ReadFolders());
        // The first paint of the whole wall.
        benchmark::DoNotOptimize(window.Wall()->widget()->grab());
    }
    perFolder(state);
}

void WallRelayout88(benchmark::State &state)
{
    frmMain window(*engine, environment());
    window.Notes().DatabaseFile = notesFile();
    window.ShowFolders(window.Notes().ReadFolders());
    window.show();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        window.resize(wide ? 1280 : 632, 454);
        QApplication::processEvents();
        window.LayoutFolders();
    }
    perFolder(state);
}

// A click on a folder until its note window is shown and painted; the
// window is closed again each time, so every click builds it anew.
void FolderClickToNoteWindow(benchmark::State &state)
{
    frmMain window(*engine, environment());
    openOn(window, notesFile());
    window.ShowFolders(window.Notes().ReadFolders());
    window.show();
    int folder = 0;
    for (auto _ : state) {
        window.FolderClick(folder++ % 88);
        frmFileInfo *note = window.FileInfoWindow();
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
        frmMain maker(*engine, environment());
        maker.Notes().CreateDatabase(path);
        openOn(maker, path);
        QString body;
        for (int i = 0; body.size() < 100 * 1024; ++i)
            body += QStringLiteral("line %1 of a long note with caf\u00e9 and other words\r\n").arg(i);
        for (int n = 1; n <= 88; ++n) {
            const Note base = maker.Notes().ReadNote(n).note;
            Note note = base;
            note.Body = body + (n == 77 ? QStringLiteral("needle") : QString());
            static_cast<void>(maker.Notes().WriteNote(note, base));
        }
    }
    return path;
}

// Typing into the search line once the notes have been read for the first search.
void FindAcross88BigNotes(benchmark::State &state)
{
    frmMain window(*engine, environment());
    openOn(window, bigNotesFile());
    window.ShowFolders(window.Notes().ReadFolders());
    window.show();
    window.OpenFind();
    window.RunFind(QStringLiteral("first"));
    const QString searches[] = {QStringLiteral("needle"), QStringLiteral("CAFE words"), QStringLiteral("zebra")};
    int i = 0;
    for (auto _ : state) {
        window.RunFind(searches[i++ % 3]);
        benchmark::DoNotOptimize(window.FindMatches().size());
    }
}

// The first key typed into the search line right after it opened, on a notes
// file another user has just changed: the notes are read and folded anew.
void FindFirstKeyFrom88BigNotes(benchmark::State &state)
{
    frmMain window(*engine, environment());
    openOn(window, bigNotesFile());
    window.ShowFolders(window.Notes().ReadFolders());
    window.show();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.CloseFind();
        const Note base = window.Notes().ReadNote(2).note;
        Note changed = base;
        changed.ShortText = QStringLiteral("round %1").arg(++round);
        if (window.Notes().WriteNote(changed, base).status != NoteWrite::Written)
            state.SkipWithError("the change was not written");
        state.ResumeTiming();
        window.OpenFind();
        window.RunFind(QStringLiteral("needle"));
        if (window.FindMatches().size() != 1)
            state.SkipWithError("needle not found once");
    }
}

// A backup of the 9 MB notes file; the counter gives the longest stretch
// without a chance for the wall to paint.
void BackupOf88BigNotes(benchmark::State &state)
{
    frmMain window(*engine, environment());
    openOn(window, bigNotesFile());
    QTemporaryDir folder;
    Backups backups(window.Notes());
    backups.SetNotesFile(window.Notes().DatabaseFile, folder.path());
    backups.Keep = 1000;
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer step;
        step.start();
        QString made;
        const bool ok = backups.BackUpNow(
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
    n.Number = 1;
    n.Title = QStringLiteral("Big");
    QString body;
    body.reserve(10 * 1024 * 1024 + 100);
    for (int i = 0; body.size() < 10 * 1024 * 1024; ++i)
        body += QStringLiteral("line %1 of a big note, typed into and written back\r\n").arg(i);
    n.Body = body;
    return n;
}

// One typed character in the middle of a 10 MB note, until it is painted.
void TypeIntoA10MBNote(benchmark::State &state)
{
    frmFileInfo window;
    window.SetNote(bigNote());
    window.show();
    QPlainTextEdit *body = window.TxtInfoControl(1)->MultilineEdit();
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
void OpenA10MBNote(benchmark::State &state)
{
    const Note note = bigNote();
    frmFileInfo window;
    for (auto _ : state) {
        window.SetNote(note);
        benchmark::DoNotOptimize(window.DataHasChanged());
    }
}

// Taking a 10 MB note out of the window as a note value, as every write does.
void TakeA10MBNoteOut(benchmark::State &state)
{
    frmFileInfo window;
    window.SetNote(bigNote());
    for (auto _ : state)
        benchmark::DoNotOptimize(window.CurrentNote().Body.size());
}

// Storing a changed 10 MB note: taken out of the window and written against its base.
void WriteA10MBNote(benchmark::State &state)
{
    frmMain window(*engine, environment());
    openOn(window, notesFile());
    window.Notes().UserName = QStringLiteral("bench");
    frmFileInfo note;
    Note big = bigNote();
    big.Number = 50;
    Note base = window.Notes().ReadNote(50).note;
    note.SetNote(big);
    int generation = 0;
    for (auto _ : state) {
        note.TxtInfoControl(0)->SetText(QString::number(++generation));
        const NoteWrite w = window.Notes().WriteNote(note.CurrentNote(), base);
        if (w.status != NoteWrite::Written)
            state.SkipWithError("not written");
        base = w.note;
    }
}

// A note window on a stored 10 MB note, through the session, with recovery copies on.
struct BigNoteSession
{
    frmMain window{*engine, environment()};
    RecoveryStore store{workDir->filePath(QStringLiteral("recovery"))};
    BigNoteSession()
    {
        openOn(window, notesFile());
        const Note base = window.Notes().ReadNote(60).note;
        Note big = bigNote();
        big.Number = 60;
        static_cast<void>(window.Notes().WriteNote(big, base));
        window.Session()->SetRecovery(&store);
        window.Session()->Open(60);
        window.FileInfoWindow()->show();
    }
};

// One typed character in the middle of a 10 MB note with recovery copies on.
void TypeIntoA10MBNoteWithRecovery(benchmark::State &state)
{
    BigNoteSession session;
    QPlainTextEdit *body = session.window.FileInfoWindow()->TxtInfoControl(1)->MultilineEdit();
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

// The recovery copy of a changed 10 MB note: what the window's thread spends
// taking it out (window_ms), and the whole time until it is on disk.
void RecoveryCopyOfA10MBNote(benchmark::State &state)
{
    BigNoteSession session;
    TextCtrl *shortText = session.window.FileInfoWindow()->TxtInfoControl(0);
    double windowMs = 0;
    int copies = 0;
    for (auto _ : state) {
        shortText->SetText(QStringLiteral("change %1").arg(copies));
        session.window.FileInfoWindow()->SetDataHasChanged(true);
        QElapsedTimer onWindow;
        onWindow.start();
        session.window.Session()->CopyForRecovery();
        windowMs += onWindow.nsecsElapsed() / 1e6;
        ++copies;
        session.store.flush();
    }
    state.counters["window_ms"] = windowMs / std::max(copies, 1);
}

// A 10 MB note with spelling on: one typed character with its repaint, and
// the check of what is in view that follows a pause (check_ms).
void TypeIntoA10MBNoteWithSpelling(benchmark::State &state)
{
    frmFileInfo window;
    const QStringList folders = Speller::defaultFolders();
    window.SetSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, QString());
    Note note = bigNote();
    note.Body.replace(QStringLiteral("typed"), QStringLiteral("tyepd"));  // a misspelt word on every line
    window.SetNote(note);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.Spelling()->isReady() && waited.elapsed() < 10000)
        QApplication::processEvents();
    if (!window.Spelling()->isReady())
        state.SkipWithError("no en_US dictionary");
    QPlainTextEdit *body = window.TxtInfoControl(1)->MultilineEdit();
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
        window.Spelling()->checkNow();
        checkMs += check.nsecsElapsed() / 1e6;
        ++keys;
        state.ResumeTiming();
    }
    state.counters["check_ms"] = checkMs / std::max(keys, 1);
    state.counters["marked"] = static_cast<double>(window.Spelling()->misspelt().size());
}

BENCHMARK(TypeIntoA10MBNote)->Unit(benchmark::kMillisecond);
BENCHMARK(TypeIntoA10MBNoteWithSpelling)->Unit(benchmark::kMillisecond);
BENCHMARK(TypeIntoA10MBNoteWithRecovery)->Unit(benchmark::kMillisecond);
BENCHMARK(RecoveryCopyOfA10MBNote)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteA10MBNote)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenA10MBNote)->Unit(benchmark::kMillisecond);
BENCHMARK(TakeA10MBNoteOut)->Unit(benchmark::kMillisecond);
BENCHMARK(WallReadAndPaint88)->Unit(benchmark::kMillisecond);
BENCHMARK(FindAcross88BigNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(FindFirstKeyFrom88BigNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BackupOf88BigNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(FolderClickToNoteWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(WallRelayout88)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    SetMessageHook([](const QString &text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return 6;
    });
    QTemporaryDir dir;
    workDir = &dir;
    DBEngine theEngine;
    engine = &theEngine;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
