/*
 * Implements the canvas: each drawing call reads the pen, brush, font, colours and modes set
 * through the use and set methods, and writes into the bitmap in use. One-pixel pens, axis-aligned
 * solid lines, fills, edges and focus rectangles are written pixel by pixel through plot or
 * straight into scan lines. Wide pens, ellipses, text and images go through a QPainter via
 * paintOn, and monochrome bitmaps are painted through a 32-bit copy that is turned back into bits.
 * copyRect and stretchRect both end in blit, which walks destination device pixels and combines
 * source and destination with a raster operation.
 */
#include "platform/gui/Canvas.h"

#include "platform/gui/SystemColors.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

namespace {

// Only red, green and blue are taken from the packed value, so the QColor is always opaque.
QColor toQColor(Paint::PackedRgb c)
{
    return QColor(Paint::redOf(c), Paint::greenOf(c), Paint::blueOf(c));
}

// Runs painter work on the bitmap in use; monochrome bitmaps are painted
// through a colour copy and turned back into bits.
template <class Paint>
void paintOn(Bitmap &bitmap, Paint paint)
{
    // Colour bitmaps are painted in place; antialiasing is off so no blended colours appear along
    // edges.
    if (!bitmap.isMonochrome()) {
        QPainter painter(&bitmap.image());
        painter.setRenderHint(QPainter::Antialiasing, false);
        paint(painter);
        return;
    }
    // toImage gives a 32-bit black-and-white copy; the painter's work lands there and setBitsFrom
    // turns each device pixel's grey level back into a bit.
    QImage colour = bitmap.toImage();
    {
        QPainter painter(&colour);
        painter.setRenderHint(QPainter::Antialiasing, false);
        paint(painter);
    }
    // Runs after the painter's scope has closed, so painting on the copy has ended before it is
    // read back.
    bitmap.setBitsFrom(colour);
}

// Combines source s and destination d bitwise for the listed operations; kCopyBrush takes the
// brush colour and any other code copies the source. Inverting results set high bits, which blit
// masks to 24 bits. Example: kXorSource with s 0xFF0000 and d 0x00FF00 gives 0xFFFF00.
Paint::PackedRgb applyRop(quint32 rop, Paint::PackedRgb s, Paint::PackedRgb d, Paint::PackedRgb pattern)
{
    switch (rop) {
    case Paint::kCopySource: return s;
    case Paint::kOrSource: return s | d;
    case Paint::kAndSource: return s & d;
    case Paint::kXorSource: return s ^ d;
    case Paint::kSourceAndNotDestination: return s & ~d;
    case Paint::kCopyInvertedSource: return ~s;
    case Paint::kOrInvertedSource: return ~s | d;
    case Paint::kAndNotSource: return d & ~s;
    case Paint::kInvertDestination: return ~d;
    case Paint::kFillBlack: return 0;
    case Paint::kFillWhite: return 0xFFFFFF;
    case Paint::kCopyBrush: return pattern;
    default: return s;
    }
}

// These four operations ignore the source, so blit may run for them without a source canvas.
bool needsSource(quint32 rop)
{
    return rop != Paint::kFillBlack && rop != Paint::kFillWhite && rop != Paint::kInvertDestination && rop != Paint::kCopyBrush;
}
}

// A null handle is replaced by a fresh 1 x 1 monochrome bitmap; with use doing the same, m_bitmap
// is never null and every method dereferences it freely.
Canvas::Canvas(BitmapHandle bitmap) : m_bitmap(bitmap ? std::move(bitmap) : Bitmap::create(1, 1, true)) {}

// Returns a default canvas whatever is passed, so it starts on the 1 x 1 monochrome bitmap.
std::unique_ptr<Canvas> Canvas::createMatching(const Canvas *)
{
    return std::make_unique<Canvas>();
}

BitmapHandle Canvas::createMatchingBitmap(int width, int height) const
{
    // Keeps both the monochrome flag and the scale of the bitmap in use.
    return Bitmap::create(width, height, m_bitmap->isMonochrome(), m_bitmap->scale());
}

BitmapHandle Canvas::createBitmap(int width, int height, int planes, int bitsPerPixel, int scale)
{
    // Monochrome exactly when planes times bits per pixel is 1: 1 plane of 1 bit gives monochrome,
    // 1 plane of 24 bits gives colour.
    return Bitmap::create(width, height, planes * bitsPerPixel == 1, scale);
}

