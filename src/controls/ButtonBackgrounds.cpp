/*
 * Paints button backgrounds and pictures onto a DrawingSurface. drawShadedBackground fills the
 * surface in one-pixel bands whose colour steps from band to band. tilePicture repeats a picture
 * over the surface, and paintStatePicture places one picture by alignment. Both picture painters
 * call renderedPicture first, which renders the source's picture on a background and leaves that
 * render as the source's picture, and then composeTransparent, which lets the pixels of one colour
 * show the destination beneath. greyedPicture works on an image alone.
 */
#include "controls/ButtonBackgrounds.h"

#include "controls/DrawingSurface.h"
#include "platform/gui/Picture.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <cmath>

namespace {
// Indexed by a mask colour of 0 to 15 in paintStatePicture; other mask colours go through
// SystemColors instead.
constexpr Paint::PackedRgb kStandardPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                 0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The source's picture as a bitmap shown on the given background.
BitmapHandle renderedPicture(DrawingSurface &source, qint64 background)
{
    // The source is changed too: its back colour here, and further down its picture becomes a
    // bitmap of the render, so a later call on it sees a bitmap rather than an icon. A failed
    // render returns null.
    source.setBackColor(background);
    const Picture picture = source.picture();
    const BitmapHandle rendered = picture.render(SystemColors::translateColor(background));
    if (!rendered)
        return nullptr;
    source.setPicture(Picture::fromBitmap(rendered->toImage()));
    return std::make_shared<Bitmap>(*rendered);  // the working copy
}

// The picture laid over what the destination shows at (x, y): pixels of the
// mask context's background colour let the destination through.
void composeTransparent(Canvas &dest, int x, int y, const BitmapHandle &copy, Paint::PackedRgb transparent)
{
    const int w = copy->width(), h = copy->height();
    Canvas mask(Canvas::createBitmap(w, h, 1, 1, dest.scale()));
    {
        Canvas source(copy);
        source.setMappingMode(dest.mappingMode());
        source.setBackgroundColor(transparent);
        mask.copyRect(0, 0, w, h, &source, 0, 0, Paint::kCopySource);
    }
    Canvas source(copy);
    source.setMappingMode(dest.mappingMode());
    Canvas work(Bitmap::create(w, h, false, dest.scale()));
    // Where the mask bit is set, OR with the inverted mask leaves work as the destination and the
    // source becomes all ones, so the AND keeps the destination. Where it is clear, work becomes
    // all ones and the source is unchanged, so the AND keeps the picture.
    work.copyRect(0, 0, w, h, &dest, x, y, Paint::kCopySource);
    work.copyRect(0, 0, w, h, &mask, 0, 0, Paint::kOrInvertedSource);
    source.copyRect(0, 0, w, h, &mask, 0, 0, Paint::kOrSource);
    work.copyRect(0, 0, w, h, &source, 0, 0, Paint::kAndSource);
    dest.copyRect(x, y, w, h, &work, 0, 0, Paint::kCopySource);
}
}

// Each channel is clamped to 0..255 before packing, red lowest: (300, -5, 128) gives 255 + 0 + 128
// × 65536 = 8388863.
Paint::PackedRgb composeColour(int r, int g, int b)
{
    auto cap = [](int v) { return std::clamp(v, 0, 255); };
    return static_cast<Paint::PackedRgb>(cap(r) + 256 * cap(g) + 65536 * cap(b));
}

double getColourCount(const DrawingSurface &surface)
{
    // An 8-bit display gives 256, which drawShadedBackground refuses; 24 bits gives 16777216.
    return std::pow(2.0, surface.canvas().deviceCapability(Paint::kBitsPerPixel));
}

