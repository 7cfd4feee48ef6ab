#include "platform/gui/Region.h"

#include <QPainterPath>
#include <QWidget>

namespace {
QRegion fromPath(const QPainterPath &path)
{
    return QRegion(path.toFillPolygon().toPolygon());
}
}

Region Region::createRectRgn(int left, int top, int right, int bottom)
{
    return Region(QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized()));
}

Region Region::createPolygonRgn(const QPolygon &points)
{
    return Region(QRegion(points));
}

Region Region::createRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), widthEllipse / 2.0, heightEllipse / 2.0);
    return Region(fromPath(path));
}

Region Region::createEllipticRgn(int left, int top, int right, int bottom)
{
    QPainterPath path;
    path.addEllipse(QRectF(left, top, right - left, bottom - top));
    return Region(fromPath(path));
}

void Region::setWindowRgn(QWidget *window, const Region &region)
{
    if (window)
        window->setMask(region.region());
}
