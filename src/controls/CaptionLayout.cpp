/*
 * Lays out and draws control captions. layOut drops the access-key "&" and picks the caption area,
 * and a taller-than-wide area gives upward text. It then either cuts the text to the lines that
 * fit, ending with an ellipsis, or moves a line break leftwards. placeLines centres the lines and
 * places the key's underline, converting twips to pixels. CaptionCache keeps the last layout with
 * its inputs and redoes the layout only when they or the size change. drawControlCaption draws the
 * cached lines and underline in the request's ink.
 */
#include "controls/CaptionLayout.h"

#include "controls/DrawingCache.h"
#include "controls/DrawingSurface.h"
#include "platform/gui/Twips.h"

#include <QFontMetrics>
#include <QStringList>

namespace {

// Line feeds become blanks; blanks at both ends go.
QString trimmedCaption(const QString &caption)
{
    // Only '\n' becomes a blank and only blanks are trimmed; a '\r' stays and later counts as a
    // line break.
    QString text = caption;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype start = 0, end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// Text measured in the buffer's font, in twips; lines are separated by CR.
// Each text is measured once, or not at all when the widths knew it.
class Measure
{
public:
    Measure(const QFont &font, TextWidths *shared) : m_font(font), m_metrics(font), m_widths(shared ? shared : &m_own) {}
    // Copying is deleted because m_widths may point at this object's own m_own, and a copy would
    // keep pointing at the original's.
    Measure(const Measure &) = delete;
    Measure &operator=(const Measure &) = delete;
    double width(const QString &text) const
    {
        // advance gives pixels and the result is in twips. A text containing '\r' measures as its
        // widest line.
        if (!text.contains(QLatin1Char('\r')))
            return m_widths->advance(m_metrics, m_font, text) * Twips::perPixelX();
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\r')))
            widest = std::max(widest, m_widths->advance(m_metrics, m_font, line));
        return widest * Twips::perPixelX();
    }
    double height(const QString &text) const
    {
        return (text.count(QLatin1Char('\r')) + 1) * m_metrics.height() * Twips::perPixelX();
    }
    QString elided(const QString &text, double widthTwips) const
    {
        return m_metrics.elidedText(text, Qt::ElideRight, static_cast<int>(widthTwips / Twips::perPixelX()));
    }

private:
    QFont m_font;
    QFontMetrics m_metrics;
    mutable TextWidths m_own;
    TextWidths *m_widths;
};

int px(double twips)
{
    // Twips to pixels with ties to even: at 15 twips per pixel, 337.5 twips is 22.5 and gives 22.
    return Twips::roundHalfEven(twips / Twips::perPixelX());
}
}

QString captionAccessKey(const QString &caption, bool literal)
{
    if (literal)
        return {};
    const QString text = trimmedCaption(caption);
    // p is 1-based, or 0 without "&". "Save &As" gives "A". "Fish & Chips" and a trailing "&" give
    // none, and "A&&B" gives "&".
    const qsizetype p = text.indexOf(QLatin1Char('&')) + 1;
    if (p <= 0 || p == text.size() || text.at(p) == QLatin1Char(' '))
        return {};
    return text.mid(p, 1);
}

QString captionReading(const QString &caption, bool literal)
{
    // Removes every "&", not only the first: "A&&B" reads "AB".
    return literal ? trimmedCaption(caption) : trimmedCaption(caption).remove(QLatin1Char('&'));
}

void drawVerticalText(DrawingSurface &buffer, const QString &line, int x, int y)
{
    Canvas &canvas = buffer.canvas();
    canvas.setFontEscapement(-2700);  // runs upwards
    canvas.drawTextAt(x, y, line);
    canvas.setFontEscapement(0);
}

namespace {

bool sameInputs(const CaptionRequest &a, const CaptionRequest &b)
{
    // Fonts compare by value and both must be non-null. Ink, drawArea and widths are not compared,
    // because ink and drawArea are read from the request at each drawing.
    return a.caption == b.caption && a.font && b.font && *a.font == *b.font && a.pressed == b.pressed
           && a.areaActivated == b.areaActivated && a.literal == b.literal && a.ellipsis == b.ellipsis
           && a.areaLeft == b.areaLeft && a.areaTop == b.areaTop && a.areaWidth == b.areaWidth
           && a.areaHeight == b.areaHeight;
}

// As many lines as the area holds, words kept whole; what does not fit ends with "…".
QString ellipsizedLines(const Measure &measure, const QString &text, double w, double h)
{
    // The width of "OO" is kept free as a margin. most is how many line heights fit, at least 1.
    const double room = w - measure.width(QStringLiteral("OO"));
    const int most = std::max(1, static_cast<int>(h / measure.height(QStringLiteral("X"))));
    QStringList lines;
    QString line;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype next = 0;
    for (; next < words.size(); ++next) {
        const QString longer = line.isEmpty() ? words.at(next) : line + QLatin1Char(' ') + words.at(next);
        // A word too wide for an empty line is still taken whole, so that line may exceed room.
        if (measure.width(longer) <= room || line.isEmpty()) {
            line = longer;
            continue;
        }
        // Once the last allowed line is reached, the remaining words are appended to it and the
        // line is then elided.
        if (lines.size() + 1 == most)
            break;
        lines << line;
        line = words.at(next);
    }
    if (next < words.size())
        line += QStringLiteral(" ") + QStringList(words.mid(next)).join(QLatin1Char(' '));
    if (next < words.size() || measure.width(line) > room) {
        line = measure.elided(line, room);
        // Never mid-word when a whole word can go instead.
        const qsizetype cut = line.lastIndexOf(QLatin1Char(' '));
        // Example: "alpha beta gam…" with words left over becomes "alpha beta …".
        if (next < words.size() && cut > 0 && !line.endsWith(QStringLiteral(" \u2026")))
            line = line.left(cut) + QStringLiteral(" \u2026");
    }
    lines << line;
    return lines.join(QLatin1Char('\r'));
}

// One line break, moved leftwards until both lines fit.
QString brokenInTwo(const Measure &measure, QString text, double w, double h)
{
    // Each pass turns the last blank into a break and the first break after it back into a blank.
    // The loop stops when the text fits, when no blank is left, or when the lines grow taller than
    // h.
    while (measure.width(QStringLiteral("OO") + text) > w) {
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
        if (space < 0)
            break;
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), space + 1);
        if (cr >= 0)
            text[cr] = QLatin1Char(' ');
        text[space] = QLatin1Char('\r');
        if (measure.height(text) > h) {
            // Too tall: the break is undone, and a line that is still too wide is shortened and
            // trimmed.
            text[space] = QLatin1Char(' ');
            if (measure.width(text) > w)
                text = trimmedCaption(text.left(text.size() - (space + 1)));
            break;
        }
    }
    return text;
}

