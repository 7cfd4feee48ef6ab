// Printing of TextCtrl: the whole text, line by line, between four margins.
#include "TextCtrl.h"

#include "Printer.h"
#include "SystemColors.h"

#include <QPlainTextEdit>

namespace {
// Text() hands out this line break; a text that contains it is split into lines on it.
const QString kCrLf = QStringLiteral("\r\n");
// A line holding only this character forces a page break; anywhere else it prints as a space.
const QChar kFormFeed(12);
}

// Reads the printable area's offset from the paper corner in twips, switching the scale mode only
// for the reading and then putting the caller's mode back.
void TextCtrl::MeasurePrinterOffsets(Printer &printer)
{
    const int mode = printer.ScaleMode();
    if (mode != Printer::ScaleTwips)
        printer.SetScaleMode(Printer::ScaleTwips);
    // The printable area's real corner: a setup with uneven margins must not move the text.
    m_printerOffsetX = static_cast<float>(printer.PageOffsetX());
    m_printerOffsetY = static_cast<float>(printer.PageOffsetY());
    if (mode != Printer::ScaleTwips)
        printer.SetScaleMode(mode);
}

// Records what printing will change so RestorePrinterSettings can put it back, then sets
// m_printer, which makes IsPrinting true until that restore.
void TextCtrl::SavePrinterSettings(Printer &printer)
{
    PrintSettingsRecord &s = m_printSettings;
    s.MarginLeft = s.MarginTop = s.MarginRight = s.MarginBottom = 0;
    MeasurePrinterOffsets(printer);
    s.SettingA = printer.Orientation();
    // This is recorded before twips are forced on the next line, so the restore brings back the
    // caller's scale mode.
    s.ScaleMode = printer.ScaleMode();
    printer.SetScaleMode(Printer::ScaleTwips);
    s.FontName = printer.FontName();
    s.FontSize = printer.FontSize();
    s.FontItalic = printer.FontItalic();
    s.FontUnderline = printer.FontUnderline();
    s.FontStrikethru = printer.FontStrikethru();
    s.FontBold = printer.FontBold();
    s.FontCharset = printer.FontCharset();
    s.FontWeight = printer.FontWeight();
    s.ColorMode = printer.ColorMode();
    s.ForeColor = printer.ForeColor();
    s.SettingB = printer.Duplex();
    m_printer = &printer;
}

// Does nothing without an open job, so a second call restores nothing twice.
void TextCtrl::RestorePrinterSettings()
{
    Printer *printer = m_printer;
    if (!printer)
        return;
    const PrintSettingsRecord &s = m_printSettings;
    printer->SetFontCharset(s.FontCharset);
    printer->SetFontWeight(s.FontWeight);
    printer->SetFontName(s.FontName);
    printer->SetFontSize(s.FontSize);
    printer->SetFontItalic(s.FontItalic);
    printer->SetFontUnderline(s.FontUnderline);
    printer->SetFontStrikethru(s.FontStrikethru);
    printer->SetFontBold(s.FontBold);
    printer->SetColorMode(s.ColorMode);
    printer->SetForeColor(s.ForeColor);
    printer->SetDuplex(s.SettingB);
    printer->SetScaleMode(s.ScaleMode);
    printer->SetOrientation(s.SettingA);
    printer->EndDoc();
    printer->SetOrientation(s.SettingA);
    m_printer = nullptr;
}

// Example: marginLeft 1440 and an offset of 360 give ScaleLeft -1080, so x 0 lands 1080 twips into
// the printable area, 1440 from the paper edge.
void TextCtrl::SetPrintOrigin(Printer &printer, float marginLeft, float marginTop)
{
    // (0, 0) lies at the margin corner of the paper.
    printer.SetScaleLeft(-(marginLeft - m_printerOffsetX));
    printer.SetScaleTop(-(marginTop - m_printerOffsetY));
}

void TextCtrl::ApplyPrintFont(Printer &printer, const QFont &font, quint32 colour)
{
    printer.SetFontName(font.family());
    printer.SetFontSize(font.pointSizeF());
    printer.SetFontItalic(font.italic());
    printer.SetFontUnderline(font.underline());
    printer.SetFontStrikethru(font.strikeOut());
    printer.SetFontBold(font.bold());
    printer.SetFontCharset(0);
    printer.SetFontWeight(font.weight());
    printer.SetColorMode(2);
    // The foreground colour is set only when the printer took colour mode 2 as asked.
    if (printer.ColorMode() == 2)
        printer.SetForeColor(colour);
    printer.Print(QString());
    printer.SetCurrentX(0);
}

