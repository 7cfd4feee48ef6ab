/*
 * Backs each bitmap with a QImage, either Format_Mono with a two-entry colour table (index 0
 * black, 1 white) or Format_RGB32, and converts between packed colour values and image pixels.
 * Reads outside the image give CLR_INVALID or false, and writes outside it are dropped.
 */
#include "GdiBitmap.h"

namespace {
QRgb toRgb(Gdi::COLORREF c)
{
    return qRgb(Gdi::GetRValue(c), Gdi::GetGValue(c), Gdi::GetBValue(c));
}

Gdi::COLORREF fromRgb(QRgb p)
{
    return Gdi::RGB(qRed(p), qGreen(p), qBlue(p));
}
}

GdiBitmap::GdiBitmap(int width, int height, bool monochrome) : m_mono(monochrome)
{
    if (monochrome) {
        // Negative sizes clamp to zero, giving an empty image rather than a failed one.
        m_image = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_Mono);
        m_image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        m_image.fill(0);
    } else {
        m_image = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
        m_image.fill(Qt::black);
    }
}

GdiBitmap::GdiBitmap(const QImage &image) : m_image(image.convertToFormat(QImage::Format_RGB32)), m_mono(false) {}

std::shared_ptr<GdiBitmap> GdiBitmap::create(int width, int height, bool monochrome)
{
    return std::make_shared<GdiBitmap>(width, height, monochrome);
}

Gdi::COLORREF GdiBitmap::pixel(int x, int y) const
{
    if (!contains(x, y))
        return Gdi::CLR_INVALID;
    if (m_mono)
        return m_image.pixelIndex(x, y) ? 0xFFFFFFu : 0u;
    // Reads the scanline directly as 32-bit words, which relies on the image still being
    // Format_RGB32.
    return fromRgb(reinterpret_cast<const QRgb *>(m_image.constScanLine(y))[x]);
}

void GdiBitmap::setPixel(int x, int y, Gdi::COLORREF colour)
{
    if (!contains(x, y))
        return;
    if (m_mono) {
        // Nearest of black and white.
        const int lum = Gdi::GetRValue(colour) + Gdi::GetGValue(colour) + Gdi::GetBValue(colour);
        // Channel sum against 384: grey 0x808080 sums 384 and becomes white, while 0x7F7F7F sums
        // 381 and becomes black.
        m_image.setPixel(x, y, lum >= 384 ? 1 : 0);
        return;
    }
    reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = toRgb(colour);
}

bool GdiBitmap::bit(int x, int y) const
{
    // In a colour bitmap any non-black pixel counts as a set bit.
    return contains(x, y) && (m_mono ? m_image.pixelIndex(x, y) != 0 : pixel(x, y) != 0);
}

void GdiBitmap::setBit(int x, int y, bool on)
{
    // Colour bitmaps ignore setBit.
    if (contains(x, y) && m_mono)
        m_image.setPixel(x, y, on ? 1 : 0);
}

QImage GdiBitmap::toImage() const
{
    return m_image.convertToFormat(QImage::Format_RGB32);
}
