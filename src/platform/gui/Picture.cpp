/*
 * Makes pictures from images. Bitmaps are stored as opaque RGB32 with a Bitmap built from them,
 * and icons as ARGB32 so they keep their transparency. loadPicture chooses between the two by
 * extension, and render flattens either kind onto a solid background. A null image gives the empty
 * picture.
 */
#include "platform/gui/Picture.h"

#include <QFileInfo>
#include <QPainter>

Picture Picture::fromBitmap(const QImage &image)
{
    Picture p;
    if (image.isNull())
        return p;
    p.m_type = kTypeBitmap;
    p.m_image = image.convertToFormat(QImage::Format_RGB32);
    // Keeps the device pixel ratio so width() and height() report logical pixels.
    p.m_image.setDevicePixelRatio(image.devicePixelRatio());
    p.m_bitmap = std::make_shared<Bitmap>(p.m_image);
    return p;
}

Picture Picture::fromIcon(const QImage &image)
{
    Picture p;
    if (image.isNull())
        return p;
    p.m_type = kTypeIcon;
    p.m_image = image.convertToFormat(QImage::Format_ARGB32);
    p.m_image.setDevicePixelRatio(image.devicePixelRatio());
    return p;
}

Picture Picture::loadPicture(const QString &path)
{
    const QImage image(path);
    // The extension is compared case-insensitively, so "A.ICO" loads as an icon; an unreadable
    // file yields a null image and so an empty picture.
    if (QFileInfo(path).suffix().compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0)
        return fromIcon(image);
    return fromBitmap(image);
}

BitmapHandle Picture::render(Paint::PackedRgb background) const
{
    if (m_type == kTypeBitmap)
        return std::make_shared<Bitmap>(m_image);
    if (m_type != kTypeIcon)
        return nullptr;
    QImage canvas(m_image.size(), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(m_image.devicePixelRatio());
    // The background is unpacked from 0x00BBGGRR: 0x0000FF fills red.
    canvas.fill(QColor(Paint::redOf(background), Paint::greenOf(background), Paint::blueOf(background)));
    // The temporary painter ends with the statement, after blending the icon's alpha over the
    // background.
    QPainter(&canvas).drawImage(0, 0, m_image);
    return std::make_shared<Bitmap>(canvas);
}
