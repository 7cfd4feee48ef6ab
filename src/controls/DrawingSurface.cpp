#include "DrawingSurface.h"

#include "SystemColors.h"
#include "Twips.h"

DrawingSurface::DrawingSurface() : m_dc(std::make_unique<DeviceContext>(GdiBitmap::create(1, 1)))
{
    // Shapes are outlines unless a brush is chosen, as on a fresh surface of old.
    m_dc->SelectObject(Gdi::Brush{0, true});
}

DrawingSurface::~DrawingSurface() = default;

void DrawingSurface::SetSize(QSize pixels, int scale)
{
    m_size = pixels.expandedTo(QSize(1, 1));
    m_scale = scale;
}

void DrawingSurface::SetBackColor(qint64 colour)
{
    m_backColor = colour;
    if (m_bitmap)  // else the bitmap starts in this colour when it is made
        Cls();
}

double DrawingSurface::ScaleX(double value, int fromMode, int toMode)
{
    if (fromMode == toMode)
        return value;
    return fromMode == ScalePixels ? value * Twips::perPixelX() : value / Twips::perPixelX();
}

double DrawingSurface::ScaleY(double value, int fromMode, int toMode)
{
    if (fromMode == toMode)
        return value;
    return fromMode == ScalePixels ? value * Twips::perPixelY() : value / Twips::perPixelY();
}

double DrawingSurface::ScaleWidth() const
{
    return ScaleX(std::max(pixelWidth(), 1), ScalePixels, m_scaleMode);
}

double DrawingSurface::ScaleHeight() const
{
    return ScaleY(std::max(pixelHeight(), 1), ScalePixels, m_scaleMode);
}

int DrawingSurface::Width() const
{
    return Twips::fromPixelsX(pixelWidth());
}

int DrawingSurface::Height() const
{
    return Twips::fromPixelsY(pixelHeight());
}

int DrawingSurface::toPixelsX(double v) const
{
    return Twips::roundHalfEven(ScaleX(v, m_scaleMode, ScalePixels));
}

int DrawingSurface::toPixelsY(double v) const
{
    return Twips::roundHalfEven(ScaleY(v, m_scaleMode, ScalePixels));
}

void DrawingSurface::Line(double x1, double y1, double x2, double y2, qint64 colour, bool box)
{
    sync();
    const int ax = toPixelsX(x1), ay = toPixelsY(y1), bx = toPixelsX(x2), by = toPixelsY(y2);
    const Gdi::Pen old = m_dc->SelectObject(Gdi::Pen{Gdi::PS_SOLID, 1, SystemColors::TranslateColor(colour)});
    if (box) {
        const Gdi::Brush oldBrush = m_dc->SelectObject(Gdi::Brush{0, true});
        m_dc->Rectangle(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1);
        m_dc->SelectObject(oldBrush);
    } else {
        m_dc->MoveToEx(ax, ay);
        m_dc->LineTo(bx, by);
    }
    m_dc->SelectObject(old);
    Changed();
}

Gdi::COLORREF DrawingSurface::Point(double x, double y) const
{
    sync();
    return m_dc->GetPixel(toPixelsX(x), toPixelsY(y));
}

void DrawingSurface::Cls()
{
    if (!sync())  // a new bitmap starts cleared
        clear();
    Changed();
}

void DrawingSurface::clear() const
{
    m_dc->FillRect({0, 0, m_bitmap->width(), m_bitmap->height()}, Gdi::Brush{SystemColors::TranslateColor(m_backColor)});
    if (m_picture.Type() == StdPicture::TypeBitmap)
        m_dc->BitBlt(0, 0, m_picture.width(), m_picture.height(), std::make_unique<DeviceContext>(m_picture.Handle()).get(),
                     0, 0, Gdi::SRCCOPY);
    else if (m_picture.Type() == StdPicture::TypeIcon)
        m_dc->DrawImage(0, 0, m_picture.IconImage());
}

void DrawingSurface::SetPicture(const StdPicture &picture)
{
    m_picture = picture;
    if (m_bitmap)
        Cls();
}

void DrawingSurface::Release()
{
    m_bitmap.reset();
    m_dc->SelectObject(HBITMAP());
}

bool DrawingSurface::sync() const
{
    const QSize size = wantedSize().expandedTo(QSize(1, 1));
    const int scale = wantedScale();
    if (m_bitmap && size.width() == m_bitmap->width() && size.height() == m_bitmap->height() && scale == m_bitmap->scale())
        return false;
    m_bitmap = GdiBitmap::create(size.width(), size.height(), false, scale);
    m_dc->SelectObject(m_bitmap);
    clear();
    return true;
}
