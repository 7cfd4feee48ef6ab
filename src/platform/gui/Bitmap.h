#pragma once

#include "platform/gui/PaintTypes.h"

#include <QImage>

#include <memory>

// A bitmap of the raster drawing layer: 32 bits per pixel, or monochrome
// (1 bit per pixel: bit 1 white, bit 0 black).
//
// A bitmap may hold several device pixels per pixel (its scale, for screens
// with a device pixel ratio above 1). Coordinates stay in pixels: a pixel set
// covers its whole block, a pixel read is the block's first device pixel, and
// text, shapes and images drawn through a painter use every device pixel.
class Bitmap
{
public:
    Bitmap(int width, int height, bool monochrome, int scale = 1);
    // Takes the image's device pixel ratio, rounded, as the scale.
    explicit Bitmap(const QImage &image);

    static std::shared_ptr<Bitmap> create(int width, int height, bool monochrome = false, int scale = 1);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int scale() const { return m_scale; }
    bool isMonochrome() const { return m_mono; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Colour pixels as colour values; monochrome pixels as 0 (black) or 0xFFFFFF (white).
    Paint::PackedRgb pixel(int x, int y) const;
    void setPixel(int x, int y, Paint::PackedRgb colour);

    // The same in device pixels.
    Paint::PackedRgb devicePixel(int x, int y) const;
    void setDevicePixel(int x, int y, Paint::PackedRgb colour);

    bool bit(int x, int y) const;
    // A 32-bit image of the bitmap (monochrome as black and white), at its device pixel ratio.
    QImage toImage() const;
    // Device pixels; the device pixel ratio is the scale.
    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }
    // Monochrome bitmaps: every device pixel set from the image's grey level.
    void setBitsFrom(const QImage &colour);

private:
    QImage m_image;
    int m_width = 0;
    int m_height = 0;
    int m_scale = 1;
    bool m_mono;
};

using BitmapHandle = std::shared_ptr<Bitmap>;

namespace Paint {
// The whole device pixels per pixel to draw with for a device pixel ratio.
int scaleForRatio(qreal ratio);
}
