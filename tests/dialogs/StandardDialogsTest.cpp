/*
 * Tests the standard-dialog helpers: file open and save with bar-separated filters, font and
 * colour choice, printer setup, and the system information window and its number formatting. Each
 * modal dialog is answered by a `whenModal` callback registered before the blocking call. The
 * callback finds the dialog's widgets by type or object name, sets them and then accepts or
 * rejects the dialog. The pure helpers, such as filter parsing, font height arithmetic and memory
 * figures, are checked directly with worked values.
 */
#include "dialogs/StandardDialogs.h"
#include "dialogs/SystemFacts.h"
#include "dialogs/SystemInformationDialog.h"
#include "platform/gui/Printer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Filter is 1-based, and 0 leaves the dialog's default; a failed ASSERT returns from this helper
// only, and the test goes on.
void typeAndAccept(QWidget *modal, const QString &name, int filter = 0)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    ASSERT_NE(dialog, nullptr);
    if (filter > 0)
        dialog->selectNameFilter(dialog->nameFilters().at(filter - 1));
    // The file dialog's own name edit is found by its object name, and Return accepts the typed
    // name.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Label and pattern alternate, separated by bars and ending in a trailing bar.
const QString kFilterBars = QStringLiteral("Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");

TEST(FileDialogs, FiltersWithBarsOrNulsAreTheSameChoices)
{
    QString nuls = kFilterBars;
    // Replacing every bar with a NUL character must give the same filter list.
    nuls.replace(QLatin1Char('|'), QChar(0));
    EXPECT_EQ(fileDialogFilters(kFilterBars), fileDialogFilters(nuls));
    EXPECT_EQ(fileDialogFilters(kFilterBars),
              (QStringList{QStringLiteral("Plain Text Files (*.txt)"), QStringLiteral("All Files (*)")}));
    // An empty filter string still yields one choice that shows every file; "*.*" comes back as
    // "*".
    EXPECT_EQ(fileDialogFilters(QString()), QStringList{QStringLiteral("All Files (*)")});

    QString folder, name;
    // The folder keeps its trailing slash, and the name is everything after the last one.
    splitPath(QStringLiteral("/home/ann/Data/letter.txt"), folder, name);
    EXPECT_EQ(folder, QStringLiteral("/home/ann/Data/"));
    EXPECT_EQ(name, QStringLiteral("letter.txt"));
}

