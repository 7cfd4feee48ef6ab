/*
 * Paints backgrounds and pictures of owner-drawn buttons onto drawing surfaces: shaded bands,
 * tiled pictures, pictures placed by alignment with a transparent colour, and greyed copies.
 * renderedPicture turns a surface's picture into a bitmap on a chosen background and also replaces
 * that surface's picture with the render. composeTransparent lays such a bitmap over the
 * destination through a one-bit mask. TilePicture and PaintStatePicture both pass through these
 * two helpers, and each drawer calls Changed on the destination when done.
 */
#include "modButtonPainters.h"

#include "StdPicture.h"

#include "DrawingSurface.h"
#include "SystemColors.h"
#include "Twips.h"

#include <cmath>

namespace {
// Indexed by mask colour values 0..15 in PaintStatePicture; larger values go through
// SystemColors::TranslateColor instead.
constexpr Gdi::COLORREF kStandardPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                 0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The source's picture as a bitmap shown on the given background.
HBITMAP renderedPicture(DrawingSurface &source, qint64 background)
{
    // The source's back colour is set before rendering. The render then replaces the source's
    // picture, so later calls see the flattened bitmap. A failed render returns null and leaves
    // the picture unchanged.
    source.SetBackColor(background);
    const StdPicture picture = source.Picture();
    const HBITMAP rendered = picture.Render(SystemColors::TranslateColor(background));
    if (!rendered)
        return nullptr;
    source.SetPicture(StdPicture::FromBitmap(rendered->toImage()));
    return std::make_shared<GdiBitmap>(*rendered);  // the working copy
}

// The picture laid over what the destination shows at (x, y): pixels of the
// mask context's background colour let the destination through.
void composeTransparent(DeviceContext &dest, int x, int y, const HBITMAP &copy, Gdi::COLORREF transparent)
{
    // In a colour-to-monochrome blit, pixels matching the source's background colour become white
    // (1) and all others black. MERGEPAINT then leaves the destination copy where the mask is
    // white and turns opaque spots white. SRCPAINT whitens the transparent spots of the picture.
    // SRCAND combines both, giving destination pixels where transparent and picture pixels
    // elsewhere.
    const int w = copy->width(), h = copy->height();
    DeviceContext mask(DeviceContext::CreateBitmap(w, h, 1, 1, dest.scale()));
    {
        DeviceContext source(copy);
        source.SetMapMode(dest.GetMapMode());
        source.SetBkColor(transparent);
        mask.BitBlt(0, 0, w, h, &source, 0, 0, Gdi::SRCCOPY);
    }
    DeviceContext source(copy);
    source.SetMapMode(dest.GetMapMode());
    DeviceContext work(GdiBitmap::create(w, h, false, dest.scale()));
    work.BitBlt(0, 0, w, h, &dest, x, y, Gdi::SRCCOPY);
    work.BitBlt(0, 0, w, h, &mask, 0, 0, Gdi::MERGEPAINT);
    source.BitBlt(0, 0, w, h, &mask, 0, 0, Gdi::SRCPAINT);
    work.BitBlt(0, 0, w, h, &source, 0, 0, Gdi::SRCAND);
    dest.BitBlt(x, y, w, h, &work, 0, 0, Gdi::SRCCOPY);
}
}

// Each channel is clamped to 0..255, with red in the low byte. For example, (300, 10, -5) gives
// 255 + 2560 + 0 = 2815.
Gdi::COLORREF ComposeColour(int r, int g, int b)
{
    auto cap = [](int v) { return std::clamp(v, 0, 255); };
    return static_cast<Gdi::COLORREF>(cap(r) + 256 * cap(g) + 65536 * cap(b));
}

// Two to the power of bits per pixel: 8 bits gives 256, 24 bits gives 16777216.
double GetColourCount(const DrawingSurface &surface)
{
    return std::pow(2.0, surface.hDC().GetDeviceCaps(Gdi::BITSPIXEL));
}

