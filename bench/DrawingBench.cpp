// A wall of 88 folders: each folder-sized (45 x 151 pixels) surface gets a
// linear gradient and a graphic border, as the folders draw themselves.
#include "controls/BorderPainter.h"
#include "controls/GradientPainter.h"
#include "controls/PictureBox.h"
#include "platform/gui/SystemColors.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <vector>

namespace {
constexpr int kFolders = 88;
constexpr int kWidth = 45;
constexpr int kHeight = 151;

void bmFolderWall(benchmark::State &state)
{
    std::vector<std::unique_ptr<PictureBox>> folders;
    for (int i = 0; i < kFolders; ++i) {
        folders.push_back(std::make_unique<PictureBox>());
        folders.back()->resize(kWidth, kHeight);
        folders.back()->setBackColor(0x404040);
    }
    const BorderPainter painter;
    const BorderPainter *helper = &painter;
    GradientPainter gradient;
    gradient.setColor1(0x404040);
    gradient.setColor2(SystemColors::kButtonFace);
    gradient.setAngle(90);
    for (auto _ : state) {
        for (auto &folder : folders) {
            gradient.draw(*folder);
            qint64 fill = 0;
            helper->drawRectangleGraphicBorder(*folder, 7, 0, 0, kWidth, kHeight, true, false, 3, 10, fill);
        }
    }
    // Seconds per folder: total time over iterations x folders.
    state.counters["per_folder"] =
        benchmark::Counter(kFolders, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void bmOneGradient(benchmark::State &state)
{
    PictureBox folder;
    folder.resize(kWidth, kHeight);
    GradientPainter gradient;
    gradient.setAngle(90);
    for (auto _ : state)
        benchmark::DoNotOptimize(gradient.draw(folder));
}

void bmOneGraphicBorder(benchmark::State &state)
{
    PictureBox folder;
    folder.resize(kWidth, kHeight);
    BorderPainter helper;
    for (auto _ : state) {
        qint64 fill = 0;
        helper.drawRectangleGraphicBorder(folder, 7, 0, 0, kWidth, kHeight, true, false, 3, 10, fill);
    }
}

BENCHMARK(bmFolderWall)->Name("BM_FolderWall")->Unit(benchmark::kMillisecond);
BENCHMARK(bmOneGradient)->Name("BM_OneGradient")->Unit(benchmark::kMicrosecond);
BENCHMARK(bmOneGraphicBorder)->Name("BM_OneGraphicBorder")->Unit(benchmark::kMicrosecond);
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
