// A wall of 88 folders: each folder-sized (45 x 151 pixels) surface gets a
// linear gradient and a graphic border, as the folders draw themselves.
#include "PictureBox.h"
#include "clsDrawGradient.h"
#include "clsGraphicHelper.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr int kFolders = 88;
constexpr int kWidth = 45;
constexpr int kHeight = 151;

void BM_FolderWall(benchmark::State &state)
{
    std::vector<std::unique_ptr<PictureBox>> folders;
    for (int i = 0; i < kFolders; ++i) {
        folders.push_back(std::make_unique<PictureBox>());
        folders.back()->resize(kWidth, kHeight);
        folders.back()->SetBackColor(0x404040);
    }
    clsGraphicHelper *helper = GetGraphicHelper();
    clsDrawGradient gradient;
    gradient.SetColor1(0x404040);
    gradient.SetColor2(0x8000000F);
    gradient.SetAngle(90);
    for (auto _ : state) {
        for (auto &folder : folders) {
            gradient.Draw(*folder);
            qint64 fill = 0;
            helper->DrawRectangleGraphicBorder(*folder, 7, 0, 0, kWidth, kHeight, true, false, 3, 10, fill);
        }
    }
    ReleaseGraphicHelper();
    // Seconds per folder: total time over iterations x folders.
    state.counters["per_folder"] =
        benchmark::Counter(kFolders, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OneGradient(benchmark::State &state)
{
    PictureBox folder;
    folder.resize(kWidth, kHeight);
    clsDrawGradient gradient;
    gradient.SetAngle(90);
    for (auto _ : state)
        benchmark::DoNotOptimize(gradient.Draw(folder));
}

void BM_OneGraphicBorder(benchmark::State &state)
{
    PictureBox folder;
    folder.resize(kWidth, kHeight);
    clsGraphicHelper helper;
    for (auto _ : state) {
        qint64 fill = 0;
        helper.DrawRectangleGraphicBorder(folder, 7, 0, 0, kWidth, kHeight, true, false, 3, 10, fill);
    }
}

BENCHMARK(BM_FolderWall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneGradient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneGraphicBorder)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
