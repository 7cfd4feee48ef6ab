/*
 * Keeps a drawing surface as a QImage holding scale by scale device pixels for each logical pixel,
 * either one bit per pixel or 32-bit RGB. It converts colours between Paint's packed RGB and Qt's
 * QRgb. Logical pixel calls check bounds, read the top-left device pixel of a block and write the
 * whole block. Monochrome surfaces store each colour as black or white.
 */
#include "platform/gui/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace {
QRgb toRgb(Paint::PackedRgb c)
{
    return qRgb(Paint::redOf(c), Paint::greenOf(c), Paint::blueOf(c));
}

Paint::PackedRgb fromRgb(QRgb p)
{
    return Paint::rgb(qRed(p), qGreen(p), qBlue(p));
}

// Nearest of black and white.
bool isLight(Paint::PackedRgb colour)
{
    // 128,128,128 sums to 384 and counts as light; 127,128,128 counts as dark.
    return Paint::redOf(colour) + Paint::greenOf(colour) + Paint::blueOf(colour) >= 384;
}
}

int Paint::scaleForRatio(qreal ratio)
{
    // Rounds a device pixel ratio up to a whole scale with 0.01 of slack, so 1.25 gives 2 and
    // 2.005 also gives 2, then clamps to 1..4.
    return std::clamp(static_cast<int>(std::ceil(ratio - 0.01)), 1, 4);
}

Bitmap::Bitmap(int width, int height, bool monochrome, int scale)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_scale(std::clamp(scale, 1, 4)), m_mono(monochrome)
{
    if (monochrome) {
        m_image = QImage(m_width * m_scale, m_height * m_scale, QImage::Format_Mono);
        m_image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // Index 0 of the colour table is black, so a new monochrome bitmap starts all black, like
        // the RGB one.
        m_image.fill(0);
    } else {
        m_image = QImage(m_width * m_scale, m_height * m_scale, QImage::Format_RGB32);
        m_image.fill(Qt::black);
    }
    m_image.setDevicePixelRatio(m_scale);
}

Bitmap::Bitmap(const QImage &image)
    : m_image(image.convertToFormat(QImage::Format_RGB32)), m_scale(Paint::scaleForRatio(image.devicePixelRatio())),
      m_mono(false)
{
    // The logical size rounds down: a 301-pixel-wide image at ratio 2 is 150 wide, and its last
    // device column lies outside every logical pixel.
    m_width = m_image.width() / m_scale;
    m_height = m_image.height() / m_scale;
    m_image.setDevicePixelRatio(m_scale);
}

std::shared_ptr<Bitmap> Bitmap::create(int width, int height, bool monochrome, int scale)
{
    return std::make_shared<Bitmap>(width, height, monochrome, scale);
}

Paint::PackedRgb Bitmap::devicePixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return Paint::kInvalidRgb;
    if (m_mono)
        return m_image.pixelIndex(x, y) ? 0xFFFFFFu : 0u;
    // Format_RGB32 stores one QRgb per pixel, so the scan line is read as an array.
    return fromRgb(reinterpret_cast<const QRgb *>(m_image.constScanLine(y))[x]);
}

void Bitmap::setDevicePixel(int x, int y, Paint::PackedRgb colour)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    if (m_mono)
        m_image.setPixel(x, y, isLight(colour) ? 1 : 0);
    else
        reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = toRgb(colour);
}

Paint::PackedRgb Bitmap::pixel(int x, int y) const
{
    if (!contains(x, y))
        return Paint::kInvalidRgb;
    return devicePixel(x * m_scale, y * m_scale);
}

void Bitmap::setPixel(int x, int y, Paint::PackedRgb colour)
{
    if (!contains(x, y))
        return;
    if (m_scale == 1) {
        setDevicePixel(x, y, colour);
        return;
    }
    for (int dy = 0; dy < m_scale; ++dy)
        for (int dx = 0; dx < m_scale; ++dx)
            setDevicePixel(x * m_scale + dx, y * m_scale + dy, colour);
}

bool Bitmap::bit(int x, int y) const
{
    // For RGB, a pixel is a set bit when its packed value is not 0.
    return contains(x, y) && (m_mono ? m_image.pixelIndex(x * m_scale, y * m_scale) != 0 : pixel(x, y) != 0);
}

void Bitmap::setBitsFrom(const QImage &colour)
{
    if (!m_mono)
        return;
    // Only the overlap of the two images is written, in device pixels, and a grey level of 128 or
    // more sets the bit; RGB bitmaps are left alone.
    const int w = std::min(colour.width(), m_image.width()), h = std::min(colour.height(), m_image.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m_image.setPixel(x, y, qGray(colour.pixel(x, y)) >= 128 ? 1 : 0);
}

QImage Bitmap::toImage() const
{
    // Monochrome bitmaps come back as RGB too, so callers get one format at the bitmap's scale.
    QImage image = m_image.convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(m_scale);
    return image;
}