// The lines, centred in the area, with the access key's underline (p: its 1-based position, 0 none).
void placeLines(CaptionLayout &layout, const Measure &measure, const QString &text, qsizetype p, double x, double y,
                double w, double h, double d)
{
    const bool vertical = layout.vertical;
    double ux = 0, uy = 0, keyWidth = 0;
    // Nothing is placed, and no underline is drawn, when the widest line does not fit.
    if (w - measure.width(text) > 0) {
        const double lineHeight = measure.height(QStringLiteral("X"));
        double cy = y + (h / 2 - measure.height(text) / 2) + d;
        qsizetype c = 0;
        bool keyLineDone = false;
        const QStringList lines = text.split(QLatin1Char('\r'));
        for (const QString &raw : lines) {
            qsizetype k = -1;
            if (p > 0 && !keyLineDone) {
                // c counts the characters of each line plus its '\r'. Example: for "Open\rSave As"
                // with p 11, c reaches 13 on the second line, so k = 7 - 2 = 5, the "A". Leading
                // blanks are taken off because the line is drawn trimmed.
                c += raw.size() + 1;
                if (c >= p) {
                    qsizetype leading = 0;
                    while (leading < raw.size() && raw.at(leading) == QLatin1Char(' '))
                        ++leading;
                    k = raw.size() - (c - p) - leading;
                    keyLineDone = true;
                }
            }
            const QString line = trimmedCaption(raw);
            const double lw = measure.width(line);
            // Upward text starts from the far end of its span, hence x + (w + lw) / 2.
            const double cx = vertical ? x + (w + lw) / 2 + d : x + (w - lw) / 2 + d;
            if (k >= 0 && k < line.size()) {
                const QString keyChar = line.mid(k, 1);
                keyWidth = measure.width(keyChar);
                // The key's left edge along the line; the underline sits one key height below the
                // line's top.
                const double along = measure.width(line.left(k + 1)) - keyWidth;
                ux = vertical ? cx - along : cx + along;
                uy = cy + measure.height(keyChar);
            }
            if (vertical)
                layout.lines.append({line, Twips::roundHalfEven(cy / Twips::perPixelX()),
                                     Twips::roundHalfEven(cx / Twips::perPixelY())});
            else
                layout.lines.append({line, px(cx), px(cy)});
            cy += lineHeight;
            // Each line is placed one line height, less 15 twips, below the one before.
            cy -= 15;
        }
    }

    // The access key's underline.
    if (p > 0 && keyWidth > 0) {
        // The underline covers three quarters of the key: a key 120 twips wide gives 90.
        const double length = keyWidth - keyWidth / 4;
        layout.underline = true;
        if (vertical) {
            // Upward text: the line runs up beside the key, on the side its baseline faces.
            layout.underlineFrom = {px(uy), px(ux)};
            layout.underlineTo = {px(uy), px(ux - length)};
        } else {
            layout.underlineFrom = {px(ux), px(uy)};
            layout.underlineTo = {px(ux + length), px(uy)};
        }
    }
}

