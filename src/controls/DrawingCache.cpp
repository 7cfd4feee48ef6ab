/*
 * Keeps two caches for the panels of a wall: caption widths in a plain hash that is emptied once
 * it grows too large, and drawn backdrops in a QCache whose limit is a byte count. Backdrops are
 * stored by their full PanelBackdrop key, so any shown difference, theme colours included, gets
 * its own image.
 */
#include "controls/DrawingCache.h"

int TextWidths::advance(const QFontMetrics &metrics, const QFont &font, const QString &text)
{
    // A hit returns at once; on a miss the hash is emptied whole, not trimmed, once it holds
    // kMostKept entries. For example, the 4097th new width empties all 4096 entries and leaves
    // only itself.
    Key key{font, text};
    if (const auto found = m_widths.constFind(key); found != m_widths.cend())
        return *found;
    if (m_widths.size() >= kMostKept)
        m_widths.clear();
    const int width = metrics.horizontalAdvance(text);
    m_widths.insert(std::move(key), width);
    return width;
}

size_t qHash(const PanelBackdrop &key, size_t seed)
{
    // Hashes exactly the fields the defaulted operator== compares, with area split into x, y,
    // width and height, so equal keys always hash alike.
    return qHashMulti(seed, key.size.width(), key.size.height(), key.scale, key.back, key.gradient,
                      key.gradientColour1, key.gradientColour2, key.gradientShown1, key.gradientShown2,
                      key.gradientAngle, key.gradientRepetitions, key.gradientBlend, key.gradientType, key.border,
                      key.enabled, key.bevelWidth, key.bevelIntensity, key.area.x(), key.area.y(), key.area.width(),
                      key.area.height(), key.areaColour, key.areaShown, key.windowShown);
}

// The QCache's cost limit is in bytes, because keepBackdrop charges each image its sizeInBytes.
DrawingCache::DrawingCache() : m_backdrops(kMostBackdropBytes)
{
}

QImage DrawingCache::backdrop(const PanelBackdrop &key) const
{
    // The QCache still owns the image; the copy returned is a QImage, which is implicitly shared.
    const QImage *image = m_backdrops.object(key);
    return image ? *image : QImage();
}

void DrawingCache::keepBackdrop(const PanelBackdrop &key, const QImage &image)
{
    // QCache takes ownership of the new image. An image costing more than the whole limit is
    // deleted at once, so the next backdrop call for that key returns null and the caller draws it
    // again. An image of 200×100 pixels at 4 bytes a pixel costs 80,000 bytes, so about 26 of them
    // fit.
    m_backdrops.insert(key, new QImage(image), image.sizeInBytes());
}