TEST(FileDialogs, OpenSplitsThePathAndReturnsTheChosenFilter)
{
    QTemporaryDir dir;
    TestEnvironment::writeFile(dir.filePath(QStringLiteral("letter.txt")), "x");
    QString fileName, folder = dir.path();
    int filterIndex = 0;
    bool cancelled = true;
    // Choosing filter 2 (all files) comes back as filterIndex 2, so the index is 1-based both
    // ways.
    const ModalAnswer answer = whenModal([](QWidget *modal) { typeAndAccept(modal, QStringLiteral("letter.txt"), 2); });
    showOpenDialog(fileName, folder, kFilterBars, QStringLiteral("txt"), QStringLiteral("Open"), filterIndex, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(folder, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(fileName, QStringLiteral("letter.txt"));
    EXPECT_EQ(filterIndex, 2);
}

TEST(FileDialogs, CancelLeavesTheCallersValues)
{
    QString fileName = QStringLiteral("keep.txt"), folder = QStringLiteral("/keep/");
    int filterIndex = 1;
    bool cancelled = false;
    // Rejecting the dialog sets cancelled and leaves the caller's name and folder untouched.
    const ModalAnswer answer2 = whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    showSaveDialog(fileName, folder, kFilterBars, QString(), QString(), filterIndex, cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(fileName, QStringLiteral("keep.txt"));
    EXPECT_EQ(folder, QStringLiteral("/keep/"));
}

TEST(FileDialogs, SaveKeepsTheNameAsTyped)
{
    QTemporaryDir dir;
    // Neither a name with an extension nor one that starts with a dot gets an extension added.
    for (const char *typed : {"report.txt", ".memo"}) {
        QString fileName, folder = dir.path();
        int filterIndex = 2;
        bool cancelled = true;
        const ModalAnswer answer3 = whenModal([typed](QWidget *modal) { typeAndAccept(modal, QString::fromLatin1(typed)); });
        showSaveDialog(fileName, folder, kFilterBars, QString(), QStringLiteral("Save"), filterIndex, cancelled);
        EXPECT_FALSE(cancelled) << typed;
        EXPECT_EQ(fileName, QString::fromLatin1(typed));
        EXPECT_EQ(folder, dir.path() + QLatin1Char('/'));
    }
}

TEST(FontDialog, HeightArithmeticAndTheChosenFontComesBack)
{
    // Height is −(points × dpi / 72): 12 × 96 / 72 = 16 and 12 × 120 / 72 = 20, negative in both
    // cases; fontSizeFromHeight reverses it.
    EXPECT_EQ(logFontHeight(12, 96), -16);
    EXPECT_EQ(logFontHeight(12, 120), -20);
    EXPECT_DOUBLE_EQ(fontSizeFromHeight(-16, 96), 12);
    EXPECT_DOUBLE_EQ(fontSizeFromHeight(-20, 120), 12);
    EXPECT_EQ(requestedWeight(false), 300);
    EXPECT_EQ(requestedWeight(true), 700);

    QString name = QStringLiteral("Liberation Serif"), charset;
    float size = 12;
    bool bold = true, italic = false, underline = true, strike = false;
    int weight = 0, flags = 0;
    qint64 colour = 0x123456;
    QFont requested;
    // Captures the font the dialog opened with, to check the passed-in family, bold and underline,
    // then accepts 14 pt instead.
    const ModalAnswer answer4 = whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFontDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        requested = dialog->currentFont();
        QFont bigger = requested;
        bigger.setPointSize(14);
        dialog->setCurrentFont(bigger);
        dialog->accept();
    });
    ASSERT_TRUE(showFontDialog(nullptr, name, size, bold, italic, underline, strike, charset, weight, colour, flags));
    EXPECT_EQ(requested.family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(requested.weight(), QFont::Bold);
    EXPECT_TRUE(requested.underline());
    EXPECT_EQ(name, QStringLiteral("Liberation Serif"));
    EXPECT_NEAR(size, 14, 0.3);  // as a whole number of pixels gives it
    EXPECT_TRUE(bold);
    EXPECT_EQ(weight, 700);
    EXPECT_TRUE(underline);
    EXPECT_EQ(charset, QStringLiteral("0"));
    EXPECT_EQ(flags, 259);
    EXPECT_EQ(colour, 0x123456);

    // OK on the font as shown is no change.
    const ModalAnswer answer5 = whenModal([&](QWidget *modal) { qobject_cast<QDialog *>(modal)->accept(); });
    EXPECT_FALSE(showFontDialog(nullptr, name, size, bold, italic, underline, strike, charset, weight, colour, flags));
    EXPECT_NEAR(size, 14, 0.3);  // as a whole number of pixels gives it

    // Not bold asks for the normal weight, not a light face; a cancel changes nothing.
    bold = false;
    const ModalAnswer answer6 = whenModal([&](QWidget *modal) {
        requested = qobject_cast<QFontDialog *>(modal)->currentFont();
        qobject_cast<QDialog *>(modal)->reject();
    });
    // A rejected dialog returns false and leaves bold and weight as they were.
    EXPECT_FALSE(showFontDialog(nullptr, name, size, bold, italic, underline, strike, charset, weight, colour, flags));
    EXPECT_EQ(requested.weight(), QFont::Normal);
    EXPECT_FALSE(bold);
    EXPECT_EQ(weight, 700);
}

// The colour value keeps red in the low byte: 0x00FF00 is green either way, and QColor(255, 0, 0)
// comes back as 0x0000FF.
TEST(ColorDialog, ChosenColourComesBackAsColourValue)
{
    qint64 colour = 0x00FF00;
    QColor shown;
    const ModalAnswer answer7 = whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->currentColor();
        dialog->setCurrentColor(QColor(255, 0, 0));
        dialog->accept();
    });
    EXPECT_TRUE(showColorDialog(nullptr, colour));
    EXPECT_EQ(shown, QColor(0, 255, 0));
    EXPECT_EQ(colour, 0x0000FF);
    // The first custom colour is expected to be white after the dialog has run.
    EXPECT_EQ(QColorDialog::customColor(0), QColor(Qt::white));
    const ModalAnswer answer8 = whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_FALSE(showColorDialog(nullptr, colour));
    EXPECT_EQ(colour, 0x0000FF);
}

