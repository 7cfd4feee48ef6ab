// A wall of 88 folders: each folder-sized (45 x 151 pixels) surface gets a
// linear gradient and a graphic border; and 88 folder panels painted as the
// wall paints them first, each drawing alone or all sharing one cache. The
// last lines give the shared paint against the one drawn alone.
#include "bench/RatioReporter.h"
#include "controls/BorderPainter.h"
#include "controls/DrawingCache.h"
#include "controls/DrawnPanel.h"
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

// A folder as the wall makes it: a button with a double border in one of a
// few colours, a caption area and its title running upwards in it.
void designFolder(DrawnPanel &panel, int n)
{
    constexpr qint64 kColours[] = {0x404040, 0x000080, 0x008000, 0x400040, 0x404000, 0x808080};
    panel.resize(kWidth, kHeight);
    panel.setControlStyle(1);
    panel.setAppearance(2);
    panel.setBevelIntensity(10);
    panel.setBackColor(kColours[n / 9 % 6]);
    panel.setCaptionAreaBackColor(0xC0FFFF);
    QFont font(QStringLiteral("MS Serif"));
    font.setPointSizeF(7);
    panel.setControlFont(font);
    panel.setUseMnemonic(false);
    panel.setWordEllipsis(true);
    panel.setCaptionAreaLeft(85);
    panel.setCaptionAreaTop(85);
    panel.setCaptionAreaWidth(675 - 85);
    panel.setCaptionAreaHeight(1610 - 85);
    panel.setCaptionAreaActivated(true);
}

// Every folder drawn in full with its caption laid out anew, as in the wall's
// first paint; shared: through one cache, new for each paint.
void folderPanels(benchmark::State &state, bool shared)
{
    std::vector<std::unique_ptr<DrawnPanel>> folders;
    for (int i = 0; i < kFolders; ++i) {
        folders.push_back(std::make_unique<DrawnPanel>());
        designFolder(*folders.back(), i);
    }
    int round = 0;
    for (auto _ : state) {
        const auto cache = shared ? std::make_shared<DrawingCache>() : nullptr;
        // Another caption that reads the same: laid out again, measured as before.
        const QString blank = ++round % 2 ? QStringLiteral(" ") : QString();
        for (int i = 0; i < kFolders; ++i) {
            DrawnPanel &folder = *folders[i];
            folder.shareDrawings(cache);
            folder.setCaption(QStringLiteral("No. %1").arg(i + 1) + blank);
            benchmark::DoNotOptimize(folder.image());
        }
    }
    state.counters["per_folder"] =
        benchmark::Counter(kFolders, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void bmFolderPanelsAlone(benchmark::State &state)
{
    folderPanels(state, false);
}

void bmFolderPanelsShared(benchmark::State &state)
{
    folderPanels(state, true);
}

BENCHMARK(bmFolderWall)->Name("BM_FolderWall")->Unit(benchmark::kMillisecond);
BENCHMARK(bmFolderPanelsAlone)->Name("BM_FolderPanelsAlone")->Unit(benchmark::kMillisecond);
BENCHMARK(bmFolderPanelsShared)->Name("BM_FolderPanelsShared")->Unit(benchmark::kMillisecond);
BENCHMARK(bmOneGradient)->Name("BM_OneGradient")->Unit(benchmark::kMicrosecond);
BENCHMARK(bmOneGraphicBorder)->Name("BM_OneGraphicBorder")->Unit(benchmark::kMicrosecond);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("folder panels shared / drawn alone (real time):",
                         {{"BM_FolderPanelsShared", "BM_FolderPanelsAlone"}});
    benchmark::Shutdown();
    return 0;
}
