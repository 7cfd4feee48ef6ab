#pragma once

#include "platform/gui/Bitmap.h"

#include <QImage>
#include <QString>

// A picture object: a bitmap (type 1) or an icon (type 3), or nothing (0).
class Picture
{
public:
    static constexpr int kTypeNone = 0;
    static constexpr int kTypeBitmap = 1;
    static constexpr int kTypeIcon = 3;

    Picture() = default;
    static Picture fromBitmap(const QImage &image);
    static Picture fromIcon(const QImage &image);
    // ".ico" files load as icons, other image files as bitmaps; an unreadable file gives nothing.
    static Picture loadPicture(const QString &path);

    int type() const { return m_type; }
    bool isNull() const { return m_type == kTypeNone; }
    // In pixels; an image with a device pixel ratio keeps its finer pixels.
    int width() const { return qRound(m_image.width() / m_image.devicePixelRatio()); }
    int height() const { return qRound(m_image.height() / m_image.devicePixelRatio()); }
    // The bitmap of a bitmap picture; null for icons.
    BitmapHandle handle() const { return m_bitmap; }
    // The icon's image with its transparency.
    const QImage &iconImage() const { return m_image; }
    // What the picture shows on the background colour, as a bitmap.
    BitmapHandle render(Paint::PackedRgb background) const;

private:
    int m_type = kTypeNone;
    QImage m_image;
    BitmapHandle m_bitmap;
};