TEST(PrinterSetup, SecondSetupOpensWithTheFirstOnesChoice)
{
    // If the print module cannot be loaded, the reason it gives is printed and the test stops.
    const PrintModule::Loaded loaded = PrintModule::load(PrintModule::besideProgram());
    ASSERT_TRUE(loaded.module) << loaded.why.toStdString();
    const PrintModule &module = *loaded.module;
    PrinterSettings saved;
    saved.outputFile = QDir::temp().filePath(QStringLiteral("setup.pdf"));
    const ModalAnswer answer9 = whenModal([](QWidget *modal) {
        // The printer is chosen here too; without any, printing goes into a PDF file.
        auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printer"));
        ASSERT_NE(printers, nullptr);
        const QStringList known = QPrinterInfo::availablePrinterNames();
        // The printer list has one entry per installed printer, or a single entry when there is
        // none.
        EXPECT_EQ(printers->count(), known.isEmpty() ? 1 : known.size());
        auto *paper = modal->findChild<QComboBox *>(QStringLiteral("paper"));
        ASSERT_NE(paper, nullptr);
        // The paper combo's item data are QPageSize ids, so A5 is found by its id and not by its
        // text.
        paper->setCurrentIndex(paper->findData(static_cast<int>(QPageSize::A5)));
        auto *landscape = modal->findChild<QRadioButton *>(QStringLiteral("landscape"));
        ASSERT_NE(landscape, nullptr);
        landscape->click();
        qobject_cast<QDialog *>(modal)->accept();
    });
    // The accepted choice is written back into `saved`, which the second setup and the Printer
    // use.
    showPrinterSetup(nullptr, module, saved);
    ASSERT_TRUE(saved.valid);
    EXPECT_EQ(saved.pageLayout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(saved.pageLayout.pageSize().id(), QPageSize::A5);
    bool landscapeShown = false;
    // The second setup must open with landscape already checked; rejecting it leaves `saved` as it
    // was.
    const ModalAnswer answer10 = whenModal([&](QWidget *modal) {
        auto *landscape = modal->findChild<QRadioButton *>(QStringLiteral("landscape"));
        landscapeShown = landscape && landscape->isChecked();
        qobject_cast<QDialog *>(modal)->reject();
    });
    showPrinterSetup(nullptr, module, saved);
    EXPECT_TRUE(landscapeShown);
    // The printing that follows uses it.
    Printer printer(module, saved);
    EXPECT_EQ(printer.orientation(), 2);
}

TEST(SysInfo, FactsAreFormattedAsTheWindowShowsThem)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 536870912 bytes / 1024 = 524288 KB; grouping follows the locale passed in.
    EXPECT_EQ(SystemFacts::formatMemory(536870912, SystemFacts::TotalPhysical, true, english), QStringLiteral("524,288 KB"));
    EXPECT_EQ(SystemFacts::formatMemory(536870912, SystemFacts::TotalPhysical, false, english),
              QStringLiteral("536,870,912 Bytes"));
    EXPECT_EQ(SystemFacts::formatMemory(37, SystemFacts::MemoryLoad, false, english), QStringLiteral("37%"));
    // 1000 bytes is less than one KB, and the number part comes out empty, leaving only " KB"; 0
    // gives an empty string.
    EXPECT_EQ(SystemFacts::formatMemory(1000, SystemFacts::TotalPhysical, true, english), QStringLiteral(" KB"));
    EXPECT_EQ(SystemFacts::formatMemory(0, SystemFacts::TotalPhysical, true, english), QString());
    // 64-bit figures, never capped.
    EXPECT_EQ(SystemFacts::formatMemory(64LL << 30, SystemFacts::TotalPhysical, true, english),
              QStringLiteral("67,108,864 KB"));
    // Each language groups the digits its own way.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(SystemFacts::formatMemory(64LL << 30, SystemFacts::TotalPhysical, true, german),
              QStringLiteral("67.108.864 KB"));
    EXPECT_EQ(SystemFacts::formatMemory(536870912, SystemFacts::TotalPhysical, false, german),
              QStringLiteral("536.870.912 Bytes"));

    // Memory load = 100 − 630000 / 1000000 × 100 = 37; swap in use = 200000 − 150000 = 50000 kB;
    // available virtual = 630000 + 150000 = 780000 kB. kB figures come back multiplied by 1024,
    // and an unknown selector such as 9 gives 0.
    const QString memInfo = QStringLiteral("MemTotal:       1000000 kB\nMemFree:  10 kB\nMemAvailable:    630000 kB\n"
                                           "SwapTotal:       200000 kB\nSwapFree:        150000 kB\n");
    EXPECT_EQ(SystemFacts::memoryFigure(memInfo, SystemFacts::MemoryLoad), 37);
    EXPECT_EQ(SystemFacts::memoryFigure(memInfo, SystemFacts::TotalPhysical), 1000000LL * 1024);
    EXPECT_EQ(SystemFacts::memoryFigure(memInfo, SystemFacts::PageFileInUse), 50000LL * 1024);
    EXPECT_EQ(SystemFacts::memoryFigure(memInfo, SystemFacts::AvailableVirtual), 780000LL * 1024);
    EXPECT_EQ(SystemFacts::memoryFigure(QStringLiteral("MemTotal: 5 kB\nSwapTotal: 0 kB\n"), SystemFacts::PageFileInUse), 0);
    EXPECT_EQ(SystemFacts::memoryFigure(memInfo, 9), 0);

    // Takes PRETTY_NAME without its parenthesised part, then two spaces and the major.minor of the
    // kernel release.
    EXPECT_EQ(SystemFacts::systemName(QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                                    "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"),
                                     QStringLiteral("6.1.0-18-amd64")),
              QStringLiteral("Debian GNU/Linux 12  6.1"));
    // Takes the "model name" value and reduces each run of spaces to one; empty input gives an
    // empty name.
    EXPECT_EQ(SystemFacts::processorName(QStringLiteral("processor\t: 0\nmodel name\t: AMD EPYC  7B13\n")),
              QStringLiteral("AMD EPYC 7B13"));
    EXPECT_EQ(SystemFacts::processorName(QString()), QString());
}

