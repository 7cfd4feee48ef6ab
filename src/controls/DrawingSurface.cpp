/*
 * Draws into a bitmap that sync() makes lazily: each drawing or reading call syncs first, and a
 * new bitmap is made and cleared only when the wanted size or scale differs from the current one.
 * Clearing fills the background colour and lays the picture at the top left. Coordinates pass from
 * the scale mode (twips or pixels) to pixels through the Twips factors, and each change ends in
 * changed() so a showing window can repaint.
 */
#include "controls/DrawingSurface.h"

#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

// The canvas starts over a 1×1 placeholder while m_bitmap stays null, so the first sync always
// makes the real bitmap.
DrawingSurface::DrawingSurface() : m_canvas(std::make_unique<Canvas>(Bitmap::create(1, 1)))
{
    // Shapes are outlines unless a brush is chosen, as on a fresh surface of old.
    m_canvas->use(Paint::Brush{0, true});
}

DrawingSurface::~DrawingSurface() = default;

void DrawingSurface::setSize(QSize pixels, int scale)
{
    // Each side is at least 1 pixel, so (0, 40) becomes (1, 40). No bitmap is made here; the next
    // sync follows the new size.
    m_size = pixels.expandedTo(QSize(1, 1));
    m_scale = scale;
}

void DrawingSurface::setBackColor(qint64 colour)
{
    m_backColor = colour;
    if (m_bitmap)  // else the bitmap starts in this colour when it is made
        cls();
}

double DrawingSurface::scaleX(double value, int fromMode, int toMode)
{
    if (fromMode == toMode)
        return value;
    // Only the two modes exist, so any unequal pair is one direction or the other. At 15 twips per
    // pixel, 10 pixels become 150 twips, and 150 twips become 10 pixels.
    return fromMode == kScalePixels ? value * Twips::perPixelX() : value / Twips::perPixelX();
}

double DrawingSurface::scaleY(double value, int fromMode, int toMode)
{
    if (fromMode == toMode)
        return value;
    return fromMode == kScalePixels ? value * Twips::perPixelY() : value / Twips::perPixelY();
}

double DrawingSurface::scaleWidth() const
{
    // The max keeps the result positive when a subclass's wantedSize reports 0.
    return scaleX(std::max(pixelWidth(), 1), kScalePixels, m_scaleMode);
}

double DrawingSurface::scaleHeight() const
{
    return scaleY(std::max(pixelHeight(), 1), kScalePixels, m_scaleMode);
}

int DrawingSurface::width() const
{
    // Always in twips, whatever the scale mode is.
    return Twips::fromPixelsX(pixelWidth());
}

int DrawingSurface::height() const
{
    return Twips::fromPixelsY(pixelHeight());
}

int DrawingSurface::toPixelsX(double v) const
{
    return Twips::roundHalfEven(scaleX(v, m_scaleMode, kScalePixels));
}

int DrawingSurface::toPixelsY(double v) const
{
    return Twips::roundHalfEven(scaleY(v, m_scaleMode, kScalePixels));
}

void DrawingSurface::line(double x1, double y1, double x2, double y2, qint64 colour, bool box)
{
    sync();
    const int ax = toPixelsX(x1), ay = toPixelsY(y1), bx = toPixelsX(x2), by = toPixelsY(y2);
    // The caller's pen is swapped out and restored at the end, so canvas state set by other code
    // survives a line.
    const Paint::Pen old = m_canvas->use(Paint::Pen{Paint::kSolidPen, 1, SystemColors::translateColor(colour)});
    if (box) {
        const Paint::Brush oldBrush = m_canvas->use(Paint::Brush{0, true});
        // A hollow brush draws only the outline. The +1 on the far corner includes that corner's
        // row and column; the end point stays out of a plain line.
        m_canvas->drawRectangle(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1);
        m_canvas->use(oldBrush);
    } else {
        m_canvas->moveTo(ax, ay);
        m_canvas->lineTo(bx, by);
    }
    m_canvas->use(old);
    changed();
}

Paint::PackedRgb DrawingSurface::point(double x, double y) const
{
    // Syncing first means that reading before any drawing sees a freshly cleared bitmap, not the
    // placeholder.
    sync();
    return m_canvas->pixel(toPixelsX(x), toPixelsY(y));
}

void DrawingSurface::cls()
{
    // When sync has just made a bitmap, it has already cleared it, so clearing again is skipped;
    // changed() is still called either way.
    if (!sync())  // a new bitmap starts cleared
        clear();
    changed();
}

void DrawingSurface::clear() const
{
    // Runs from the const sync as well, so this writes through the mutable bitmap and the canvas
    // pointer. A bitmap picture is copied through a temporary canvas over its handle, an icon is
    // drawn as an image, and any other picture type leaves the background alone.
    m_canvas->fillRect({0, 0, m_bitmap->width(), m_bitmap->height()}, Paint::Brush{SystemColors::translateColor(m_backColor)});
    if (m_picture.type() == Picture::kTypeBitmap)
        m_canvas->copyRect(0, 0, m_picture.width(), m_picture.height(), std::make_unique<Canvas>(m_picture.handle()).get(),
                     0, 0, Paint::kCopySource);
    else if (m_picture.type() == Picture::kTypeIcon)
        m_canvas->drawImage(0, 0, m_picture.iconImage());
}

void DrawingSurface::setPicture(const Picture &picture)
{
    m_picture = picture;
    // Without a bitmap, the picture shows once the first sync clears one.
    if (m_bitmap)
        cls();
}

void DrawingSurface::release()
{
    m_bitmap.reset();
    // The canvas is also pointed at an empty handle, so neither one keeps the old bitmap.
    m_canvas->use(BitmapHandle());
}

bool DrawingSurface::startFrom(const QImage &image)
{
    const int scale = wantedScale();
    // The image must be RGB32 and exactly the wanted size (at least 1×1) times the scale, at a
    // ratio that maps to the same scale. For example, a wanted 100×40 at scale 2 needs a 200×80
    // image.
    if (image.format() != QImage::Format_RGB32 || image.size() != wantedSize().expandedTo(QSize(1, 1)) * scale
        || Paint::scaleForRatio(image.devicePixelRatio()) != scale)
        return false;
    // The picture is dropped so that a later cls clears to the background alone.
    m_picture = Picture();
    m_bitmap = std::make_shared<Bitmap>(image);
    m_canvas->use(m_bitmap);
    changed();
    return true;
}

bool DrawingSurface::sync() const
{
    const QSize size = wantedSize().expandedTo(QSize(1, 1));
    const int scale = wantedScale();
    // Same size and scale keep the bitmap and all that was drawn on it.
    if (m_bitmap && size.width() == m_bitmap->width() && size.height() == m_bitmap->height() && scale == m_bitmap->scale())
        return false;
    m_bitmap = Bitmap::create(size.width(), size.height(), false, scale);
    m_canvas->use(m_bitmap);
    clear();
    return true;
}