bool DrawShadedBackground(DrawingSurface &surface, int style, bool held)
{
    // Displays of 256 colours or fewer get nothing drawn and a false result.
    if (GetColourCount(surface) <= 256)
        return false;
    const int savedMode = surface.ScaleMode();
    surface.SetScaleMode(DrawingSurface::ScalePixels);
    const int H = static_cast<int>(surface.ScaleHeight()), W = static_cast<int>(surface.ScaleWidth());
    DeviceContext &dc = surface.hDC();

    int channel[3] = {0, 0, 0};  // red, green, blue of style 2
    bool dominant[3] = {false, false, false};
    // Style 2 samples the pixel at (1, 1). A channel is dominant when twice its value exceeds the
    // sum of the other two. For (200, 100, 50) only red qualifies (400 > 150). Each channel starts
    // at its value minus half the height, floored at 0: with H = 40, red 200 starts at 180. A grey
    // such as (100, 100, 100) has no dominant channel, so all three shift.
    if (style == 2) {
        const Gdi::COLORREF c = surface.Point(1, 1);
        const int rgb[3] = {Gdi::GetRValue(c), Gdi::GetGValue(c), Gdi::GetBValue(c)};
        for (int i = 0; i < 3; ++i) {
            dominant[i] = 2 * rgb[i] > rgb[(i + 1) % 3] + rgb[(i + 2) % 3];
            channel[i] = std::max(0, Twips::roundHalfEven(rgb[i] - H / 2.0));
        }
        if (!dominant[0] && !dominant[1] && !dominant[2])
            dominant[0] = dominant[1] = dominant[2] = true;
    }
    auto shiftDominant = [&](int amount) {
        for (int i = 0; i < 3; ++i)
            if (dominant[i])
                channel[i] = std::clamp(channel[i] + amount, 0, 255);
    };

    // Level for styles 3..6: it starts at 0 when held and 20 otherwise, and rises 7 per band.
    // ComposeColour caps it at 255. Any style outside 2..6 fills black.
    int v = held ? 0 : 20;
    const bool wide = W > H;
    // A wide surface is painted in one-pixel rows from the bottom upward; otherwise in one-pixel
    // columns from the left. Each loop ends when the next band would reach the top edge or the
    // right edge.
    Gdi::Rect band = wide ? Gdi::Rect{0, H - 1, W, H} : Gdi::Rect{0, 0, 1, H};
    for (;;) {
        Gdi::COLORREF colour = 0;
        switch (style) {
        case 2:
            colour = ComposeColour(channel[0], channel[1], channel[2]);
            shiftDominant(2);
            break;
        case 3: colour = ComposeColour(v, v, v); break;
        case 4: colour = ComposeColour(v, 0, 0); break;
        case 5: colour = ComposeColour(0, 0, v); break;
        case 6: colour = ComposeColour(0, v, v); break;
        default: break;
        }
        dc.FillRect(band, Gdi::Brush{colour});
        v += 7;
        if (wide) {
            // Rows whose bottom is at or below H/2.3 from the top edge, i.e. the lower part, rise
            // 8 per row. There, dominant style-2 channels rise a net 1 instead of 2. With H = 23
            // this covers bottoms 23 down to 10.
            if (static_cast<float>(band.bottom) >= static_cast<float>(H) / 2.3f) {
                v += 1;
                if (style == 2)
                    shiftDominant(-1);
            }
            band.bottom = band.top;
            band.top -= 1;
            if (band.top <= 0)
                break;
        } else {
            // Past the middle column the level falls a net 7 per column, floored at 0, and
            // dominant style-2 channels fall a net 2.
            if (band.right >= W / 2.0) {
                v = std::max(v - 14, 0);
                if (style == 2)
                    shiftDominant(-4);
            }
            band.left = band.right;
            band.right += 1;
            if (band.right >= W)
                break;
        }
    }
    surface.SetScaleMode(savedMode);
    surface.Changed();
    return true;
}

void TilePicture(DrawingSurface &destination, DrawingSurface &source)
{
    if (source.Picture().isNull())
        return;
    // Icons are rendered on the destination's back colour, other pictures on the source's.
    const qint64 background = source.Picture().Type() == StdPicture::TypeIcon ? destination.BackColor() : source.BackColor();
    const HBITMAP copy = renderedPicture(source, background);
    if (!copy || copy->width() <= 0 || copy->height() <= 0)
        return;
    DeviceContext &dest = destination.hDC();
    const int w = copy->width(), h = copy->height();
    Gdi::Point origin{0, 0};
    // Converts device (0, 0) to logical units, so tiling starts at the visible top-left under any
    // mapping mode.
    dest.DPtoLP(&origin, 1);

    // One tile over the background of the first cell; white is transparent.
    DeviceContext tile(GdiBitmap::create(w, h, false, dest.scale()));
    {
        DeviceContext first(GdiBitmap::create(w, h, false, dest.scale()));
        first.BitBlt(0, 0, w, h, &dest, origin.x, origin.y, Gdi::SRCCOPY);
        DeviceContext firstDest(first.bitmap());
        composeTransparent(firstDest, 0, 0, copy, 0xFFFFFF);
        tile.BitBlt(0, 0, w, h, &firstDest, 0, 0, Gdi::SRCCOPY);
    }
    // The loops run columns + 1 and rows + 1 times. A 100-pixel width with 32-pixel tiles gives
    // 100/32 + 1 = 4, so five tiles reach 160 pixels and cover the edge.
    const int columns = destination.pixelWidth() / w + 1, rows = destination.pixelHeight() / h + 1;
    int x = origin.x;
    for (int i = 0; i <= columns; ++i) {
        int y = origin.y;
        for (int j = 0; j <= rows; ++j) {
            dest.BitBlt(x, y, w, h, &tile, 0, 0, Gdi::SRCCOPY);
            y += h;
        }
        x += w;
    }
    destination.Changed();
}

