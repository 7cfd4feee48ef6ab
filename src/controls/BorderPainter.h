#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Picture.h"

class DrawingSurface;
class QWidget;

// Drawing primitives of the owner-drawn controls: shading colours, classic and
// blending borders, circles, focus rectangles, transparent and stretched
// pictures, window borders. Keeps no state; one instance is shared.
class BorderPainter
{
public:
    // Border appearances
    enum BorderAppearance {
        None = 0,
        SunkenDouble = 1,
        RaisedDouble = 2,
        SunkenSingle = 3,
        RaisedSingle = 4,
        Etched = 5,
        SunkenBevel = 6,
        RaisedBevel = 7,
    };
    static constexpr int kInvalidPicture = 481;

    Paint::PackedRgb adjustColor(qint64 colour, int amount) const;
    qint64 lightenColor(qint64 colour, int factor) const;
    qint64 darkenColor(qint64 colour, int factor) const;
    void drawRectangleClassicBorder(DrawingSurface &destination, int appearance, int left, int top, int right, int bottom,
                                    bool enabled, bool fillBackground, qint64 &light, qint64 &lightest, qint64 &dark,
                                    qint64 &darkest) const;
    void drawRectangleGraphicBorder(DrawingSurface &destination, int appearance, int left, int top, int right, int bottom,
                                    bool enabled, bool fillBackground, int bevelWidth, int bevelIntensity,
                                    qint64 &fillColour) const;
    int getBorderThickness(int appearance, int bevelWidth) const;
    // 1 the text colour, anything else the background colour.
    Paint::PackedRgb getColorValue(QWidget *window, int value) const;
    Paint::PackedRgb canvasColor(const Canvas &canvas, int value) const;
    // The picture painters return 0, or 481 for a missing or unknown picture.
    int drawTransparentPicture(Canvas &dest, int xDest, int yDest, int width, int height,
                               const Picture &picture, int xSrc, int ySrc, qint64 maskColour) const;
    void drawTransparentCanvas(Canvas &dest, int xDest, int yDest, int width, int height, const Canvas &source,
                            int xSrc, int ySrc, qint64 maskColour) const;
    int drawStretchedPicture(Canvas &dest, int xDest, int yDest, int width, int height, const Picture &picture,
                             int xSrc, int ySrc, int srcWidth, int srcHeight, qint64 maskColour) const;

private:
    void fillRectWithColor(Canvas &canvas, const Paint::Rect &rect, qint64 colour) const;
};

