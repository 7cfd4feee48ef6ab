#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/PaintTypes.h"

#include <QFont>
#include <QString>

#include <algorithm>
#include <memory>

// The raster drawing layer: draws into the bitmap it uses, with the pen,
// brush and font it uses, background and text colours, background mode and
// mapping mode, as the controls' painters expect.
// Coordinates are pixels (the mapping mode is kPixelMapping).
class Canvas
{
public:
    // A canvas drawing into the bitmap; without one it holds the default 1 x 1 monochrome bitmap.
    explicit Canvas(BitmapHandle bitmap = nullptr);

    static std::unique_ptr<Canvas> createMatching(const Canvas *canvas);
    // A bitmap in the format of the one used here (monochrome while the default is used).
    BitmapHandle createMatchingBitmap(int width, int height) const;
    static BitmapHandle createBitmap(int width, int height, int planes, int bitsPerPixel, int scale = 1);

    // Each use gives back what was used before, to be put back after drawing.
    BitmapHandle use(BitmapHandle bitmap);
    Paint::Pen use(const Paint::Pen &pen);
    Paint::Brush use(const Paint::Brush &brush);
    QFont use(const QFont &font);
    BitmapHandle bitmap() const { return m_bitmap; }
    // Device pixels per pixel of the bitmap in use.
    int scale() const { return m_bitmap->scale(); }
    const Paint::Pen &pen() const { return m_pen; }
    const Paint::Brush &brush() const { return m_brush; }
    const QFont &font() const { return m_font; }

    Paint::PackedRgb setBackgroundColor(Paint::PackedRgb colour);
    Paint::PackedRgb backgroundColor() const { return m_backgroundColor; }
    Paint::PackedRgb setTextColor(Paint::PackedRgb colour);
    Paint::PackedRgb textColor() const { return m_textColor; }
    int setBackgroundMode(int mode);
    int setMappingMode(int mode);
    int mappingMode() const { return m_mappingMode; }
    // Device to logical points; the identity under kPixelMapping.
    bool deviceToLogical(Paint::Point *points, int count) const;

    // kBitsPerPixel: the display's colour depth (32 unless this canvas was told otherwise).
    int deviceCapability(int index) const;
    void setDisplayBitsPerPixel(int bits);

    Paint::PackedRgb pixel(int x, int y) const;
    bool setPixel(int x, int y, Paint::PackedRgb colour);

    // Right and bottom exclusive.
    bool fillRect(const Paint::Rect &rect, const Paint::Brush &brush);
    bool drawRectangle(int left, int top, int right, int bottom);
    bool drawEllipse(int left, int top, int right, int bottom);
    bool moveTo(int x, int y, Paint::Point *previous = nullptr);
    // Draws to the point, not including it, and moves there.
    bool lineTo(int x, int y);

    bool copyRect(int x, int y, int width, int height, const Canvas *source, int xSrc, int ySrc, quint32 rop);
    bool stretchRect(int x, int y, int width, int height, const Canvas *source, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, quint32 rop);

    bool drawEdge(Paint::Rect *rect, unsigned edge, unsigned flags);
    // The dotted rectangle, drawn by inverting: drawing it twice removes it.
    bool drawFocusRect(const Paint::Rect &rect);

    // Text in the font in use and the text colour; the font's escapement (tenths of
    // a degree, counter-clockwise) turns it about the start point.
    bool drawTextAt(int x, int y, const QString &text);
    void setFontEscapement(int tenthsOfDegree) { m_escapement = tenthsOfDegree; }
    int drawText(const QString &text, Paint::Rect *rect, unsigned format);
    // Keeps the last part of a path and puts "..." before it when the text is too wide.
    static QString pathEllipsis(const QString &text, const QFont &font, int width);

    // Draws an image with its alpha channel onto the bitmap (icons).
    bool drawImage(int x, int y, const QImage &image);

    // Passes every pixel of the rectangle (right and bottom exclusive) through
    // change, a colour to colour function; every device pixel on its own.
    template <class Change>
    void transformPixels(const Paint::Rect &rect, Change change)
    {
        const int s = m_bitmap->scale();
        const int left = std::max(rect.left, 0) * s, top = std::max(rect.top, 0) * s;
        const int right = std::min(rect.right, m_bitmap->width()) * s;
        const int bottom = std::min(rect.bottom, m_bitmap->height()) * s;
        if (m_bitmap->isMonochrome()) {
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    m_bitmap->setDevicePixel(x, y, change(m_bitmap->devicePixel(x, y)));
            return;
        }
        // Runs of one colour are the rule along a border: one change per run.
        QImage &image = m_bitmap->image();
        QRgb lastIn = 0, lastOut = 0;
        bool known = false;
        for (int y = top; y < bottom; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = left; x < right; ++x) {
                if (!known || line[x] != lastIn) {
                    lastIn = line[x];
                    const Paint::PackedRgb out = change(Paint::rgb(qRed(lastIn), qGreen(lastIn), qBlue(lastIn)));
                    lastOut = qRgb(Paint::redOf(out), Paint::greenOf(out), Paint::blueOf(out));
                    known = true;
                }
                line[x] = lastOut;
            }
        }
    }

private:
    int m_displayBits = 32;
    bool blit(int x, int y, int width, int height, const Canvas *source, int xSrc, int ySrc, int srcWidth,
              int srcHeight, quint32 rop);
    void plot(int x, int y, Paint::PackedRgb colour);

    BitmapHandle m_bitmap;
    Paint::Pen m_pen;
    Paint::Brush m_brush;
    QFont m_font;
    Paint::PackedRgb m_backgroundColor = 0xFFFFFF;
    Paint::PackedRgb m_textColor = 0;
    int m_backgroundMode = Paint::kOpaqueBackground;
    int m_mappingMode = Paint::kPixelMapping;
    int m_escapement = 0;
    Paint::Point m_position;
};