// The caption area where it stands unpressed.
QRectF areaBounds(const CaptionRequest &request, double fullWidth, double fullHeight)
{
    return QRectF(std::max(request.areaLeft, 0.0), std::max(request.areaTop, 0.0),
                  std::min(request.areaWidth, fullWidth), std::min(request.areaHeight, fullHeight));
}

// Where every line goes, measured once for a caption, a font and an area.
CaptionLayout layOut(const CaptionRequest &request, double fullWidth, double fullHeight)
{
    CaptionLayout layout;
    QFont font = *request.font;
    // One pixel, at 15 twips per pixel, to the right and down when pressed.
    const double d = request.pressed ? 15 : 0;

    // The text and its access key: "&" before a blank or at the end is dropped and sets no key.
    QString text = trimmedCaption(request.caption);
    qsizetype p = request.literal ? 0 : text.indexOf(QLatin1Char('&')) + 1;  // 1-based, 0 none
    if (p > 0) {
        // The key is decided from the original caption, and the "&" is dropped either way. "Save
        // &As" becomes "Save As" with p 6; "Fish & Chips" becomes "Fish  Chips" with p 0.
        const bool keyed = !captionAccessKey(request.caption).isEmpty();
        if (p == text.size())
            text.chop(1);
        else
            text.remove(p - 1, 1);
        if (!keyed)
            p = 0;
    }

    // The area.
    double x = 0, y = 0, w = fullWidth, h = fullHeight;
    if (request.areaActivated) {
        const QRectF area = areaBounds(request, fullWidth, fullHeight);
        x = area.x();
        y = area.y();
        w = area.width();
        h = area.height();
        layout.area = true;
        layout.areaX = x + d;
        layout.areaY = y + d;
        layout.areaW = w;
        layout.areaH = h;
    }

    // A caption area taller than wide runs upwards, in a font that can turn.
    const bool vertical = w < h;
    layout.vertical = vertical;
    if (vertical) {
        std::swap(w, h);
        std::swap(x, y);
        const QString family = font.family();
        if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
            font.setFamilies({QStringLiteral("Arial")});
        else if (family.compare(QLatin1String("MS Serif"), Qt::CaseInsensitive) == 0)
            font.setFamilies({QStringLiteral("Times New Roman")});
    }
    layout.font = font;
    const Measure measure(font, request.widths);
    // Ellipsizing runs only when the text is too wide; breaking runs whenever ellipsis is off.
    if (request.ellipsis && measure.width(QStringLiteral("OO") + text) > w)
        text = ellipsizedLines(measure, text, w, h);
    else if (!request.ellipsis)
        text = brokenInTwo(measure, text, w, h);

    placeLines(layout, measure, text, p, x, y, w, h, d);
    return layout;
}

} // namespace

std::optional<QRectF> captionArea(const CaptionRequest &request, double width, double height)
{
    if (!request.areaActivated)
        return std::nullopt;
    const double d = request.pressed ? 15 : 0;
    return areaBounds(request, width, height).translated(d, d);
}

const CaptionLayout &CaptionCache::layoutFor(const CaptionRequest &request, double width, double height)
{
    // Sizes compare exactly, so any change of width or height lays the caption out again.
    if (!m_valid || width != m_width || height != m_height || !sameInputs(request, m_inputs)) {
        m_layout = layOut(request, width, height);
        m_inputs = request;
        // The key holds the font the caption ends up in, which the control keeps.
        m_font = m_layout.font;
        m_inputs.font = &m_font;
        // The cached key keeps no callback, so it does not hold whatever the caller's drawArea
        // captured.
        m_inputs.drawArea = nullptr;
        m_width = width;
        m_height = height;
        m_valid = true;
    }
    return m_layout;
}

void drawControlCaption(DrawingSurface &buffer, CaptionRequest &request, CaptionCache &cache)
{
    const CaptionLayout &layout = cache.layoutFor(request, buffer.scaleWidth(), buffer.scaleHeight());
    *request.font = layout.font;
    if (layout.area && request.drawArea)
        request.drawArea(layout.areaX, layout.areaY, layout.areaW, layout.areaH);
    Canvas &canvas = buffer.canvas();
    canvas.use(layout.font);
    canvas.setTextColor(request.ink);
    canvas.setBackgroundMode(Paint::kTransparentBackground);
    for (const CaptionLayout::Line &line : layout.lines) {
        if (layout.vertical)
            drawVerticalText(buffer, line.text, line.x, line.y);
        else
            canvas.drawTextAt(line.x, line.y, line.text);
    }
    // The access key's underline, in the text colour.
    if (layout.underline) {
        const Paint::Pen old = canvas.use(Paint::Pen{Paint::kSolidPen, 1, request.ink});
        canvas.moveTo(layout.underlineFrom.x(), layout.underlineFrom.y());
        canvas.lineTo(layout.underlineTo.x(), layout.underlineTo.y());
        canvas.use(old);
    }
}

void drawControlCaption(DrawingSurface &buffer, CaptionRequest &request)
{
    // This cache lives for one call, so the caption is laid out again on every call.
    CaptionCache once;
    drawControlCaption(buffer, request, once);
}
