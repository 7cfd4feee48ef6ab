#pragma once

#include "GdiTypes.h"

#include <QImage>

#include <memory>

// A bitmap of the raster drawing layer: 32 bits per pixel, or monochrome
// (1 bit per pixel: bit 1 white, bit 0 black).
class GdiBitmap
{
public:
    GdiBitmap(int width, int height, bool monochrome);
    explicit GdiBitmap(const QImage &image);

    static std::shared_ptr<GdiBitmap> create(int width, int height, bool monochrome = false);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    bool isMonochrome() const { return m_mono; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

    // Colour pixels as colour values; monochrome pixels as 0 (black) or 0xFFFFFF (white).
    Gdi::COLORREF pixel(int x, int y) const;
    void setPixel(int x, int y, Gdi::COLORREF colour);
    bool bit(int x, int y) const;
    void setBit(int x, int y, bool on);

    // A 32-bit image of the bitmap (monochrome as black and white).
    QImage toImage() const;
    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }

private:
    QImage m_image;
    bool m_mono;
};

using HBITMAP = std::shared_ptr<GdiBitmap>;