bool drawShadedBackground(DrawingSurface &surface, int style, bool held)
{
    if (getColourCount(surface) <= 256)
        return false;
    const int savedMode = surface.scaleMode();
    // Bands and the sampled point are counted in pixels; the caller's scale mode is put back at
    // the end.
    surface.setScaleMode(DrawingSurface::kScalePixels);
    const int height = static_cast<int>(surface.scaleHeight()), width = static_cast<int>(surface.scaleWidth());
    Canvas &canvas = surface.canvas();

    int channel[3] = {0, 0, 0};  // red, green, blue of style 2
    bool dominant[3] = {false, false, false};
    if (style == 2) {
        // A channel is dominant when it exceeds the mean of the other two, and only dominant
        // channels shift later. Example: (200, 100, 50) on a surface 40 pixels high makes red
        // alone dominant and starts the channels at 180, 80, 30.
        const Paint::PackedRgb c = surface.point(1, 1);
        const int rgb[3] = {Paint::redOf(c), Paint::greenOf(c), Paint::blueOf(c)};
        for (int i = 0; i < 3; ++i) {
            dominant[i] = 2 * rgb[i] > rgb[(i + 1) % 3] + rgb[(i + 2) % 3];
            channel[i] = std::max(0, Twips::roundHalfEven(rgb[i] - height / 2.0));
        }
        // A grey has no dominant channel, so all three shift together.
        if (!dominant[0] && !dominant[1] && !dominant[2])
            dominant[0] = dominant[1] = dominant[2] = true;
    }
    auto shiftDominant = [&](int amount) {
        for (int i = 0; i < 3; ++i)
            if (dominant[i])
                channel[i] = std::clamp(channel[i] + amount, 0, 255);
    };

    // A held button starts 20 darker in styles 3 to 6. v is not capped here; composeColour clamps
    // it.
    int v = held ? 0 : 20;
    const bool wide = width > height;
    // Wider than tall: one-pixel rows from the bottom upwards. Otherwise: one-pixel columns from
    // the left.
    Paint::Rect band = wide ? Paint::Rect{0, height - 1, width, height} : Paint::Rect{0, 0, 1, height};
    for (;;) {
        Paint::PackedRgb colour = 0;
        switch (style) {
        case 2:
            colour = composeColour(channel[0], channel[1], channel[2]);
            shiftDominant(2);
            break;
        case 3: colour = composeColour(v, v, v); break;
        case 4: colour = composeColour(v, 0, 0); break;
        case 5: colour = composeColour(0, 0, v); break;
        case 6: colour = composeColour(0, v, v); break;
        // A style outside 2 to 6 leaves colour 0, and the bands are still filled with it.
        default: break;
        }
        canvas.fillRect(band, Paint::Brush{colour});
        v += 7;
        if (wide) {
            // Rows whose bottom is at or below height / 2.3 raise v by 8 and the dominant channels
            // by a net 1. Rows above raise them by 7 and 2. Example: height 20 gives 8.7, so the
            // rows ending at 20 down to 9 take the larger step in v.
            if (static_cast<float>(band.bottom) >= static_cast<float>(height) / 2.3f) {
                v += 1;
                if (style == 2)
                    shiftDominant(-1);
            }
            band.bottom = band.top;
            band.top -= 1;
            if (band.top <= 0)
                break;
        } else {
            // From the middle column on, v falls by a net 7 per column, never below 0, and style
            // 2's dominant channels fall by a net 2.
            if (band.right >= width / 2.0) {
                v = std::max(v - 14, 0);
                if (style == 2)
                    shiftDominant(-4);
            }
            band.left = band.right;
            band.right += 1;
            if (band.right >= width)
                break;
        }
    }
    surface.setScaleMode(savedMode);
    surface.changed();
    return true;
}

