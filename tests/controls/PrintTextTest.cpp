/*
 * Prints NoteTextEdit text through Printer to an A4 PDF and checks where each word lands by
 * reading the PDF back with the pdftotext and pdfinfo tools. The PrintText fixture points the
 * device at a PDF file and sets a 10 pt font. print() passes margins with unit 567, which
 * printText converts in place to twips, 20 to a point, so expected positions in points are twips
 * divided by 20. words() collects each word's box and page, and find() picks the first match, on
 * any page when page is 0. The tests cover margins, page labels, form feeds, headers, line ends,
 * empty text and restoring printer settings.
 */
#include "controls/NoteTextEdit.h"
#include "platform/gui/Printer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Word
{
    int page;
    double xMin, yMin, xMax, yMax;  // points from the paper's top-left corner
    QString text;
};

// Prints the control to an A4 PDF with 1 cm printer margins, then reads each
// word and its box back with pdftotext.
class PrintText : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString m_pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    QPrinter m_device{QPrinter::HighResolution};
    NoteTextEdit m_ctl;

    void SetUp() override
    {
        m_device.setOutputFormat(QPrinter::PdfFormat);
        m_device.setOutputFileName(m_pdf);
        m_device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter));
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(10);
        m_ctl.setControlFont(font);
    }

    bool print(const QString &text, bool pageNumbers = false, const QString &header = QString())
    {
        m_ctl.setText(text);
        float left = 2.5f, top = 1.5f, right = 2, bottom = 1.5f;
        Printer printer(&m_device);
        // With unit 567 the margins become twips: left 2.5 × 567 = 1417.5, top and bottom 850.5,
        // right 1134.
        return m_ctl.printText(printer, left, top, right, bottom, 567, header, pageNumbers);
    }

    QList<Word> words() const
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_pdf, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(20000));
        const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QList<Word> found;
        int page = 0;
        // Each match is either a page start or one word with its four box coordinates and its
        // text; a page start raises the counter, so words carry 1-based page numbers.
        static const QRegularExpression token(
            QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        for (auto it = token.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0) == QLatin1String("<page ")) {
                ++page;
                continue;
            }
            found.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble(), m.captured(5)});
        }
        return found;
    }
    int pages() const
    {
        int n = 0;
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {m_pdf});
        info.waitForFinished(20000);
        // A missing Pages line leaves the count at 0.
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
        if (m.hasMatch())
            n = m.captured(1).toInt();
        return n;
    }
    static const Word *find(const QList<Word> &words, const QString &text, int page = 0)
    {
        for (const Word &w : words)
            if (w.text == text && (page == 0 || w.page == page))
                return &w;
        return nullptr;
    }
};

TEST_F(PrintText, MarginsPutTheTextWhereTheyShould)
{
    ASSERT_TRUE(print(QStringLiteral("First line\r\nSecond")));
    const auto all = words();
    const Word *first = find(all, QStringLiteral("First"));
    const Word *second = find(all, QStringLiteral("Second"));
    ASSERT_TRUE(first && second);
    // 2.5 cm from the left edge; the first line of the page stays empty, so the
    // text starts one line below the 1.5 cm top margin.
    EXPECT_NEAR(first->xMin, 1417.5 / 20, 1.5);
    const double lineHeight = second->yMin - first->yMin;
    EXPECT_GT(lineHeight, 9);
    EXPECT_LT(lineHeight, 14);
    // The top margin is 850.5 / 20 = 42.525 pt, and one line height is added for the empty first
    // line.
    EXPECT_NEAR(first->yMin, 850.5 / 20 + lineHeight, 2.5);
    EXPECT_NEAR(second->xMin, first->xMin, 0.5);
    EXPECT_EQ(pages(), 1);
    // The margins were converted in place to twips.
    EXPECT_FLOAT_EQ(m_ctl.printSettings().marginLeft, 1417.5f);
    EXPECT_FLOAT_EQ(m_ctl.printSettings().marginTop, 850.5f);
    EXPECT_FLOAT_EQ(m_ctl.printSettings().marginRight, 1134.0f);
}

TEST_F(PrintText, PrinterSetupMarginsNeverMoveTheText)
{
    // Whatever margins the printer setup keeps, the print command's own ones hold.
    const struct
    {
        const char *name;
        QMarginsF setup;  // left, top, right, bottom in mm
    } cases[] = {
        {"right 40 mm", QMarginsF(10, 10, 40, 10)},
        {"left 30, right 10", QMarginsF(30, 10, 10, 10)},
        {"none", QMarginsF(0, 0, 0, 0)},
        {"top 20, bottom 5", QMarginsF(10, 20, 10, 5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the previous PDF keeps each case from reading an earlier case's file.
        QFile::remove(m_pdf);
        m_device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, c.setup, QPageLayout::Millimeter));
        ASSERT_TRUE(print(QStringLiteral("First line\r\nSecond")));
        const auto all = words();
        const Word *first = find(all, QStringLiteral("First"));
        const Word *second = find(all, QStringLiteral("Second"));
        ASSERT_TRUE(first && second);
        // Only the printer setup margins change between cases; 70.9 is the same 1417.5 / 20 as
        // with the default layout.
        EXPECT_NEAR(first->xMin, 70.9, 1.5);
        EXPECT_NEAR(first->yMin, 850.5 / 20 + (second->yMin - first->yMin), 2.5);
    }
}

