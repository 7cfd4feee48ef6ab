#pragma once

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QString>

#include <memory>
#include <optional>

#include "platform/gui/PrintModule.h"

class QPainter;
class QPagedPaintDevice;

// The printer settings a printer setup chose: which printer, its paper and
// orientation, colour and duplex. Empty until a setup was accepted.
struct PrinterSettings
{
    QString printerName;       // empty: the system's default printer
    QString outputFile;        // a PDF file instead of a printer
    QPageLayout pageLayout;
    int colorMode = 2;         // 1 monochrome, 2 colour
    int duplex = 0;
    int copies = 1;
    bool valid = false;
};

// A printer with the twips interface older printing code expects: scale
// mode, coordinate origin, current position, font attributes, colour mode
// and text colour, text measuring, printing a line, drawing a line, new page
// and end of document. Pages are started only when something is drawn on
// them, so a document that ends right after a new page has no empty page.
class Printer
{
public:
    static constexpr int kScaleTwips = 1;
    static constexpr int kScalePixels = 3;

    // Prints on the device given (not owned), or on one the printing module
    // makes from settings.
    explicit Printer(QPagedPaintDevice *device);
    Printer(const PrintModule &module, const PrinterSettings &settings, const QString &documentName = QString());
    ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    QPagedPaintDevice *device() const { return m_device; }
    // Colour mode, duplex and copies as the device has them.
    PrintDeviceState deviceState() const;

    int scaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode);
    // Paper and printable area in the current scale.
    double width() const;
    double height() const;
    // Where the printable page starts on the paper: its left and top margins,
    // which need not be the same as the right and bottom ones.
    double pageOffsetX() const;
    double pageOffsetY() const;
    double scaleWidth() const;
    double scaleHeight() const;
    // The coordinates of the printable area's top-left corner.
    void setScaleLeft(double value) { m_originX = toTwipsX(value); }
    void setScaleTop(double value) { m_originY = toTwipsY(value); }
    void setCurrentX(double value) { m_x = toTwipsX(value); }
    double currentY() const { return fromTwipsY(m_y); }
    void setCurrentY(double value) { m_y = toTwipsY(value); }

    QString fontName() const { return m_font.family(); }
    void setFontName(const QString &name) { m_font.setFamilies({name}); }
    double fontSize() const { return m_font.pointSizeF(); }
    void setFontSize(double points);
    bool fontBold() const { return m_font.bold(); }
    void setFontBold(bool on) { m_font.setBold(on); }
    bool fontItalic() const { return m_font.italic(); }
    void setFontItalic(bool on) { m_font.setItalic(on); }
    bool fontUnderline() const { return m_font.underline(); }
    void setFontUnderline(bool on) { m_font.setUnderline(on); }
    bool fontStrikethru() const { return m_font.strikeOut(); }
    void setFontStrikethru(bool on) { m_font.setStrikeOut(on); }
    int fontCharset() const { return m_charset; }
    void setFontCharset(int charset) { m_charset = charset; }
    int fontWeight() const;
    void setFontWeight(int weight);
    int colorMode() const;
    void setColorMode(int mode);
    // 0x00BBGGRR
    quint32 foreColor() const { return m_foreColor; }
    void setForeColor(quint32 colour) { m_foreColor = colour; }
    // The two settings printing keeps as they were: orientation and duplex.
    int orientation() const;
    void setOrientation(int orientation);
    int duplex() const;
    void setDuplex(int duplex);

    double textWidth(const QString &text) const;
    double textHeight(const QString &text) const;
    // Prints at the current position, then moves to the start of the next line.
    void print(const QString &text);
    // A line in the colour given, from (x1, y1) to (x2, y2), which becomes the current position.
    void line(double x1, double y1, double x2, double y2, quint32 colour);
    void newPage();
    // Hands the document to the printer; false when nothing could be printed.
    bool endDoc();
    int pagesPrinted() const { return m_pages; }

private:
    QPainter *painter();
    double twipsPerDeviceX() const;
    double twipsPerDeviceY() const;
    QPointF toDevice(double xTwips, double yTwips) const;
    double toTwipsX(double v) const;
    double toTwipsY(double v) const;
    double fromTwipsX(double twips) const;
    double fromTwipsY(double twips) const;
    double lineHeightTwips() const;

    struct CloseDevice
    {
        void (*close)(QPagedPaintDevice *);
        void operator()(QPagedPaintDevice *device) const { close(device); }
    };
    std::optional<PrintModule> m_module;  // kept while its device lives
    std::unique_ptr<QPagedPaintDevice, CloseDevice> m_owned;
    QPagedPaintDevice *m_device = nullptr;
    std::unique_ptr<QPainter> m_painter;
    int m_scaleMode = kScaleTwips;
    double m_originX = 0, m_originY = 0;  // twips
    double m_x = 0, m_y = 0;              // twips, in the current origin
    QFont m_font;
    int m_charset = 0;
    quint32 m_foreColor = 0;
    int m_colorMode = 2;  // kept here too: not every device remembers it
    int m_duplex = 0;     // for a device not made by the module
    bool m_pageStarted = false;
    bool m_newPagePending = false;
    int m_pages = 0;
};
