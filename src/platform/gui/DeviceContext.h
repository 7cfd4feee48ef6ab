#pragma once

#include "GdiBitmap.h"
#include "GdiTypes.h"

#include <QFont>
#include <QString>

#include <algorithm>
#include <memory>

// A device context of the raster drawing layer: draws into the bitmap
// selected into it, with a selected pen, brush and font, background and text
// colours, background mode and mapping mode, as older drawing code expects.
// Coordinates are pixels (the mapping mode is MM_TEXT).
class DeviceContext
{
public:
    // A context drawing into the bitmap; without one it holds the default 1 x 1 monochrome bitmap.
    explicit DeviceContext(HBITMAP bitmap = nullptr);

    static std::unique_ptr<DeviceContext> CreateCompatibleDC(const DeviceContext *dc);
    // A bitmap in the format of the one selected here (monochrome while the default is selected).
    HBITMAP CreateCompatibleBitmap(int width, int height) const;
    static HBITMAP CreateBitmap(int width, int height, int planes, int bitsPerPixel, int scale = 1);

    HBITMAP SelectObject(HBITMAP bitmap);
    Gdi::Pen SelectObject(const Gdi::Pen &pen);
    Gdi::Brush SelectObject(const Gdi::Brush &brush);
    QFont SelectObject(const QFont &font);
    HBITMAP bitmap() const { return m_bitmap; }
    // Device pixels per pixel of the selected bitmap.
    int scale() const { return m_bitmap->scale(); }
    const Gdi::Pen &pen() const { return m_pen; }
    const Gdi::Brush &brush() const { return m_brush; }
    const QFont &font() const { return m_font; }

    Gdi::COLORREF SetBkColor(Gdi::COLORREF colour);
    Gdi::COLORREF GetBkColor() const { return m_bkColor; }
    Gdi::COLORREF SetTextColor(Gdi::COLORREF colour);
    Gdi::COLORREF GetTextColor() const { return m_textColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    // Device to logical points; the identity under MM_TEXT.
    bool DPtoLP(Gdi::Point *points, int count) const;

    // BITSPIXEL: the display's colour depth (32 unless a test says otherwise).
    int GetDeviceCaps(int index) const;
    static void SetDisplayBitsPerPixel(int bits);

    Gdi::COLORREF GetPixel(int x, int y) const;
    bool SetPixelV(int x, int y, Gdi::COLORREF colour);

    // Right and bottom exclusive.
    bool FillRect(const Gdi::Rect &rect, const Gdi::Brush &brush);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Ellipse(int left, int top, int right, int bottom);
    bool MoveToEx(int x, int y, Gdi::Point *previous = nullptr);
    // Draws to the point, not including it, and moves there.
    bool LineTo(int x, int y);

    bool BitBlt(int x, int y, int width, int height, const DeviceContext *source, int xSrc, int ySrc, quint32 rop);
    bool StretchBlt(int x, int y, int width, int height, const DeviceContext *source, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, quint32 rop);

    bool DrawEdge(Gdi::Rect *rect, unsigned edge, unsigned flags);
    // The dotted rectangle, drawn by inverting: drawing it twice removes it.
    bool DrawFocusRect(const Gdi::Rect &rect);

    // Text in the selected font and text colour; the font's escapement (tenths of
    // a degree, counter-clockwise) turns it about the start point.
    bool TextOut(int x, int y, const QString &text);
    void SetFontEscapement(int tenthsOfDegree) { m_escapement = tenthsOfDegree; }
    Gdi::Point GetTextExtentPoint(const QString &text) const;
    int DrawText(const QString &text, Gdi::Rect *rect, unsigned format);
    // Keeps the last part of a path and puts "..." before it when the text is too wide.
    static QString PathEllipsis(const QString &text, const QFont &font, int width);

    // Draws an image with its alpha channel onto the bitmap (icons).
    bool DrawImage(int x, int y, const QImage &image);

    // Passes every pixel of the rectangle (right and bottom exclusive) through
    // change, a colour to colour function; every device pixel on its own.
    template <class Change>
    void TransformPixels(const Gdi::Rect &rect, Change change)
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
                    const Gdi::COLORREF out = change(Gdi::RGB(qRed(lastIn), qGreen(lastIn), qBlue(lastIn)));
                    lastOut = qRgb(Gdi::GetRValue(out), Gdi::GetGValue(out), Gdi::GetBValue(out));
                    known = true;
                }
                line[x] = lastOut;
            }
        }
    }

private:
    bool blit(int x, int y, int width, int height, const DeviceContext *source, int xSrc, int ySrc, int srcWidth,
              int srcHeight, quint32 rop);
    void plot(int x, int y, Gdi::COLORREF colour);

    HBITMAP m_bitmap;
    Gdi::Pen m_pen;
    Gdi::Brush m_brush;
    QFont m_font;
    Gdi::COLORREF m_bkColor = 0xFFFFFF;
    Gdi::COLORREF m_textColor = 0;
    int m_bkMode = Gdi::OPAQUE;
    int m_mapMode = Gdi::MM_TEXT;
    int m_escapement = 0;
    Gdi::Point m_position;
};