TEST_F(PrintText, PageLabelsFromTheSecondPageOnRightAlignedAtTheRightMargin)
{
    QStringList lines;
    for (int p = 1; p <= 12; ++p)
        lines << QStringLiteral("page%1").arg(p) << QString(QChar(12));
    // The form feed after the twelfth page is removed, so the text ends on page 12 with no
    // trailing page break.
    lines.removeLast();
    ASSERT_TRUE(print(lines.join(QStringLiteral("\r\n")), true));
    const auto all = words();
    EXPECT_EQ(pages(), 12);
    for (const Word &w : all)
        EXPECT_FALSE(w.page == 1 && w.text == QLatin1String("-")) << "page 1 has no label";
    const Word *two = find(all, QStringLiteral("2"), 2);
    const Word *twelve = find(all, QStringLiteral("12"), 12);
    ASSERT_TRUE(two && twelve);
    // "- 2 -" ends at the right margin: paper width less 2 cm.
    const Word *dashAfter = nullptr;
    for (const Word &w : all)
        if (w.page == 2 && w.text == QLatin1String("-") && w.xMin > two->xMax)
            dashAfter = &w;
    ASSERT_NE(dashAfter, nullptr);
    // A4 is 595.276 pt wide and the right margin is 1134 / 20 = 56.7 pt, so the label ends near
    // 538.6 pt.
    EXPECT_NEAR(dashAfter->xMax, 595.276 - 1134.0 / 20, 1.5);
    // The text of page 2 comes on the third line, below the label.
    const Word *text2 = find(all, QStringLiteral("page2"), 2);
    ASSERT_NE(text2, nullptr);
    EXPECT_GT(text2->yMin, two->yMax);
    EXPECT_NE(find(all, QStringLiteral("page12"), 12), nullptr);
}

TEST_F(PrintText, FormFeedsLineEndsAndTheHeader)
{
    // A form-feed line starts a page and is not printed; inside a line it is a blank.
    ASSERT_TRUE(print(QStringLiteral("a\x0C" "b\r\n\x0C\r\nc"), false, QStringLiteral("Shopping")));
    const auto all = words();
    EXPECT_EQ(pages(), 2);
    const Word *a = find(all, QStringLiteral("a"), 1);
    const Word *b = find(all, QStringLiteral("b"), 1);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->yMin, b->yMin, 0.5);
    EXPECT_GT(b->xMin, a->xMax);
    EXPECT_NE(find(all, QStringLiteral("c"), 2), nullptr);
    // The header stands in the first line of every page, at the left margin.
    const Word *h1 = find(all, QStringLiteral("Shopping"), 1);
    const Word *h2 = find(all, QStringLiteral("Shopping"), 2);
    ASSERT_TRUE(h1 && h2);
    EXPECT_LT(h1->yMin, a->yMin);
    EXPECT_NEAR(h1->xMin, a->xMin, 1);

    // Lines end at CR LF; a CR-only text ends its lines at CR.
    ASSERT_TRUE(print(QStringLiteral("one\rtwo")));
    const auto crOnly = words();
    const Word *one = find(crOnly, QStringLiteral("one"));
    const Word *two = find(crOnly, QStringLiteral("two"));
    ASSERT_TRUE(one && two);
    // With no LF at all, the CR alone splits "one" and "two" onto separate lines.
    EXPECT_GT(two->yMin, one->yMin + 5);
}

TEST_F(PrintText, EmptyTextLeavesThePrinterAloneAndSettingsComeBack)
{
    Printer printer(&m_device);
    printer.setFontName(QStringLiteral("Liberation Serif"));
    printer.setFontSize(14);
    printer.setFontBold(true);
    printer.setColorMode(1);
    printer.setForeColor(0x0000FF);
    printer.setScaleMode(Printer::kScalePixels);
    float left = 1, top = 1, right = 1, bottom = 1;
    m_ctl.setText(QString());
    // Empty text returns false before touching the device, so no PDF appears and the margin
    // variables keep their values.
    EXPECT_FALSE(m_ctl.printText(printer, left, top, right, bottom, 1440, QString()));
    EXPECT_FALSE(QFile::exists(m_pdf));
    EXPECT_FLOAT_EQ(left, 1);  // not converted either

    m_ctl.setText(QStringLiteral("text"));
    // With unit 1 the margins are taken as twips and not multiplied.
    EXPECT_TRUE(m_ctl.printText(printer, left, top, right, bottom, 1, QString()));
    EXPECT_FLOAT_EQ(left, 1);  // unit 1: already twips
    EXPECT_FALSE(m_ctl.isPrinting());
    // After printing, the font, colour mode, colour and scale mode set beforehand are back on the
    // printer.
    EXPECT_EQ(printer.fontName(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(printer.fontSize(), 14);
    EXPECT_TRUE(printer.fontBold());
    EXPECT_EQ(printer.colorMode(), 1);
    EXPECT_EQ(printer.foreColor(), 0x0000FFu);
    EXPECT_EQ(printer.scaleMode(), Printer::kScalePixels);
    EXPECT_TRUE(QFile::exists(m_pdf));
}

TEST_F(PrintText, EndingRightAfterANewPageGivesNoEmptyPage)
{
    Printer printer(&m_device);
    printer.print(QStringLiteral("only page"));
    printer.newPage();
    // endDoc right after newPage drops the still empty page, so one page is counted and written.
    EXPECT_TRUE(printer.endDoc());
    EXPECT_EQ(printer.pagesPrinted(), 1);
    EXPECT_EQ(pages(), 1);
}

}
