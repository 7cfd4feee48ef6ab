/*
 * Implements the twips model. Positions and origin are stored in twips (1440 per inch), converted
 * from the current scale on the way in and back on the way out, and turned into device pixels
 * through the device's logical DPI when drawing. The painter begins with the first drawing call.
 * newPage only marks a page pending, so the device's newPage comes from the next drawing and a
 * trailing newPage leaves no blank page. The device is either the caller's or one opened through
 * the print module, whose calls then hold colour mode and duplex.
 */
#include "platform/gui/Printer.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerPoint = 20.0;
}

Printer::Printer(QPagedPaintDevice *device) : m_device(device)
{
    // Every printer starts with Arial at 10 points, the same in both constructors.
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPointSizeF(10);
}

Printer::Printer(const PrintModule &module, const PrinterSettings &settings, const QString &documentName)
    : m_module(module)
{
    PrintDeviceRequest request;
    request.printerName = settings.printerName;
    request.outputFile = settings.outputFile;
    request.documentName = documentName;
    // The layout is sent only for accepted settings; empty settings leave the printer's own paper
    // and orientation.
    request.withLayout = settings.valid;
    request.pageLayout = settings.pageLayout;
    request.colorMode = settings.colorMode;
    request.duplex = settings.duplex;
    request.copies = settings.copies;
    const PrintModuleCalls &calls = m_module->calls();
    // The module's closeDevice becomes the deleter, so the device is freed by the code that made
    // it.
    m_owned = std::unique_ptr<QPagedPaintDevice, CloseDevice>(calls.openDevice(request), CloseDevice{calls.closeDevice});
    m_device = m_owned.get();
    // Starts from the colour mode the device reports, which may differ from the one requested.
    m_colorMode = calls.deviceState(m_device).colorMode;
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPointSizeF(10);
}

Printer::~Printer()
{
    // The painter is ended before anything is released, finishing the document on a still-open
    // device.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    // The painter goes before its device, and the device before the module.
    m_painter.reset();
    m_owned.reset();
}

PrintDeviceState Printer::deviceState() const
{
    // A module device is asked directly; otherwise the locally kept values are returned and copies
    // stays at its default of 1.
    if (m_module)
        return m_module->calls().deviceState(m_device);
    PrintDeviceState state;
    state.colorMode = m_colorMode;
    state.duplex = m_duplex;
    return state;
}

// ------------------------------------------------------------ units

double Printer::twipsPerDeviceX() const
{
    // At 600 DPI this is 1440 / 600 = 2.4 twips per device pixel.
    return kTwipsPerInch / m_device->logicalDpiX();
}

double Printer::twipsPerDeviceY() const
{
    return kTwipsPerInch / m_device->logicalDpiY();
}

double Printer::toTwipsX(double v) const
{
    // The pixels scale means device pixels: at 600 DPI, 100 pixels is 240 twips.
    return m_scaleMode == kScalePixels ? v * twipsPerDeviceX() : v;
}

double Printer::toTwipsY(double v) const
{
    return m_scaleMode == kScalePixels ? v * twipsPerDeviceY() : v;
}

double Printer::fromTwipsX(double twips) const
{
    return m_scaleMode == kScalePixels ? twips / twipsPerDeviceX() : twips;
}

double Printer::fromTwipsY(double twips) const
{
    return m_scaleMode == kScalePixels ? twips / twipsPerDeviceY() : twips;
}

QPointF Printer::toDevice(double xTwips, double yTwips) const
{
    // Coordinates count from the origin; the device counts from the printable area's corner.
    return QPointF((xTwips - m_originX) / twipsPerDeviceX(), (yTwips - m_originY) / twipsPerDeviceY());
}

void Printer::setScaleMode(int mode)
{
    // Any value other than kScalePixels selects twips.
    m_scaleMode = mode == kScalePixels ? kScalePixels : kScaleTwips;
}

double Printer::width() const
{
    // Full paper width in inches times 1440: letter paper, 8.5 inches, is 12240 twips.
    return fromTwipsX(m_device->pageLayout().fullRect(QPageLayout::Inch).width() * kTwipsPerInch);
}

double Printer::height() const
{
    return fromTwipsY(m_device->pageLayout().fullRect(QPageLayout::Inch).height() * kTwipsPerInch);
}

double Printer::pageOffsetX() const
{
    // The printable area's x within the paper is its left margin.
    return fromTwipsX(m_device->pageLayout().paintRect(QPageLayout::Inch).x() * kTwipsPerInch);
}

double Printer::pageOffsetY() const
{
    return fromTwipsY(m_device->pageLayout().paintRect(QPageLayout::Inch).y() * kTwipsPerInch);
}

double Printer::scaleWidth() const
{
    return fromTwipsX(m_device->pageLayout().paintRect(QPageLayout::Inch).width() * kTwipsPerInch);
}

