#pragma once

#include "platform/gui/Canvas.h"

#include <QVector>

class DrawingSurface;

// Two-colour gradients: linear at any angle, concentric ellipses or
// concentric rectangles, blended in RGB or through hue, saturation and
// luminance, with the colour run repeated back and forth.
class GradientPainter
{
public:
    enum Type { Linear = 0, Elliptic = 1, Rectangular = 2 };
    enum Blend { BlendRGB = 0, BlendHSL = 1 };

    // Hue, saturation and luminance on a 0..255 scale.
    struct HSLColor
    {
        double hue = 0;
        double saturation = 0;
        double luminance = 0;
    };

    qint64 color1() const { return m_color1; }
    // System colours 0..24 are replaced by their RGB value at once.
    void setColor1(qint64 colour) { m_color1 = storedColour(colour); }
    qint64 color2() const { return m_color2; }
    void setColor2(qint64 colour) { m_color2 = storedColour(colour); }
    double angle() const { return m_angle; }
    // Whole degrees, -359..359.
    void setAngle(double angle);
    double repetitions() const { return m_repetitions; }
    // The absolute value; 0 counts as 1.
    void setRepetitions(double repetitions);
    int gradientType() const { return m_type; }
    void setGradientType(int type) { m_type = type; }
    void setBlendMode(int mode) { m_blend = mode; }

    // Paints over the surface's client area; a bound of 0 keeps that edge.
    // True when lines were drawn (only the linear type reports so).
    bool draw(DrawingSurface &surface, int left = 0, int top = 0, int right = 0, int bottom = 0);

    // The drawing itself; the number of line points used, 0 on failure.
    int renderGradient(Canvas &canvas, int left, int top, int right, int bottom);
    // Fills table (indexes 0 .. 2 count); returns the count used, 0 when the table cannot hold the runs.
    int buildGradientPalette(qint64 color1, qint64 color2, int count, double repetitions, QVector<Paint::PackedRgb> &table) const;

    static HSLColor rgbToHsl(Paint::PackedRgb colour);
    // Clamps the three values to 0..255 in place.
    static Paint::PackedRgb hslToRgb(HSLColor &hsl);

private:
    static qint64 storedColour(qint64 colour);
    static double hueToChannel(double t2, double t1, double hue);

    qint64 m_color1 = 0xFFFFFF;
    qint64 m_color2 = 0;
    double m_angle = 0;
    double m_repetitions = 1;
    int m_type = Linear;
    int m_blend = BlendRGB;
};
