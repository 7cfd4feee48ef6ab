// The text control's long operations against their floors, in one run:
// LoadFile of a 10 MB file against setting the same text straight into the
// editor, and SortText of 100 000 lines against std::sort of the same lines
// plus setting the result. The last lines give the ratios.
#include "bench/RatioReporter.h"
#include "controls/NoteTextEdit.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/resource.h>

namespace {
// Null until main points it at the run's temporary directory. The file helpers must not be called
// before that.
QTemporaryDir *workDir = nullptr;

// About 10 MB of lines of varying length, CR LF ended, as a text file holds them.
const QString &tenMegabytes()
{
    // Built once, on the first call. The fixed seed 7 gives the same text on every run. Each line
    // repeats one letter 20 to 119 times and ends with CR LF, until the text holds at least
    // 10,485,760 characters.
    static const QString text = [] {
        QString t;
        QRandomGenerator random(7);
        while (t.size() < 10 * 1024 * 1024) {
            t += QString(static_cast<qsizetype>(random.bounded(20, 120)), QChar(u'a' + random.bounded(26)));
            t += QStringLiteral("\r\n");
        }
        return t;
    }();
    return text;
}

// Written only if it is missing, so every case and iteration reads the same file. The text is all
// ASCII, so the file's bytes match its characters.
QString tenMegabyteFile()
{
    const QString path = workDir->filePath(QStringLiteral("ten.txt"));
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(tenMegabytes().toUtf8());
    }
    return path;
}

// The fixed seed 11 gives the same 100,000 lines, each a random number in base 36 followed by "
// line", so both sort cases sort identical input.
QStringList hundredThousandLines()
{
    QStringList lines;
    QRandomGenerator random(11);
    for (int i = 0; i < 100000; ++i)
        lines << QString::number(random.generate(), 36) + QStringLiteral(" line");
    return lines;
}

void textLoadFile10Mb(benchmark::State &state)
{
    const QString path = tenMegabyteFile();
    NoteTextEdit ctl;
    for (auto _ : state)
        benchmark::DoNotOptimize(ctl.loadFile(path));
}

// Importing a 50 MB file; the counters give the peak resident memory against the file's size.
void textLoadFile50Mb(benchmark::State &state)
{
    // Five copies of the 10 MB text, made once and then reused.
    const QString path = workDir->filePath(QStringLiteral("fifty.txt"));
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            const QByteArray ten = tenMegabytes().toUtf8();
            for (int i = 0; i < 5; ++i)
                f.write(ten);
        }
    }
    const double size = static_cast<double>(QFileInfo(path).size());
    for (auto _ : state) {
        NoteTextEdit ctl;
        benchmark::DoNotOptimize(ctl.loadFile(path));
    }
    // getrusage reports the process's peak resident set over its whole life so far. On Linux
    // ru_maxrss is in kilobytes, hence × 1024 before it is divided by the file's size in bytes.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_per_file_size"] = usage.ru_maxrss * 1024.0 / size;
}

void textSetText10Mb(benchmark::State &state)
{
    QPlainTextEdit editor;
    QString inside = tenMegabytes();
    // The floor gets the same text with LF line ends, set straight into a plain editor.
    inside.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (auto _ : state)
        editor.setPlainText(inside);
}

void textSort100k(benchmark::State &state)
{
    const QString text = hundredThousandLines().join(QStringLiteral("\r\n"));
    NoteTextEdit ctl;
    for (auto _ : state) {
        // The text is reset outside the measure, so each timed sort starts again from unsorted
        // lines.
        state.PauseTiming();
        ctl.setText(text);
        state.ResumeTiming();
        ctl.sortText();
    }
}

void textStdSort100k(benchmark::State &state)
{
    const QStringList source = hundredThousandLines();
    QPlainTextEdit editor;
    for (auto _ : state) {
        // The list is copied each pass, so std::sort always starts from unsorted input.
        QStringList lines = source;
        std::sort(lines.begin(), lines.end());
        editor.setPlainText(lines.join(QLatin1Char('\n')));
    }
}

BENCHMARK(textLoadFile10Mb)->Name("TextLoadFile10MB")->Unit(benchmark::kMillisecond);
BENCHMARK(textSetText10Mb)->Name("TextSetText10MB")->Unit(benchmark::kMillisecond);
BENCHMARK(textLoadFile50Mb)->Name("TextLoadFile50MB")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(textSort100k)->Name("TextSort100k")->Unit(benchmark::kMillisecond);
BENCHMARK(textStdSort100k)->Name("TextStdSort100k")->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless QT_QPA_PLATFORM is already set, so the bench runs without
    // a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("text operation / floor (real time):",
                         {{"TextLoadFile10MB", "TextSetText10MB"}, {"TextSort100k", "TextStdSort100k"}});
    benchmark::Shutdown();
    return 0;
}
