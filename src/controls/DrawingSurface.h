#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Picture.h"
#include "platform/gui/SystemColors.h"

#include <QSize>

#include <memory>

// A drawing surface: a canvas over its own image, a background colour,
// a scale mode (twips or pixels) and a picture. What is drawn stays until
// drawn over. It is no window: a control draws into one and shows its image,
// and its bitmap is made only when first drawn into or read.
class DrawingSurface
{
public:
    static constexpr int kScaleTwips = 1;
    static constexpr int kScalePixels = 3;

    DrawingSurface();
    virtual ~DrawingSurface();
    DrawingSurface(const DrawingSurface &) = delete;
    DrawingSurface &operator=(const DrawingSurface &) = delete;

    // The size in pixels and the device pixels per pixel the bitmap follows.
    void setSize(QSize pixels, int scale = 1);
    int pixelWidth() const { return wantedSize().width(); }
    int pixelHeight() const { return wantedSize().height(); }

    Canvas &canvas() { sync(); return *m_canvas; }
    const Canvas &canvas() const { sync(); return *m_canvas; }

    // Colour value; system colours are resolved when drawn.
    qint64 backColor() const { return m_backColor; }
    void setBackColor(qint64 colour);
    int scaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode) { m_scaleMode = mode == kScalePixels ? kScalePixels : kScaleTwips; }
    // Inner size in the scale mode's units.
    double scaleWidth() const;
    double scaleHeight() const;
    // Outer size in twips.
    int width() const;
    int height() const;
    // Converts between twips (1) and pixels (3) horizontally or vertically.
    static double scaleX(double value, int fromMode, int toMode);
    static double scaleY(double value, int fromMode, int toMode);

    // A line from (x1, y1) towards (x2, y2), the end point left out; with box,
    // the outline of that rectangle, both corners included. In scale units.
    void line(double x1, double y1, double x2, double y2, qint64 colour, bool box = false);
    // Colour of the pixel at (x, y) in scale units; kInvalidRgb outside.
    Paint::PackedRgb point(double x, double y) const;
    // Clears to the background colour.
    void cls();

    const Picture &picture() const { return m_picture; }
    // Sets the picture and shows it at the top left over the background.
    void setPicture(const Picture &picture);
    // What the surface holds now, as a bitmap and as an image at its device pixel ratio.
    BitmapHandle image() const { sync(); return m_bitmap; }
    QImage toImage() const { sync(); return m_bitmap->toImage(); }

    // Lets the bitmap go; the next drawing starts on a cleared one.
    void release();
    // Takes a drawing of the surface's size and scale as it stands, without
    // clearing, and drops the picture; drawing on changes a copy of it. False
    // (and nothing taken) when it does not fit.
    bool startFrom(const QImage &image);

    // Called after drawing, so that a window showing the surface can repaint.
    virtual void changed() {}

protected:
    // A window showing the surface follows its own size and ratio instead.
    virtual QSize wantedSize() const { return m_size; }
    virtual int wantedScale() const { return m_scale; }

private:
    // Makes the bitmap anew when the size or scale changed; true when it did (and cleared it).
    bool sync() const;
    void clear() const;
    int toPixelsX(double v) const;
    int toPixelsY(double v) const;

    QSize m_size{1, 1};
    int m_scale = 1;
    mutable BitmapHandle m_bitmap;
    std::unique_ptr<Canvas> m_canvas;
    qint64 m_backColor = SystemColors::kButtonFace;
    int m_scaleMode = kScaleTwips;
    Picture m_picture;
};