void tilePicture(DrawingSurface &destination, DrawingSurface &source)
{
    if (source.picture().isNull())
        return;
    // Icons are rendered on the destination's back colour, other pictures on the source's.
    const qint64 background = source.picture().type() == Picture::kTypeIcon ? destination.backColor() : source.backColor();
    const BitmapHandle copy = renderedPicture(source, background);
    if (!copy || copy->width() <= 0 || copy->height() <= 0)
        return;
    Canvas &dest = destination.canvas();
    const int w = copy->width(), h = copy->height();
    Paint::Point origin{0, 0};
    dest.deviceToLogical(&origin, 1);

    // One tile over the background of the first cell; white is transparent.
    Canvas tile(Bitmap::create(w, h, false, dest.scale()));
    {
        // Built once: the picture over what lies under the first cell. Every tile is this one, so
        // the transparent pixels of every cell show the first cell's background, not their own.
        Canvas first(Bitmap::create(w, h, false, dest.scale()));
        first.copyRect(0, 0, w, h, &dest, origin.x, origin.y, Paint::kCopySource);
        Canvas firstDest(first.bitmap());
        composeTransparent(firstDest, 0, 0, copy, 0xFFFFFF);
        tile.copyRect(0, 0, w, h, &firstDest, 0, 0, Paint::kCopySource);
    }
    // One more column and row than fit, and the loops run to <= those counts: 100 pixels with
    // 32-pixel tiles gives 4, so 5 columns cover 160 pixels.
    const int columns = destination.pixelWidth() / w + 1, rows = destination.pixelHeight() / h + 1;
    int x = origin.x;
    for (int i = 0; i <= columns; ++i) {
        int y = origin.y;
        for (int j = 0; j <= rows; ++j) {
            dest.copyRect(x, y, w, h, &tile, 0, 0, Paint::kCopySource);
            y += h;
        }
        x += w;
    }
    destination.changed();
}

void paintStatePicture(DrawingSurface &destination, DrawingSurface &source, qint64 maskColour, bool bordered, int alignment,
                       bool useMaskColour)
{
    if (source.picture().isNull())
        return;
    const int margin = bordered ? 2 : 0;
    const double tppX = Twips::perPixelX(), tppY = Twips::perPixelY();
    const double destWidth = destination.width(), srcWidth = source.width();
    const double destHeight = DrawingSurface::scaleY(destination.scaleHeight(), destination.scaleMode(), DrawingSurface::kScaleTwips);
    const double srcHeight = DrawingSurface::scaleY(source.scaleHeight(), source.scaleMode(), DrawingSurface::kScaleTwips);
    double x = 0;
    switch (alignment) {
    // Widths and heights are in twips, offsets in pixels. Centred at 15 twips per pixel, 1500
    // against 480 gives 1020 / 2 / 15 = 34. Right-aligned gives 1020 / 15 - 2 = 66.
    case 0: x = destWidth > srcWidth ? (destWidth - srcWidth) / 2 / tppX : margin; break;
    case 1: x = margin; break;
    case 2: x = destWidth > srcWidth ? (destWidth - srcWidth) / tppX - margin : margin; break;
    default: x = 0; break;
    }
    const double y = destHeight > srcHeight ? (destHeight - srcHeight) / 2 / tppY : margin;

    // A bitmap is rendered on the mask colour, so that its transparent pixels keep that colour.
    const qint64 background = source.picture().type() == Picture::kTypeBitmap ? maskColour : destination.backColor();
    const BitmapHandle copy = renderedPicture(source, background);
    if (!copy)
        return;
    Paint::PackedRgb transparent;
    if (useMaskColour)
        transparent = (maskColour >= 0 && maskColour <= 15) ? kStandardPalette[maskColour]
                                                           : SystemColors::translateColor(maskColour);
    else
        transparent = SystemColors::translateColor(SystemColors::kButtonFace);
    Paint::Point position{Twips::roundHalfEven(x), Twips::roundHalfEven(y)};
    destination.canvas().deviceToLogical(&position, 1);
    composeTransparent(destination.canvas(), position.x, position.y, copy, transparent);
    destination.changed();
}

Picture greyedPicture(const Picture &picture, qint64 maskColour)
{
    const bool icon = picture.type() == Picture::kTypeIcon;
    QImage image = picture.iconImage().convertToFormat(icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.setDevicePixelRatio(picture.iconImage().devicePixelRatio());
    const QRgb mask = qRgb(maskColour & 0xFF, (maskColour >> 8) & 0xFF, (maskColour >> 16) & 0xFF);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only bitmaps keep their mask-coloured pixels; every pixel of an icon is greyed.
            if (!icon && (line[x] & 0xFFFFFF) == (mask & 0xFFFFFF))
                continue;
            // Maps grey 0..255 onto 128..255, so black becomes 128 and white 255; alpha is kept.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return icon ? Picture::fromIcon(image) : Picture::fromBitmap(image);
}
