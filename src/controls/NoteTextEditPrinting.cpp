// Printing of NoteTextEdit: the whole text, line by line, between four margins.
#include "controls/NoteTextEdit.h"
#include "platform/gui/Printer.h"
#include "platform/gui/SystemColors.h"
#include "util/LineEnds.h"

#include <QPlainTextEdit>

namespace {
// A line holding only this character starts a new page; anywhere else it prints as a space.
const QChar kFormFeed(12);
}

void NoteTextEdit::measurePrinterOffsets(Printer &printer)
{
    const int mode = printer.scaleMode();
    // The scale is switched to twips for the measurement and put back afterwards, so the offsets
    // are always in twips.
    if (mode != Printer::kScaleTwips)
        printer.setScaleMode(Printer::kScaleTwips);
    // The printable area's real corner: a setup with uneven margins must not move the text.
    m_printerOffsetX = static_cast<float>(printer.pageOffsetX());
    m_printerOffsetY = static_cast<float>(printer.pageOffsetY());
    if (mode != Printer::kScaleTwips)
        printer.setScaleMode(mode);
}

void NoteTextEdit::savePrinterSettings(Printer &printer)
{
    PrintSettingsRecord &s = m_printSettings;
    // The margins are zeroed here; printText fills them in once they are converted.
    s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = 0;
    measurePrinterOffsets(printer);
    s.settingA = printer.orientation();
    // This records the caller's scale mode, which measurePrinterOffsets has just restored, and
    // only then switches to twips for printing.
    s.scaleMode = printer.scaleMode();
    printer.setScaleMode(Printer::kScaleTwips);
    s.fontName = printer.fontName();
    s.fontSize = printer.fontSize();
    s.fontItalic = printer.fontItalic();
    s.fontUnderline = printer.fontUnderline();
    s.fontStrikethru = printer.fontStrikethru();
    s.fontBold = printer.fontBold();
    s.fontCharset = printer.fontCharset();
    s.fontWeight = printer.fontWeight();
    s.colorMode = printer.colorMode();
    s.foreColor = printer.foreColor();
    s.settingB = printer.duplex();
    // The remembered printer is what restorePrinterSettings acts on; without a prior save, a
    // restore does nothing.
    m_printer = &printer;
}

void NoteTextEdit::restorePrinterSettings()
{
    Printer *printer = m_printer;
    if (!printer)
        return;
    const PrintSettingsRecord &s = m_printSettings;
    printer->setFontCharset(s.fontCharset);
    printer->setFontWeight(s.fontWeight);
    printer->setFontName(s.fontName);
    printer->setFontSize(s.fontSize);
    printer->setFontItalic(s.fontItalic);
    printer->setFontUnderline(s.fontUnderline);
    printer->setFontStrikethru(s.fontStrikethru);
    printer->setFontBold(s.fontBold);
    printer->setColorMode(s.colorMode);
    printer->setForeColor(s.foreColor);
    printer->setDuplex(s.settingB);
    printer->setScaleMode(s.scaleMode);
    printer->setOrientation(s.settingA);
    // The caller's settings are put back before the document is ended, so the job finishes in that
    // state.
    printer->endDoc();
    printer->setOrientation(s.settingA);
    // The pointer is cleared, so a second restore does nothing.
    m_printer = nullptr;
}

void NoteTextEdit::setPrintOrigin(Printer &printer, float marginLeft, float marginTop)
{
    // (0, 0) lies at the margin corner of the paper.
    printer.setScaleLeft(-(marginLeft - m_printerOffsetX));
    // Example: a 1440-twip left margin on a printer whose printable area starts 360 twips in gives
    // ScaleLeft -1080, so x 0 lies 1440 twips from the paper's edge.
    printer.setScaleTop(-(marginTop - m_printerOffsetY));
}