bool TextCtrl::PrintText(float &MarginLeft, float &MarginTop, float &MarginRight, float &MarginBottom, int eValueUnit,
                         const QString &Header, bool PrintPageNumber)
{
    // The check comes before a Printer is made, so an empty text touches no printer.
    if (Text().isEmpty())
        return false;
    Printer printer(PrinterSettings::Saved());
    return PrintText(printer, MarginLeft, MarginTop, MarginRight, MarginBottom, eValueUnit, Header, PrintPageNumber);
}

bool TextCtrl::PrintText(Printer &printer, float &MarginLeft, float &MarginTop, float &MarginRight, float &MarginBottom,
                         int eValueUnit, const QString &Header, bool PrintPageNumber)
{
    QString text = Text();
    if (text.isEmpty())
        return false;
    // A text without CR LF is split on lone CRs; a single line then ends with the CR added next.
    const QString lineEnd = text.contains(kCrLf) ? kCrLf : QStringLiteral("\r");
    // The added end lets the loop find the last line: the text a CR LF b gains a final CR LF and
    // yields the lines a and b.
    text += lineEnd;
    SavePrinterSettings(printer);
    // 1440 is twips per inch and 567 twips per centimetre, so a 2.5 cm margin becomes 1417.5
    // twips, written back to the caller. Any other unit is taken as twips.
    if (eValueUnit == 1440 || eValueUnit == 567) {
        MarginLeft = static_cast<float>(double(MarginLeft) * eValueUnit);
        MarginTop = static_cast<float>(double(MarginTop) * eValueUnit);
        MarginRight = static_cast<float>(double(MarginRight) * eValueUnit);
        MarginBottom = static_cast<float>(double(MarginBottom) * eValueUnit);
    }
    m_printSettings.MarginLeft = MarginLeft;
    m_printSettings.MarginTop = MarginTop;
    m_printSettings.MarginRight = MarginRight;
    m_printSettings.MarginBottom = MarginBottom;
    m_printSettings.PrintPageNumber = PrintPageNumber;

    const QFont font = Font();
    const Gdi::COLORREF colour = SystemColors::TranslateColor(ForeColor());

    // Every page: the origin at the margin corner, the text's font, and the
    // note's header in the first line, which the layout leaves empty.
    auto startPage = [&] {
        SetPrintOrigin(printer, MarginLeft, MarginTop);
        ApplyPrintFont(printer, font, colour);
        if (!Header.isEmpty()) {
            printer.SetCurrentX(0);
            printer.SetCurrentY(0);
            printer.Print(Header);
        }
    };
    startPage();
    int page = 1;
    const double lineHeight = printer.TextHeight(QStringLiteral("0"));
    // The first line of every page stays free for Header, even when Header is empty.
    double y = lineHeight;
    printer.SetCurrentY(y);
    // The margins count from the paper's edges, whatever margins the printer setup keeps.
    const double usableWidth = printer.Width() - MarginLeft - MarginRight;
    // This is the height between the top and bottom margins. The check runs before a line prints,
    // so a line starting exactly at the limit still prints and may reach into the bottom margin.
    const float limit = static_cast<float>(printer.Height() - MarginTop - MarginBottom);

    qsizetype position = 0;
    for (;;) {
        const qsizetype next = text.indexOf(lineEnd, position);
        if (next < 0)
            break;
        QString line = text.mid(position, next - position);
        // A form-feed line starts a new page and prints nothing itself.
        const bool pageBreak = line.size() == 1 && line.at(0) == kFormFeed;
        if (!pageBreak)
            line.replace(kFormFeed, QLatin1Char(' '));
        if (printer.CurrentY() > limit || pageBreak) {
            printer.NewPage();
            startPage();
            printer.SetCurrentY(lineHeight);
            // page counts only when labels are asked for, so the first label reads "- 2 -" on the
            // second page and the first page has none.
            if (PrintPageNumber) {
                ++page;
                const QString label = QStringLiteral("- %1 -").arg(page);
                // The label is right-aligned to the usable width, with a rule across that width
                // under it.
                printer.SetCurrentX(usableWidth - printer.TextWidth(label));
                printer.Print(label);
                const double labelHeight = printer.TextHeight(label);
                printer.Line(0, labelHeight, usableWidth, labelHeight, printer.ForeColor());
                printer.Print(QString());
            }
        }
        printer.SetCurrentX(0);
        if (!pageBreak)
            printer.Print(line);
        position = next + lineEnd.size();
    }
    printer.NewPage();
    // Ends the document and clears m_printer, so IsPrinting stays true until here.
    RestorePrinterSettings();
    return true;
}
