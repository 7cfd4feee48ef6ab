/*
 * Builds QRegion-based regions from rectangle, polygon, rounded-rectangle and ellipse coordinates,
 * and applies one as a widget's mask. Curved shapes are drawn into a QPainterPath and flattened to
 * an integer polygon.
 */
#include "GdiRegion.h"

#include <QPainterPath>
#include <QWidget>

namespace {
QRegion fromPath(const QPainterPath &path)
{
    return QRegion(path.toFillPolygon().toPolygon());
}
}

GdiRegion GdiRegion::createRectRgn(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive: (0, 0, 10, 5) covers x 0..9 and y 0..4, a 10×5 rectangle.
    return GdiRegion(QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized()));
}

GdiRegion GdiRegion::createPolygonRgn(const QPolygon &points)
{
    return GdiRegion(QRegion(points));
}

GdiRegion GdiRegion::createRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse)
{
    QPainterPath path;
    // The ellipse sizes are diameters, so they are halved into QPainterPath's corner radii.
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), widthEllipse / 2.0, heightEllipse / 2.0);
    return GdiRegion(fromPath(path));
}

GdiRegion GdiRegion::createEllipticRgn(int left, int top, int right, int bottom)
{
    QPainterPath path;
    path.addEllipse(QRectF(left, top, right - left, bottom - top));
    return GdiRegion(fromPath(path));
}

void GdiRegion::setWindowRgn(QWidget *window, const GdiRegion &region)
{
    if (window)
        window->setMask(region.region());
}
