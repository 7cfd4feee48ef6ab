#pragma once

#include "DeviceContext.h"

#include <QVector>

class DrawingSurface;

// Two-colour gradients: linear at any angle, concentric ellipses or
// concentric rectangles, blended in RGB or through hue, saturation and
// luminance, with the colour run repeated back and forth.
class clsDrawGradient
{
public:
    enum Type { Linear = 0, Elliptic = 1, Rectangular = 2 };
    enum Blend { BlendRGB = 0, BlendHSL = 1 };

    // Hue, saturation and luminance on a 0..255 scale.
    struct HSLColor
    {
        double Hue = 0;
        double Saturation = 0;
        double Luminance = 0;
    };

    qint64 Color1() const { return m_color1; }
    // System colours 0..24 are replaced by their RGB value at once.
    void SetColor1(qint64 colour) { m_color1 = storedColour(colour); }
    qint64 Color2() const { return m_color2; }
    void SetColor2(qint64 colour) { m_color2 = storedColour(colour); }
    double Angle() const { return m_angle; }
    // Whole degrees, -359..359.
    void SetAngle(double angle);
    double Repetitions() const { return m_repetitions; }
    // The absolute value; 0 counts as 1.
    void SetRepetitions(double repetitions);
    int GradientType() const { return m_type; }
    void SetGradientType(int type) { m_type = type; }
    int BlendMode() const { return m_blend; }
    void SetBlendMode(int mode) { m_blend = mode; }

    // Paints over the surface's client area; a bound of 0 keeps that edge.
    // True when lines were drawn (only the linear type reports so).
    bool Draw(DrawingSurface &surface, int left = 0, int top = 0, int right = 0, int bottom = 0);

    // The drawing itself; the number of line points used, 0 on failure.
    int RenderGradient(DeviceContext &dc, int left, int top, int right, int bottom);
    // Fills table (indexes 0 .. 2 count); returns the count used, 0 when the table cannot hold the runs.
    int BuildGradientPalette(qint64 color1, qint64 color2, int count, double repetitions, QVector<Gdi::COLORREF> &table) const;

    static HSLColor RGBToHSL(Gdi::COLORREF colour);
    // Clamps the three values to 0..255 in place.
    static Gdi::COLORREF HSLToRGB(HSLColor &hsl);

private:
    static qint64 storedColour(qint64 colour);
    static double HueToChannel(double t2, double t1, double hue);

    qint64 m_color1 = 0xFFFFFF;
    qint64 m_color2 = 0;
    double m_angle = 0;
    double m_repetitions = 1;
    int m_type = Linear;
    int m_blend = BlendRGB;
};
