#pragma once

#include "GdiBitmap.h"

#include <QImage>
#include <QString>

// A picture object: a bitmap (type 1) or an icon (type 3), or nothing (0).
class StdPicture
{
public:
    static constexpr int TypeNone = 0;
    static constexpr int TypeBitmap = 1;
    static constexpr int TypeIcon = 3;

    StdPicture() = default;
    static StdPicture fromBitmap(const QImage &image);
    static StdPicture fromIcon(const QImage &image);
    // ".ico" files load as icons, other image files as bitmaps; an unreadable file gives nothing.
    static StdPicture loadPicture(const QString &path);

    int type() const { return m_type; }
    bool isNull() const { return m_type == TypeNone; }
    // In pixels; an image with a device pixel ratio keeps its finer pixels.
    int width() const { return qRound(m_image.width() / m_image.devicePixelRatio()); }
    int height() const { return qRound(m_image.height() / m_image.devicePixelRatio()); }
    // The bitmap of a bitmap picture; null for icons.
    HBITMAP handle() const { return m_bitmap; }
    // The icon's image with its transparency.
    const QImage &iconImage() const { return m_image; }
    // What the picture shows on the background colour, as a bitmap.
    HBITMAP render(Gdi::COLORREF background) const;

private:
    int m_type = TypeNone;
    QImage m_image;
    HBITMAP m_bitmap;
};