BitmapHandle Canvas::use(BitmapHandle bitmap)
{
    BitmapHandle old = m_bitmap;
    // Returns the previous bitmap so the caller can put it back; a null handle puts a default 1 x
    // 1 monochrome bitmap in place.
    m_bitmap = bitmap ? std::move(bitmap) : Bitmap::create(1, 1, true);
    return old;
}

Paint::Pen Canvas::use(const Paint::Pen &pen)
{
    const Paint::Pen old = m_pen;
    m_pen = pen;
    return old;
}

Paint::Brush Canvas::use(const Paint::Brush &brush)
{
    const Paint::Brush old = m_brush;
    m_brush = brush;
    return old;
}

QFont Canvas::use(const QFont &font)
{
    const QFont old = m_font;
    m_font = font;
    return old;
}

Paint::PackedRgb Canvas::setBackgroundColor(Paint::PackedRgb colour)
{
    const Paint::PackedRgb old = m_backgroundColor;
    // Stored colours keep only the low 24 bits, the same mask blit applies to its results.
    m_backgroundColor = colour & 0xFFFFFF;
    return old;
}

Paint::PackedRgb Canvas::setTextColor(Paint::PackedRgb colour)
{
    const Paint::PackedRgb old = m_textColor;
    m_textColor = colour & 0xFFFFFF;
    return old;
}

int Canvas::setBackgroundMode(int mode)
{
    const int old = m_backgroundMode;
    m_backgroundMode = mode;
    return old;
}

int Canvas::setMappingMode(int mode)
{
    const int old = m_mappingMode;
    m_mappingMode = mode;
    return old;
}

bool Canvas::deviceToLogical(Paint::Point *, int count) const
{
    // Points are left as they are; the result is false only for a negative count.
    return count >= 0;
}

int Canvas::deviceCapability(int index) const
{
    // Only kBitsPerPixel has an answer; every other index gives 0.
    return index == Paint::kBitsPerPixel ? m_displayBits : 0;
}

void Canvas::setDisplayBitsPerPixel(int bits)
{
    m_displayBits = bits;
}

Paint::PackedRgb Canvas::pixel(int x, int y) const
{
    return m_bitmap->pixel(x, y);
}

bool Canvas::setPixel(int x, int y, Paint::PackedRgb colour)
{
    // Unlike plot, checks bounds first and reports false outside the bitmap, and masks the colour
    // to 24 bits.
    if (!m_bitmap->contains(x, y))
        return false;
    m_bitmap->setPixel(x, y, colour & 0xFFFFFF);
    return true;
}

void Canvas::plot(int x, int y, Paint::PackedRgb colour)
{
    // No bounds check or masking here; what happens outside the bitmap is up to Bitmap::setPixel.
    m_bitmap->setPixel(x, y, colour);
}

bool Canvas::fillRect(const Paint::Rect &rect, const Paint::Brush &brush)
{
    // A hollow brush draws nothing but still succeeds; the rectangle is then clipped to the
    // bitmap, and an empty result also returns true.
    if (brush.hollow)
        return true;
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, m_bitmap->width()), bottom = std::min(rect.bottom, m_bitmap->height());
    if (left >= right || top >= bottom)
        return true;
    if (m_bitmap->isMonochrome()) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                plot(x, y, brush.color);
        return true;
    }
    // Whole spans of one stored value: the same pixels as plotting them one by one.
    const int s = m_bitmap->scale();
    // Lets Bitmap::setPixel convert the brush colour into its stored form, then reads that value
    // from the block's first device pixel to fill whole spans. Example: scale 2 and rect
    // (1,1)-(3,2) fill device rows 2 and 3, columns 2 to 5.
    m_bitmap->setPixel(left, top, brush.color);
    const QRgb value = reinterpret_cast<const QRgb *>(m_bitmap->image().constScanLine(top * s))[left * s];
    for (int y = top * s; y < bottom * s; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(m_bitmap->image().scanLine(y));
        std::fill(line + left * s, line + right * s, value);
    }
    return true;
}

