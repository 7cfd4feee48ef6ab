#pragma once

#include <QPolygon>
#include <QRegion>

class QWidget;

// Regions of the raster drawing layer, made from rectangles, polygons, rounded
// rectangles and ellipses (right and bottom exclusive), combined by union, and
// given to a window as its shape.
class Region
{
public:
    Region() = default;
    explicit Region(const QRegion &region) : m_region(region) {}

    static Region createRectRgn(int left, int top, int right, int bottom);
    static Region createPolygonRgn(const QPolygon &points);
    // widthEllipse and heightEllipse are the corner ellipse's size.
    static Region createRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse);
    static Region createEllipticRgn(int left, int top, int right, int bottom);

    Region united(const Region &other) const { return Region(m_region.united(other.m_region)); }
    bool contains(int x, int y) const { return m_region.contains(QPoint(x, y)); }
    const QRegion &region() const { return m_region; }

    // The window shows only the region's pixels.
    static void setWindowRgn(QWidget *window, const Region &region);

private:
    QRegion m_region;
};
