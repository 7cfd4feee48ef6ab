// The wall of folders: ReadFolders on a real 88-note file plus the first
// paint of every folder, and one relayout after a resize. The per_folder
// counter gives the time per folder.
#include "DBEngine.h"
#include "ModQUILLBOX.h"
#include "NotesDatabase.h"
#include "frmMain.h"
#include "modWindowFunctions.h"

#include <QApplication>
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
    window.Notes().DatabaseFile = notesFile();
    window.Notes().ConnectString = QStringLiteral(";PWD=") + GetDatabasePassword() + QLatin1Char(';');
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

BENCHMARK(WallReadAndPaint88)->Unit(benchmark::kMillisecond);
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