bool Canvas::drawRectangle(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (m_pen.style == Paint::kNoPen) {
        fillRect({left, top, right - 1, bottom - 1}, m_brush);
        return true;
    }
    // With a pen, the brush fills the inside, one pixel in from each edge, and the border is drawn
    // on the outer ring.
    fillRect({left + 1, top + 1, right - 1, bottom - 1}, m_brush);
    // Pens of width 0 or 1 plot the border directly; with right and bottom exclusive it runs on
    // columns left and right - 1 and rows top and bottom - 1.
    if (m_pen.width <= 1) {
        for (int x = left; x < right; ++x) {
            plot(x, top, m_pen.color);
            plot(x, bottom - 1, m_pen.color);
        }
        for (int y = top; y < bottom; ++y) {
            plot(left, y, m_pen.color);
            plot(right - 1, y, m_pen.color);
        }
        return true;
    }
    // Wider pens are stroked by QPainter with no fill, the inside having been filled above.
    const Paint::Pen pen = m_pen;
    paintOn(*m_bitmap, [&](QPainter &p) {
        p.setPen(QPen(toQColor(pen.color), pen.width));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    });
    return true;
}

bool Canvas::drawEllipse(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Nothing is drawn, but true is returned, when width or height is 0 after the swap.
    if (right - left < 1 || bottom - top < 1)
        return true;
    const Paint::Pen pen = m_pen;
    const Paint::Brush brush = m_brush;
    // A pen of width 0 strokes 1 wide; kNoPen or a hollow brush leaves out the outline or the
    // fill.
    paintOn(*m_bitmap, [&](QPainter &p) {
        if (pen.style == Paint::kNoPen)
            p.setPen(Qt::NoPen);
        else
            p.setPen(QPen(toQColor(pen.color), std::max(pen.width, 1)));
        if (brush.hollow)
            p.setBrush(Qt::NoBrush);
        else
            p.setBrush(toQColor(brush.color));
        p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    });
    return true;
}

bool Canvas::moveTo(int x, int y, Paint::Point *previous)
{
    // Only moves the current position that lineTo draws from; the old position goes to previous
    // when given.
    if (previous)
        *previous = m_position;
    m_position = {x, y};
    return true;
}

