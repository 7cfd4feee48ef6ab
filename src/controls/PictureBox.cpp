#include "PictureBox.h"

#include "SystemColors.h"
#include "Twips.h"

#include <QPainter>

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent), m_bitmap(GdiBitmap::create(1, 1)), m_dc(std::make_unique<DeviceContext>(m_bitmap))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Shapes are outlines unless a brush is chosen, as on a fresh surface of old.
    m_dc->SelectObject(Gdi::Brush{0, true});
    Cls();
}

void PictureBox::SetBackColor(qint64 colour)
{
    m_backColor = colour;
    Cls();
}

double PictureBox::ScaleX(double value, int fromMode, int toMode)
{
    if (fromMode == toMode)
        return value;
    return fromMode == ScalePixels ? value * Twips::perPixelX() : value / Twips::perPixelX();
}

double PictureBox::ScaleY(double value, int fromMode, int toMode)
{
    if (fromMode == toMode)
        return value;
    return fromMode == ScalePixels ? value * Twips::perPixelY() : value / Twips::perPixelY();
}

double PictureBox::ScaleWidth() const
{
    sync();
    return ScaleX(m_bitmap->width(), ScalePixels, m_scaleMode);
}

double PictureBox::ScaleHeight() const
{
    sync();
    return ScaleY(m_bitmap->height(), ScalePixels, m_scaleMode);
}

int PictureBox::Width() const
{
    return Twips::fromPixelsX(width());
}

int PictureBox::Height() const
{
    return Twips::fromPixelsY(height());
}

int PictureBox::toPixelsX(double v) const
{
    return Twips::roundHalfEven(ScaleX(v, m_scaleMode, ScalePixels));
}

int PictureBox::toPixelsY(double v) const
{
    return Twips::roundHalfEven(ScaleY(v, m_scaleMode, ScalePixels));
}

void PictureBox::Line(double x1, double y1, double x2, double y2, qint64 colour, bool box)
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
    update();
}

Gdi::COLORREF PictureBox::Point(double x, double y) const
{
    sync();
    return m_dc->GetPixel(toPixelsX(x), toPixelsY(y));
}

void PictureBox::Cls()
{
    sync();
    m_dc->FillRect({0, 0, m_bitmap->width(), m_bitmap->height()}, Gdi::Brush{SystemColors::TranslateColor(m_backColor)});
    if (m_picture.Type() == StdPicture::TypeBitmap)
        m_dc->BitBlt(0, 0, m_picture.width(), m_picture.height(), std::make_unique<DeviceContext>(m_picture.Handle()).get(),
                     0, 0, Gdi::SRCCOPY);
    else if (m_picture.Type() == StdPicture::TypeIcon)
        m_dc->DrawImage(0, 0, m_picture.IconImage());
    update();
}

void PictureBox::SetPicture(const StdPicture &picture)
{
    m_picture = picture;
    Cls();
}

void PictureBox::FitToPicture()
{
    if (!m_picture.isNull())
        resize(m_picture.width(), m_picture.height());
}

void PictureBox::sync() const
{
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    // Drawn at the screen's device pixels, so text and pictures stay sharp when scaled.
    const int scale = Gdi::ScaleForRatio(devicePixelRatioF());
    if (w == m_bitmap->width() && h == m_bitmap->height() && scale == m_bitmap->scale())
        return;
    m_bitmap = GdiBitmap::create(w, h, false, scale);
    m_dc->SelectObject(m_bitmap);
    const_cast<PictureBox *>(this)->Cls();
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sync();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    sync();
    QPainter painter(this);
    painter.drawImage(0, 0, m_bitmap->image());
}