void NoteTextEdit::applyPrintFont(Printer &printer, const QFont &font, quint32 colour)
{
    printer.setFontName(font.family());
    printer.setFontSize(font.pointSizeF());
    printer.setFontItalic(font.italic());
    printer.setFontUnderline(font.underline());
    printer.setFontStrikethru(font.strikeOut());
    printer.setFontBold(font.bold());
    printer.setFontCharset(0);
    printer.setFontWeight(font.weight());
    printer.setColorMode(2);
    // The colour is set only if the printer actually accepted colour mode 2.
    if (printer.colorMode() == 2)
        printer.setForeColor(colour);
    printer.print(QString());
    printer.setCurrentX(0);
}

bool NoteTextEdit::printText(Printer &printer, float &marginLeft, float &marginTop, float &marginRight, float &marginBottom,
                         int unit, const QString &header, bool printPageNumber)
{
    QString text = this->text();
    // An empty text returns false before any printer setting is touched.
    if (text.isEmpty())
        return false;
    // Lines are split on CR LF if the text holds any, and otherwise on CR. The separator appended
    // after it lets the loop print the last line too.
    const QString lineEnd = text.contains(kCrLf) ? kCrLf : QStringLiteral("\r");
    text += lineEnd;
    savePrinterSettings(printer);
    // Units 1440 and 567 convert inches and centimetres to twips, so a 1-inch margin becomes 1440.
    // Any other unit is taken as twips already, and the converted margins are written back to the
    // caller.
    if (unit == 1440 || unit == 567) {
        marginLeft = static_cast<float>(double(marginLeft) * unit);
        marginTop = static_cast<float>(double(marginTop) * unit);
        marginRight = static_cast<float>(double(marginRight) * unit);
        marginBottom = static_cast<float>(double(marginBottom) * unit);
    }
    m_printSettings.marginLeft = marginLeft;
    m_printSettings.marginTop = marginTop;
    m_printSettings.marginRight = marginRight;
    m_printSettings.marginBottom = marginBottom;
    m_printSettings.printPageNumber = printPageNumber;

    const QFont font = controlFont();
    const Paint::PackedRgb colour = SystemColors::translateColor(foreColor());

    // Every page: the origin at the margin corner, the text's font, and the
    // note's header in the first line, which the layout leaves empty.
    auto startPage = [&] {
        setPrintOrigin(printer, marginLeft, marginTop);
        applyPrintFont(printer, font, colour);
        if (!header.isEmpty()) {
            printer.setCurrentX(0);
            printer.setCurrentY(0);
            printer.print(header);
        }
    };
    startPage();
    int page = 1;
    const double lineHeight = printer.textHeight(QStringLiteral("0"));
    // The text starts one line down, leaving the first line for the header.
    double y = lineHeight;
    printer.setCurrentY(y);
    // The margins count from the paper's edges, whatever margins the printer setup keeps.
    const double usableWidth = printer.width() - marginLeft - marginRight;
    const float limit = static_cast<float>(printer.height() - marginTop - marginBottom);

    qsizetype position = 0;
    for (;;) {
        const qsizetype next = text.indexOf(lineEnd, position);
        if (next < 0)
            break;
        QString line = text.mid(position, next - position);
        const bool pageBreak = line.size() == 1 && line.at(0) == kFormFeed;
        if (!pageBreak)
            line.replace(kFormFeed, QLatin1Char(' '));
        // The page is checked before each line is printed: once the current Y has passed the
        // limit, or at a lone form feed, a new page begins.
        if (printer.currentY() > limit || pageBreak) {
            printer.newPage();
            startPage();
            printer.setCurrentY(lineHeight);
            if (printPageNumber) {
                ++page;
                const QString label = QStringLiteral("- %1 -").arg(page);
                // The page number is right-aligned at the usable width and underlined by a rule
                // across the page.
                printer.setCurrentX(usableWidth - printer.textWidth(label));
                printer.print(label);
                const double labelHeight = printer.textHeight(label);
                printer.line(0, labelHeight, usableWidth, labelHeight, printer.foreColor());
                printer.print(QString());
            }
        }
        printer.setCurrentX(0);
        if (!pageBreak)
            printer.print(line);
        // The next line starts after the separator, which is 2 characters for CR LF and 1 for CR.
        position = next + lineEnd.size();
    }
    // The last page is closed before the settings are restored and the document is ended.
    printer.newPage();
    restorePrinterSettings();
    return true;
}