bool Canvas::lineTo(int x, int y)
{
    const Paint::Point from = m_position;
    // The position moves to the end point before drawing, so a kNoPen line or any early return
    // still leaves it at (x, y).
    m_position = {x, y};
    if (m_pen.style == Paint::kNoPen)
        return true;
    // Wider pens are stroked by QPainter with flat caps, so the stroke does not extend past either
    // end.
    if (m_pen.width > 1) {
        const Paint::Pen pen = m_pen;
        paintOn(*m_bitmap, [&](QPainter &p) {
            p.setPen(QPen(toQColor(pen.color), pen.width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPoint(from.x, from.y), QPoint(x, y));
        });
        return true;
    }
    // Straight solid lines are spans: only their part on the bitmap is touched.
    if (m_pen.style == Paint::kSolidPen && (from.y == y || from.x == x) && !(from.x == x && from.y == y)) {
        // Reached only for a solid pen along one axis with distinct ends; fixed is the row or
        // column, and a line whose row or column is off the bitmap draws nothing.
        const bool horizontal = from.y == y;
        const int fixed = horizontal ? y : x;
        const int limit = horizontal ? m_bitmap->height() : m_bitmap->width();
        if (fixed < 0 || fixed >= limit)
            return true;
        const int a = horizontal ? from.x : from.y, b = horizontal ? x : y;
        // From a towards b, b left out.
        int lo = a < b ? a : b + 1, hi = a < b ? b - 1 : a;
        // Example: a = 2, b = 6 gives lo 2, hi 5; a = 6, b = 2 gives lo 3, hi 6; the range is then
        // clipped to the bitmap.
        lo = std::max(lo, 0);
        hi = std::min(hi, (horizontal ? m_bitmap->width() : m_bitmap->height()) - 1);
        if (m_bitmap->isMonochrome()) {
            for (int i = lo; i <= hi; ++i)
                horizontal ? plot(i, fixed, m_pen.color) : plot(fixed, i, m_pen.color);
            return true;
        }
        // Colour bitmaps are written straight into scan lines: for each of the s device rows or
        // columns of the fixed pixel, device pixels lo * s up to (hi + 1) * s are set, opaque.
        const QRgb rgb = qRgb(Paint::redOf(m_pen.color), Paint::greenOf(m_pen.color), Paint::blueOf(m_pen.color));
        QImage &image = m_bitmap->image();
        const int s = m_bitmap->scale();
        for (int band = fixed * s; band < (fixed + 1) * s; ++band) {
            if (horizontal) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(band));
                std::fill(line + lo * s, line + (hi + 1) * s, rgb);
            } else {
                for (int i = lo * s; i < (hi + 1) * s; ++i)
                    reinterpret_cast<QRgb *>(image.scanLine(i))[band] = rgb;
            }
        }
        return true;
    }
    // Bresenham, the end point left out; dotted and dashed pens skip pixels.
    int x0 = from.x, y0 = from.y;
    // Error-term Bresenham with dy negative; each step moves in x, in y or both. Example: (0,0) to
    // (3,1) gives dx 3, dy -1, err 2, plots (0,0), (1,0), (2,1) and stops on reaching (3,1).
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    for (int n = 0; !(x0 == x && y0 == y); ++n) {
        // n counts steps whether plotted or not: a dotted pen plots every other pixel, a dashed
        // pen 18 of every 24, any other style each one.
        const bool on = m_pen.style == Paint::kDottedPen ? n % 2 == 0 : m_pen.style == Paint::kDashedPen ? n % 24 < 18 : true;
        if (on)
            plot(x0, y0, m_pen.color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return true;
}

bool Canvas::copyRect(int x, int y, int width, int height, const Canvas *source, int xSrc, int ySrc, quint32 rop)
{
    // A stretch whose source size equals the destination size, so pixels map one to one when both
    // scales match.
    return blit(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

bool Canvas::stretchRect(int x, int y, int width, int height, const Canvas *source, int xSrc, int ySrc,
                               int srcWidth, int srcHeight, quint32 rop)
{
    return blit(x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop);
}

bool Canvas::blit(int x, int y, int width, int height, const Canvas *source, int xSrc, int ySrc,
                         int srcWidth, int srcHeight, quint32 rop)
{
    // Fails on an empty destination, and on a missing or zero-sized source when the operation
    // reads one.
    if (width <= 0 || height <= 0)
        return false;
    if (needsSource(rop) && (!source || srcWidth == 0 || srcHeight == 0))
        return false;
    Bitmap &dest = *m_bitmap;
    const Bitmap *src = source ? source->m_bitmap.get() : nullptr;
    // A copy when source and destination are one bitmap, so overlapping blits read the old pixels.
    Bitmap copy = (src == &dest) ? dest : Bitmap(0, 0, false);
    if (src == &dest)
        src = &copy;
    // Device pixels of both sides, so that bitmaps of one scale copy at full resolution.
    const int ds = dest.scale(), ss = src ? src->scale() : 1;
    // Spans count destination device pixels, held in 64 bits; source positions are scaled from
    // them. Example: width 4, srcWidth 2, both scales 1: columns 0 to 3 read source columns xSrc,
    // xSrc, xSrc + 1, xSrc + 1.
    const qint64 spanX = static_cast<qint64>(width) * ds, spanY = static_cast<qint64>(height) * ds;
    const int srcDeviceWidth = src ? src->image().width() : 0, srcDeviceHeight = src ? src->image().height() : 0;
    for (int row = 0; row < spanY; ++row) {
        const int dy = y * ds + row;
        // Device pixels off the destination image are skipped, clipping the blit to the
        // destination.
        if (dy < 0 || dy >= dest.image().height())
            continue;
        for (int col = 0; col < spanX; ++col) {
            const int dx = x * ds + col;
            if (dx < 0 || dx >= dest.image().width())
                continue;
            Paint::PackedRgb s = 0;
            if (needsSource(rop)) {
                const int sx = xSrc * ss + static_cast<int>(col * srcWidth * ss / spanX);
                const int sy = ySrc * ss + static_cast<int>(row * srcHeight * ss / spanY);
                // A source position off the source image leaves that destination pixel unchanged.
                if (sx < 0 || sy < 0 || sx >= srcDeviceWidth || sy >= srcDeviceHeight)
                    continue;
                // A monochrome source into colour maps bits to this canvas's colours; a colour
                // source into monochrome gives white only where the pixel equals the source
                // canvas's background colour, black elsewhere.
                if (src->isMonochrome() && !dest.isMonochrome())
                    s = src->devicePixel(sx, sy) ? m_backgroundColor : m_textColor;  // 1 = background, 0 = text colour
                else if (!src->isMonochrome() && dest.isMonochrome())
                    s = src->devicePixel(sx, sy) == source->m_backgroundColor ? 0xFFFFFF : 0;
                else
                    s = src->devicePixel(sx, sy);
            }
            const Paint::PackedRgb d = dest.devicePixel(dx, dy);
            const Paint::PackedRgb result = applyRop(rop, s, d, m_brush.color) & 0xFFFFFF;
            // A monochrome destination stores white only for a result of exactly 0xFFFFFF; any
            // other result becomes black.
            dest.setDevicePixel(dx, dy, dest.isMonochrome() && result != 0xFFFFFF ? 0 : result);
        }
    }
    return true;
}

bool Canvas::drawEdge(Paint::Rect *rect, unsigned edge, unsigned flags)
{
    // A null rect fails. For each ring the raised flag wins over the sunken one; a ring with
    // neither, or an already empty rectangle, is skipped.
    if (!rect)
        return false;
    using SystemColors::getSysColor;
    // Outer ring first, then the inner one, each as top-left and bottom-right colours.
    struct Ring
    {
        unsigned raised, sunken;
        int raisedTopLeft, raisedBottomRight, sunkenTopLeft, sunkenBottomRight;
    };
    const Ring rings[2] = {{Paint::kRaisedOuter, Paint::kSunkenOuter, 22, 21, 16, 20},
                           {Paint::kRaisedInner, Paint::kSunkenInner, 20, 16, 21, 22}};
    Paint::Rect r = *rect;
    for (const Ring &ring : rings) {
        int tl = -1, br = -1;
        if (edge & ring.raised) {
            tl = ring.raisedTopLeft;
            br = ring.raisedBottomRight;
        } else if (edge & ring.sunken) {
            tl = ring.sunkenTopLeft;
            br = ring.sunkenBottomRight;
        }
        if (tl < 0 || r.width() <= 0 || r.height() <= 0)
            continue;
        const Paint::PackedRgb light = getSysColor(tl), dark = getSysColor(br);
        // Bottom and right go first, full length, in the dark colour; top and left then stop one
        // short of a drawn right or bottom side, so those corners stay dark.
        if (flags & Paint::kBottomSide)
            for (int x = r.left; x < r.right; ++x)
                plot(x, r.bottom - 1, dark);
        if (flags & Paint::kRightSide)
            for (int y = r.top; y < r.bottom; ++y)
                plot(r.right - 1, y, dark);
        if (flags & Paint::kTopSide)
            for (int x = r.left; x < r.right - ((flags & Paint::kRightSide) ? 1 : 0); ++x)
                plot(x, r.top, light);
        if (flags & Paint::kLeftSide)
            for (int y = r.top; y < r.bottom - ((flags & Paint::kBottomSide) ? 1 : 0); ++y)
                plot(r.left, y, light);
        // Each drawn side moves that edge in by one, so the inner ring lies inside the outer;
        // kShrinkToInside hands the caller the rectangle left inside both rings.
        if (flags & Paint::kLeftSide)
            ++r.left;
        if (flags & Paint::kTopSide)
            ++r.top;
        if (flags & Paint::kRightSide)
            --r.right;
        if (flags & Paint::kBottomSide)
            --r.bottom;
    }
    if (flags & Paint::kShrinkToInside)
        *rect = r;
    return true;
}

bool Canvas::drawFocusRect(const Paint::Rect &rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return false;
    // Complementing each channel twice restores a pixel, so a second call removes the rectangle.
    // Only pixels with x + y even are touched, giving the dots; the side loops skip the corner
    // rows, and the checks on bottom - 1 and right - 1 keep one-pixel-high or -wide rectangles
    // from inverting a line twice.
    auto invert = [this](int x, int y) {
        if ((x + y) % 2 == 0 && m_bitmap->contains(x, y))
            m_bitmap->setPixel(x, y, ~m_bitmap->pixel(x, y) & 0xFFFFFF);
    };
    for (int x = rect.left; x < rect.right; ++x) {
        invert(x, rect.top);
        if (rect.bottom - 1 > rect.top)
            invert(x, rect.bottom - 1);
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        invert(rect.left, y);
        if (rect.right - 1 > rect.left)
            invert(rect.right - 1, y);
    }
    return true;
}

bool Canvas::drawTextAt(int x, int y, const QString &text)
{
    const QFont font = m_font;
    const QColor ink = toQColor(m_textColor), paper = toQColor(m_backgroundColor);
    const bool opaque = m_backgroundMode == Paint::kOpaqueBackground;
    const int escapement = m_escapement;
    // The painter is moved to (x, y) and then turned, so the start point stays fixed. Example: an
    // escapement of 900 rotates by -90 degrees in Qt's clockwise convention, running the text
    // upward.
    paintOn(*m_bitmap, [&](QPainter &p) {
        p.setFont(font);
        const QFontMetrics metrics(font);
        p.translate(x, y);
        p.rotate(-escapement / 10.0);
        // Measured only when the box behind the text is filled.
        if (opaque)
            p.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), paper);
        p.setPen(ink);
        // Drawing at the ascent makes y the top of the text box, not its baseline.
        p.drawText(0, metrics.ascent(), text);
    });
    return true;
}

QString Canvas::pathEllipsis(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Example: for "dir/sub/file" the tail "/file" is kept and characters are dropped from the end
    // of "dir/sub" until head, dots and tail fit; with the head used up the result is "..." plus
    // the tail, which may still be too wide. Text with no slash shortens from its end, down to
    // "..." alone.
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString tail = slash >= 0 ? text.mid(slash) : QString();
    QString head = slash >= 0 ? text.left(slash) : text;
    const QString dots = QStringLiteral("...");
    while (!head.isEmpty() && metrics.horizontalAdvance(head + dots + tail) > width)
        head.chop(1);
    if (slash < 0 && head.isEmpty())
        return dots;
    return head + dots + tail;
}

int Canvas::drawText(const QString &text, Paint::Rect *rect, unsigned format)
{
    if (!rect)
        return 0;
    QString shown = text;
    // Every '&' is removed, so "&&Save" becomes "Save".
    if (!(format & Paint::kNoAccessKey))
        shown.remove(QLatin1Char('&'));
    const QFontMetrics metrics(m_font);
    if (format & Paint::kPathEllipsis)
        shown = pathEllipsis(shown, m_font, rect->width());
    else if (format & Paint::kEndEllipsis)
        shown = metrics.elidedText(shown, Qt::ElideRight, rect->width());
    // Horizontal alignment defaults to left; vertical alignment is honoured only with kOneLine,
    // otherwise text starts at the top, and word wrap applies only to multi-line text.
    int flags = 0;
    flags |= (format & Paint::kAlignCenter) ? Qt::AlignHCenter : (format & Paint::kAlignRight) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & Paint::kOneLine)
        flags |= (format & Paint::kAlignMiddle) ? Qt::AlignVCenter : (format & Paint::kAlignBottom) ? Qt::AlignBottom : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if ((format & Paint::kWrapWords) && !(format & Paint::kOneLine))
        flags |= Qt::TextWordWrap;
    const QRect area(rect->left, rect->top, rect->width(), rect->height());
    // needed is the box the laid-out text takes in the area; kMeasureOnly resizes rect to it from
    // the top-left corner and draws nothing. Both paths return the text height.
    const QRect needed = metrics.boundingRect(area, flags, shown);
    if (format & Paint::kMeasureOnly) {
        rect->right = rect->left + needed.width();
        rect->bottom = rect->top + needed.height();
        return needed.height();
    }
    const QFont font = m_font;
    const QColor ink = toQColor(m_textColor), paper = toQColor(m_backgroundColor);
    const bool opaque = m_backgroundMode == Paint::kOpaqueBackground;
    paintOn(*m_bitmap, [&](QPainter &p) {
        p.setFont(font);
        // An opaque background fills only the text's box, not the whole rectangle.
        if (opaque)
            p.fillRect(needed, paper);
        p.setPen(ink);
        p.drawText(area, flags, shown);
    });
    return needed.height();
}

bool Canvas::drawImage(int x, int y, const QImage &image)
{
    // On a monochrome bitmap the image is drawn onto the black-and-white copy and turned back into
    // bits from its grey level.
    paintOn(*m_bitmap, [&](QPainter &p) { p.drawImage(x, y, image); });
    return true;
}
