#pragma once

#include "platform/gui/PaintTypes.h"

#include <QCache>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Widths of text in pixels, measured once per font and text: captions are
// measured several times while they are laid out, and a wall measures the
// same fonts over and over. The font's own equality is the key, as for a
// control's caption layout.
class TextWidths
{
public:
    // metrics are those of font.
    int advance(const QFontMetrics &metrics, const QFont &font, const QString &text);

private:
    struct Key
    {
        QFont font;
        QString text;
        bool operator==(const Key &other) const { return text == other.text && font == other.font; }
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.font, key.text); }

    // Titles change while the program runs: the widths are let go past this many.
    static constexpr qsizetype kMostKept = 4096;
    QHash<Key, int> m_widths;
};

// Everything a panel's backdrop shows: its background, gradient, border and
// caption area, without the caption. Colours are kept as set and as they
// show, so that a theme change makes another key.
struct PanelBackdrop
{
    QSize size;  // pixels
    int scale = 1;
    Paint::PackedRgb back = 0;
    bool gradient = false;
    qint64 gradientColour1 = 0, gradientColour2 = 0;
    Paint::PackedRgb gradientShown1 = 0, gradientShown2 = 0;
    double gradientAngle = 0, gradientRepetitions = 0;
    int gradientBlend = 0, gradientType = 0;
    int border = 0;  // the appearance drawn, 0 none
    bool enabled = true;
    int bevelWidth = 0, bevelIntensity = 0;
    QRect area;  // pixels; empty when there is none
    qint64 areaColour = 0;
    Paint::PackedRgb areaShown = 0, windowShown = 0;

    bool operator==(const PanelBackdrop &other) const = default;
};
size_t qHash(const PanelBackdrop &key, size_t seed = 0);

// What the panels of one wall draw alike, drawn or measured once and shared
// by them: backdrops by everything they show, and caption widths. The wall
// owns it and hands it to each of its panels; a panel without one draws and
// measures everything itself.
class DrawingCache
{
public:
    DrawingCache();

    // The backdrop drawn for key, or a null image.
    QImage backdrop(const PanelBackdrop &key) const;
    void keepBackdrop(const PanelBackdrop &key, const QImage &image);
    TextWidths &widths() { return m_widths; }

private:
    // A few colours fill a wall; a user who gives every note its own gets
    // the least recently drawn let go past this many bytes.
    static constexpr qsizetype kMostBackdropBytes = 2 * 1024 * 1024;
    QCache<PanelBackdrop, QImage> m_backdrops;
    TextWidths m_widths;
};