TEST(SysInfo, WindowShowsTitleVersionNoticeAndShortenedFolders)
{
    EXPECT_EQ(SystemInformationDialog::unscrambleText(QStringLiteral("@@@")), QStringLiteral("ABC"));
    // With 0, the notice shows a single year; with a first year, it shows a range starting at that
    // year.
    const QString notice = SystemInformationDialog::copyrightNotice(0);
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Copyright © 2026"))) << notice.toStdString();
    EXPECT_TRUE(SystemInformationDialog::copyrightNotice(1995).startsWith(QStringLiteral("Copyright © 1995-2026")));

    SystemInformationDialog window;
    window.firstCreateYear = 1995;
    // Eight repeats make the folder long enough to be shortened with "...", keeping its beginning
    // and its last part.
    const QString longFolder = QStringLiteral("/Home/Ann/") + QStringLiteral("A Very Long Folder Name/").repeated(8) + QStringLiteral("Data");
    window.fill(longFolder, QStringLiteral("/tmp/Data"));
    EXPECT_EQ(window.titleLabels[0]->text(), QStringLiteral("Quillbox"));
    EXPECT_EQ(window.titleLabels[1]->text(), QStringLiteral("Quillbox"));
    EXPECT_TRUE(window.versionLabel->text().startsWith(QStringLiteral("V. 1.")));
    EXPECT_TRUE(window.copyrightLabels[0]->text().contains(QStringLiteral("1995-")));
    EXPECT_FALSE(window.systemVersionLabels[1]->text().isEmpty());
    EXPECT_TRUE(window.totalMemoryLabels[1]->text().endsWith(QStringLiteral(" KB")));
    EXPECT_TRUE(window.usedMemoryLabels[1]->text().endsWith(QLatin1Char('%')));
    const QString shown = window.programFolderLabels[1]->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("...")));
    // Linux paths are case-sensitive: shown as they are.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/Home/Ann/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Data")));
    EXPECT_EQ(window.dataFolderLabels[1]->text(), QStringLiteral("/tmp/Data"));
    // A fact this system does not have is left out, and the lines below move up.
    const int programLine = window.programFolderLabels[0]->y();
    SystemInformationDialog without;
    without.fill(QString(), QStringLiteral("/tmp/Data"));
    EXPECT_TRUE(without.programFolderLabels[0]->isHidden() && without.programFolderLabels[1]->isHidden());
    EXPECT_FALSE(without.dataFolderLabels[0]->isHidden());
    EXPECT_EQ(without.dataFolderLabels[0]->y(), programLine);
    EXPECT_LT(without.height(), window.height());
    EXPECT_EQ(window.programFolderLabels[0]->text(), QStringLiteral("Program folder:"));
    // The window must be showing before the OK click can be seen to close it.
    window.show();
    window.okButton->click();
    EXPECT_FALSE(window.isVisible());
}

}