void PaintStatePicture(DrawingSurface &destination, DrawingSurface &source, qint64 maskColour, bool bordered, int alignment,
                       bool useMaskColour)
{
    if (source.Picture().isNull())
        return;
    const int margin = bordered ? 2 : 0;
    const double tppX = Twips::perPixelX(), tppY = Twips::perPixelY();
    // Widths and heights are compared in twips, and offsets come out in pixels. Alignment 0
    // centres, 1 uses the left margin, and 2 uses the right minus the margin. For example, 1500
    // and 480 twips at 15 per pixel centre to 34 px. When the picture is not smaller, the 2-pixel
    // border margin, or 0, is used; unknown alignments use 0.
    const double destWidth = destination.Width(), srcWidth = source.Width();
    const double destHeight = DrawingSurface::ScaleY(destination.ScaleHeight(), destination.ScaleMode(), DrawingSurface::ScaleTwips);
    const double srcHeight = DrawingSurface::ScaleY(source.ScaleHeight(), source.ScaleMode(), DrawingSurface::ScaleTwips);
    double x = 0;
    switch (alignment) {
    case 0: x = destWidth > srcWidth ? (destWidth - srcWidth) / 2 / tppX : margin; break;
    case 1: x = margin; break;
    case 2: x = destWidth > srcWidth ? (destWidth - srcWidth) / tppX - margin : margin; break;
    default: x = 0; break;
    }
    const double y = destHeight > srcHeight ? (destHeight - srcHeight) / 2 / tppY : margin;

    // Bitmaps are rendered on the mask colour, so the transparent colour and the background agree;
    // other pictures use the destination's back colour.
    const qint64 background = source.Picture().Type() == StdPicture::TypeBitmap ? maskColour : destination.BackColor();
    const HBITMAP copy = renderedPicture(source, background);
    if (!copy)
        return;
    Gdi::COLORREF transparent;
    // Mask values 0..15 index the standard palette, and others are translated. Without a mask
    // colour, the fixed system colour value below is the transparent one.
    if (useMaskColour)
        transparent = (maskColour >= 0 && maskColour <= 15) ? kStandardPalette[maskColour]
                                                           : SystemColors::TranslateColor(maskColour);
    else
        transparent = SystemColors::TranslateColor(0x8000000F);
    // Rounds half to even, then converts to logical units for the destination's mapping mode.
    Gdi::Point position{Twips::roundHalfEven(x), Twips::roundHalfEven(y)};
    destination.hDC().DPtoLP(&position, 1);
    composeTransparent(destination.hDC(), position.x, position.y, copy, transparent);
    destination.Changed();
}

StdPicture GreyedPicture(const StdPicture &picture, qint64 maskColour)
{
    const bool icon = picture.Type() == StdPicture::TypeIcon;
    QImage image = picture.IconImage().convertToFormat(icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.setDevicePixelRatio(picture.IconImage().devicePixelRatio());
    // The mask is packed with red in the low byte, as in ComposeColour, and unpacked into Qt's
    // order here.
    const QRgb mask = qRgb(maskColour & 0xFF, (maskColour >> 8) & 0xFF, (maskColour >> 16) & 0xFF);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // For bitmaps, pixels equal to the mask colour in RGB stay untouched to keep
            // transparency; icons rely on their alpha, which the greying keeps.
            if (!icon && (line[x] & 0xFFFFFF) == (mask & 0xFFFFFF))
                continue;
            // Maps grey into 128..255, so gray 100 becomes 178 and the result always looks washed
            // out.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return icon ? StdPicture::FromIcon(image) : StdPicture::FromBitmap(image);
}
