#pragma once

#include "platform/gui/PaintTypes.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DrawingSurface;
class TextWidths;

// The caption both owner-drawn controls draw: centred in the control or in
// its caption area, with an access key ("&") underlined, one line break moved
// leftwards until both lines fit, and upwards text in a caption area taller
// than wide. Lengths are twips; the buffer draws at 15 twips per pixel.
struct CaptionRequest
{
    QString caption;
    QFont *font = nullptr;  // the buffer's font; an upwards caption may replace a raster family
    Paint::PackedRgb ink = 0;
    bool pressed = false;   // moves the caption one pixel right and down
    bool areaActivated = false;
    // Shown as typed: an "&" is a character, never an access key.
    bool literal = false;
    // A caption too long for its area ends with "…" instead of stopping mid-word.
    bool ellipsis = false;
    double areaLeft = 0, areaTop = 0, areaWidth = 0, areaHeight = 0;
    // Draws the caption area (x, y, w, h) before the text, when it is activated.
    std::function<void(double x, double y, double w, double h)> drawArea;
    // Widths measured before, shared with other controls; none: measured here.
    TextWidths *widths = nullptr;
};

// The caption area a request fills in a control of that size (twips), moved
// when pressed; none when it is not activated.
std::optional<QRectF> captionArea(const CaptionRequest &request, double width, double height);

// Where a caption's lines and its access key's underline go, in pixels, and
// the area to fill first (twips).
struct CaptionLayout
{
    struct Line
    {
        QString text;
        int x = 0, y = 0;
    };
    QList<Line> lines;
    bool vertical = false;  // lines run upwards from their point
    QFont font;             // the font the lines are drawn in
    bool underline = false;
    QPoint underlineFrom, underlineTo;
    bool area = false;
    double areaX = 0, areaY = 0, areaW = 0, areaH = 0;
};

// A control's caption measured once: laid out again only when the caption,
// its font, its area or the control's size changed.
class CaptionCache
{
public:
    const CaptionLayout &layoutFor(const CaptionRequest &request, double width, double height);
    void clear() { m_valid = false; }

private:
    bool m_valid = false;
    CaptionRequest m_inputs;
    QFont m_font;
    double m_width = 0, m_height = 0;
    CaptionLayout m_layout;
};

// Draws the caption, underlining its access key (see captionAccessKey); the
// cache keeps its layout between drawings.
void drawControlCaption(DrawingSurface &buffer, CaptionRequest &request, CaptionCache &cache);
void drawControlCaption(DrawingSurface &buffer, CaptionRequest &request);

// The access key of a caption: the character after its first "&" (none after
// an "&" at the end or before a blank, nor for a caption shown as typed).
QString captionAccessKey(const QString &caption, bool literal = false);

// The caption as it reads: line feeds as blanks, trimmed, without the "&" of its access key.
QString captionReading(const QString &caption, bool literal = false);

// A line of text running upwards from (x, y), in pixels, in the buffer's font.
void drawVerticalText(DrawingSurface &buffer, const QString &line, int x, int y);