double Printer::scaleHeight() const
{
    return fromTwipsY(m_device->pageLayout().paintRect(QPageLayout::Inch).height() * kTwipsPerInch);
}

// ------------------------------------------------------------ font and colour

void Printer::setFontSize(double points)
{
    // Zero and negative sizes are ignored, leaving the size as it was.
    if (points > 0)
        m_font.setPointSizeF(points);
}

int Printer::fontWeight() const
{
    // The old 100..900 scale.
    return m_font.weight();
}

void Printer::setFontWeight(int weight)
{
    if (weight > 0)
        m_font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
}

int Printer::colorMode() const
{
    return m_colorMode;
}

void Printer::setColorMode(int mode)
{
    // Any mode other than 1 means colour.
    m_colorMode = mode == 1 ? 1 : 2;
    // Sent to the device only while no document is being painted; during painting it is only
    // stored.
    if (m_module && (!m_painter || !m_painter->isActive()))
        m_module->calls().setColorMode(m_device, m_colorMode);
}

int Printer::orientation() const
{
    // Landscape reads as 2, everything else as 1.
    return m_device->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void Printer::setOrientation(int orientation)
{
    m_device->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int Printer::duplex() const
{
    return deviceState().duplex;
}

void Printer::setDuplex(int duplex)
{
    // A module device holds duplex itself; any other device only has it remembered here.
    if (m_module)
        m_module->calls().setDuplex(m_device, duplex);
    else
        m_duplex = duplex;
}

double Printer::textWidth(const QString &text) const
{
    const QFontMetricsF metrics(m_font, m_device);
    // The advance is in device pixels, so it goes through twips into the current scale.
    return fromTwipsX(metrics.horizontalAdvance(text) * twipsPerDeviceX());
}

double Printer::textHeight(const QString &text) const
{
    const QFontMetricsF metrics(m_font, m_device);
    // Counts newlines plus one: "a\nb" is two lines, and an empty string still measures one.
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
    return fromTwipsY(lines * metrics.height() * twipsPerDeviceY());
}

double Printer::lineHeightTwips() const
{
    return QFontMetricsF(m_font, m_device).height() * twipsPerDeviceY();
}

// ------------------------------------------------------------ output

QPainter *Printer::painter()
{
    if (!m_painter)
        m_painter = std::make_unique<QPainter>();
    if (!m_painter->isActive()) {
        // If begin fails the caller gets nullptr and draws nothing, though print and line still
        // move the position.
        if (!m_painter->begin(m_device))
            return nullptr;
        m_pageStarted = true;
        m_newPagePending = false;
        // A newly begun document restarts the page count at 1.
        m_pages = 1;
    } else if (m_newPagePending) {
        // The page requested by newPage is started only now that something is drawn on it.
        m_device->newPage();
        m_newPagePending = false;
        ++m_pages;
    }
    return m_painter.get();
}

void Printer::print(const QString &text)
{
    // Even an empty line starts the page it is on.
    if (QPainter *p = painter(); p && !text.isEmpty()) {
        {
            p->setFont(QFont(m_font, m_device));
            // The text colour is unpacked from 0x00BBGGRR, red in the low byte.
            p->setPen(QColor(m_foreColor & 0xFF, (m_foreColor >> 8) & 0xFF, (m_foreColor >> 16) & 0xFF));
            const QFontMetricsF metrics(m_font, m_device);
            const QPointF at = toDevice(m_x, m_y);
            // drawText places the baseline, so the ascent is added to put the top of the text at
            // the current y.
            p->drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
        }
    }
    m_x = 0;
    // The position advances one line even when nothing was drawn, so blank lines still take space.
    m_y += lineHeightTwips();
}

void Printer::line(double x1, double y1, double x2, double y2, quint32 colour)
{
    if (QPainter *p = painter()) {
        QPen pen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        // 15 twips is one pixel at 96 DPI; at 600 DPI it becomes 6.25 device pixels, and it is
        // never thinner than 1.
        pen.setWidthF(std::max(1.0, 15.0 / twipsPerDeviceX()));  // one screen pixel wide
        p->setPen(pen);
        // Arguments are in the current scale, converted to twips and then to device pixels.
        p->drawLine(toDevice(toTwipsX(x1), toTwipsY(y1)), toDevice(toTwipsX(x2), toTwipsY(y2)));
    }
    // The end point becomes the current position even if the painter could not begin.
    m_x = toTwipsX(x2);
    m_y = toTwipsY(y2);
}

void Printer::newPage()
{
    // Started only when something is drawn on it.
    if (m_painter && m_painter->isActive())
        m_newPagePending = true;
    m_x = 0;
    m_y = 0;
}

bool Printer::endDoc()
{
    // An active painter means something was drawn since the last endDoc.
    const bool printed = m_painter && m_painter->isActive();
    if (printed)
        m_painter->end();
    // Clears a pending page so the next document does not open with an extra newPage.
    m_newPagePending = false;
    m_pageStarted = false;
    return printed;
}
