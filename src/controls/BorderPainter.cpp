/*
 * Paints classic and graphic borders around rectangles and draws pictures either with one colour
 * made transparent or stretched. Colours pass through SystemColors::translateColor into packed
 * RGB, and adjustColor shifts all three channels by one amount. Classic borders draw lines whose
 * pixel coordinates are converted into the surface's scale mode. Graphic borders lighten or darken
 * pixels already on the canvas and then call changed(). Transparent drawing combines a background
 * copy, a source copy and a one-bit mask through raster operations.
 */
#include "controls/BorderPainter.h"

#include "controls/PictureBox.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <QFrame>

#include <cmath>

namespace {

// Keeps a shifted channel in 0–255. For example, 230 + 48 gives 255, and 40 − 80 gives 0.
int clampChannel(int v)
{
    return std::clamp(v, 0, 255);
}

}

// Splits the packed value as blue·65536 + green·256 + red. For example, 0x102030 gives blue 16,
// green 32 and red 48, and an amount of 48 turns these into 64, 80 and 96.
Paint::PackedRgb BorderPainter::adjustColor(qint64 colour, int amount) const
{
    const Paint::PackedRgb c = SystemColors::translateColor(colour);
    const int blue = static_cast<int>(c / 65536);
    const int rest = static_cast<int>(c % 65536);
    const int green = rest / 256, red = rest % 256;
    return Paint::rgb(clampChannel(red + amount), clampChannel(green + amount), clampChannel(blue + amount));
}

// The button-face colour is mapped to one of two system colour values chosen by the factor's sign.
// Any other colour is lightened by 48 per step, where a factor below 1 counts as 1 and a factor of
// 3 gives 144.
qint64 BorderPainter::lightenColor(qint64 colour, int factor) const
{
    if (colour == SystemColors::kButtonFace)
        return factor > 0 ? SystemColors::kButtonHighlight : 0x80000016;
    return adjustColor(colour, std::max(factor, 1) * 48);
}

// Darkens the same way at 80 per step, so a factor of 2 gives −160. The button-face colour again
// maps to a system colour.
qint64 BorderPainter::darkenColor(qint64 colour, int factor) const
{
    if (colour == SystemColors::kButtonFace)
        return factor > 0 ? SystemColors::kDarkShadow : SystemColors::kButtonShadow;
    return adjustColor(colour, std::max(factor, 1) * -80);
}

// Bevels are bevelWidth thick and double borders are 2. None, Etched and the single styles count
// as 1.
int BorderPainter::getBorderThickness(int appearance, int bevelWidth) const
{
    if (appearance == SunkenBevel || appearance == RaisedBevel)
        return bevelWidth;
    if (appearance == SunkenDouble || appearance == RaisedDouble)
        return 2;
    return 1;
}

// Value 1 selects the text colour, and any other value selects the background colour.
Paint::PackedRgb BorderPainter::canvasColor(const Canvas &canvas, int value) const
{
    return value == 1 ? canvas.textColor() : canvas.backgroundColor();
}

Paint::PackedRgb BorderPainter::getColorValue(QWidget *window, int value) const
{
    if (auto *box = qobject_cast<PictureBox *>(window))
        return canvasColor(box->canvas(), value);
    // A fresh context of any other window has the default colours.
    return canvasColor(Canvas(), value);
}

void BorderPainter::fillRectWithColor(Canvas &canvas, const Paint::Rect &rect, qint64 colour) const
{
    canvas.fillRect(rect, Paint::Brush{SystemColors::translateColor(colour)});
}

// An empty or inverted rectangle draws nothing and leaves the four colours untouched. The
// background is filled before the None check, so None still fills. When the four colour references
// sum to zero, as four zeros do, they are derived from the surface's back colour and written back
// to the caller.
void BorderPainter::drawRectangleClassicBorder(DrawingSurface &dest, int appearance, int left, int top, int right,
                                                  int bottom, bool enabled, bool fillBackground, qint64 &light,
                                                  qint64 &lightest, qint64 &dark, qint64 &darkest) const
{
    if (bottom <= top || right <= left)
        return;
    Paint::PackedRgb fill = SystemColors::translateColor(SystemColors::kWindowBackground);
    if (!enabled)
        fill = adjustColor(fill, -80);
    if (fillBackground)
        fillRectWithColor(dest.canvas(), {left, top, right, bottom}, fill);
    if (light + lightest + dark + darkest == 0) {
        const qint64 b = dest.backColor();
        light = adjustColor(b, 48);
        lightest = adjustColor(b, 96);
        dark = adjustColor(b, -80);
        darkest = adjustColor(b, -160);
    }
    if (appearance == None)
        return;
    const bool sunken = appearance == SunkenDouble || appearance == SunkenSingle || appearance == SunkenBevel;
    // The top and left lines in b follow the flagged call in a, so those edges end up in b. A
    // sunken border thus gets its darkest colour at the top left and its lightest elsewhere, and a
    // raised border the opposite.
    const qint64 a = sunken ? lightest : darkest, b = sunken ? darkest : lightest;
    const qint64 c = sunken ? light : dark, d = sunken ? dark : light;

    const int mode = dest.scaleMode();
    // One pixel and the four edges are converted from pixels into the surface's scale mode,
    // rounding half to even. Right and bottom are exclusive, so lines stop one px or py short of
    // them.
    const double px = Twips::roundHalfEven(DrawingSurface::scaleX(1, DrawingSurface::kScalePixels, mode));
    const double py = Twips::roundHalfEven(DrawingSurface::scaleY(1, DrawingSurface::kScalePixels, mode));
    const double leftEdge = Twips::roundHalfEven(DrawingSurface::scaleX(left, DrawingSurface::kScalePixels, mode));
    const double topEdge = Twips::roundHalfEven(DrawingSurface::scaleY(top, DrawingSurface::kScalePixels, mode));
    const double rightEdge = Twips::roundHalfEven(DrawingSurface::scaleX(right, DrawingSurface::kScalePixels, mode));
    const double bottomEdge = Twips::roundHalfEven(DrawingSurface::scaleY(bottom, DrawingSurface::kScalePixels, mode));

    // Etched draws a twice, the second time one pixel inward, and then b, so the two colours sit
    // side by side.
    if (appearance == Etched) {
        dest.line(leftEdge, topEdge, rightEdge - px, bottomEdge - py, a, true);
        dest.line(leftEdge + px, topEdge + py, rightEdge - px, bottomEdge - py, a, true);
        dest.line(leftEdge, topEdge, rightEdge - 2 * px, bottomEdge - 2 * py, b, true);
    } else {
        dest.line(leftEdge, topEdge, rightEdge - px, bottomEdge - py, a, true);
        dest.line(leftEdge, topEdge, rightEdge - px, topEdge, b);
        dest.line(leftEdge, topEdge, leftEdge, bottomEdge - py, b);
    }
    // Double and bevel styles add a second ring one pixel inside in the softer colours c and d.
    if (appearance == SunkenDouble || appearance == RaisedDouble || appearance == SunkenBevel || appearance == RaisedBevel) {
        dest.line(leftEdge + px, topEdge + py, rightEdge - 2 * px, bottomEdge - 2 * py, c, true);
        dest.line(leftEdge + px, topEdge + py, rightEdge - 2 * px, topEdge + py, d);
        dest.line(leftEdge + px, topEdge + py, leftEdge + px, bottomEdge - 2 * py, d);
    }
}

// Works in canvas pixels relative to left and top. A zero fillColour is replaced by the window
// background, darkened when the border is disabled, and written back to the caller. This happens
// only when filling is asked for.
void BorderPainter::drawRectangleGraphicBorder(DrawingSurface &dest, int appearance, int left, int top, int right,
                                                  int bottom, bool enabled, bool fillBackground, int bevelWidth,
                                                  int bevelIntensity, qint64 &fillColour) const
{
    if (bottom <= top || right <= left)
        return;
    Canvas &canvas = dest.canvas();
    if (fillBackground && fillColour == 0) {
        Paint::PackedRgb c = SystemColors::translateColor(SystemColors::kWindowBackground);
        if (!enabled)
            c = adjustColor(c, -80);
        fillColour = c;
    }
    const int width = right - left, height = bottom - top;
    // Each side is one run of pixels lightened or darkened by one amount; runs
    // go in the order the sides overlap at the corners.
    auto row = [&](int x0, int x1, int y, int amount) {
        if (x1 >= x0)
            canvas.transformPixels({left + x0, top + y, left + x1 + 1, top + y + 1},
                               [this, amount](Paint::PackedRgb p) { return adjustColor(p, amount); });
    };
    auto column = [&](int x, int y0, int y1, int amount) {
        if (y1 >= y0)
            canvas.transformPixels({left + x, top + y0, left + x + 1, top + y1 + 1},
                               [this, amount](Paint::PackedRgb p) { return adjustColor(p, amount); });
    };
    if (appearance == None) {
        if (fillBackground)
            fillRectWithColor(canvas, {left, top, right, bottom}, fillColour);
        dest.changed();
        return;
    }
    const bool darkTopLeft = appearance == SunkenDouble || appearance == SunkenSingle || appearance == Etched
                             || appearance == SunkenBevel;
    // Sunken and etched styles darken the top left by 80 and lighten the bottom right by 48.
    // Raised styles swap the two amounts. The outer ring of the single, double and etched styles
    // uses twice these amounts.
    const int tl = darkTopLeft ? -80 : 48, br = darkTopLeft ? 48 : -80;

    // Ring 1 is the outer ring, drawn in the top-left amount; ring 2 swaps the amounts. The top
    // and left sides therefore shift by −160 and then +96, for example.
    if (appearance == Etched) {
        for (int i = 1; i <= 2; ++i) {
            const int first = i == 1 ? tl : br, second = i == 1 ? br : tl;
            row(i - 1, width - i - 1, i - 1, 2 * first);
            row(width - i, width - i, i - 1, 2 * second);
            row(i - 1, width - i, height - i, 2 * second);
            column(i - 1, i, height - i - 1, 2 * first);
            column(width - i, i, height - i - 1, 2 * second);
        }
    } else if (appearance == SunkenBevel || appearance == RaisedBevel) {
        // Ring k gets (bevelWidth − k)·bevelIntensity, so the outer ring changes most. With width
        // 3 and intensity 10, rings 0 to 3 shift by 30, 20, 10 and 0. The columns skip each ring's
        // top and bottom rows, so no pixel of a ring is adjusted twice.
        const int sign = appearance == SunkenBevel ? -1 : 1;
        for (int k = bevelWidth; k >= 0; --k) {
            const int a = (bevelWidth - k) * bevelIntensity;
            row(k, width - k - 1, k, a * sign);
            row(k, width - k - 1, height - k - 1, -a * sign);
            column(k, k + 1, height - k - 2, a * sign);
            column(width - k - 1, k + 1, height - k - 2, -a * sign);
        }
    } else {
        // Rows span the full width and columns only the pixels between them, so each edge pixel
        // changes once.
        row(0, width - 1, 0, 2 * tl);
        row(0, width - 1, height - 1, 2 * br);
        column(0, 1, height - 2, 2 * tl);
        column(width - 1, 1, height - 2, 2 * br);
        if (appearance == SunkenDouble || appearance == RaisedDouble) {
            row(1, width - 2, 1, tl);
            row(1, width - 2, height - 2, br);
            column(1, 2, height - 3, tl);
            column(width - 2, 2, height - 3, br);
        }
    }
    // The fill stops inside the border's thickness so it does not cover the adjusted pixels.
    if (fillBackground) {
        const int t = getBorderThickness(appearance, bevelWidth);
        fillRectWithColor(canvas, {left + t, top + t, right - t, bottom - t}, fillColour);
    }
    dest.changed();
}

void BorderPainter::drawTransparentCanvas(Canvas &dest, int xDest, int yDest, int width, int height,
                                          const Canvas &source, int xSrc, int ySrc, qint64 maskColour) const
{
    const Paint::PackedRgb mask = SystemColors::translateColor(maskColour);
    // Colour work contexts are made from the destination, which holds a colour bitmap.
    Canvas background(Bitmap::create(width, height, false, dest.scale()));
    background.copyRect(0, 0, width, height, &dest, xDest, yDest, Paint::kCopySource);
    Canvas sourceCopy(Bitmap::create(width, height, false, dest.scale()));
    // The source's colours are copied before its pixels.
    sourceCopy.setBackgroundColor(source.backgroundColor());
    sourceCopy.setTextColor(source.textColor());
    sourceCopy.copyRect(0, 0, width, height, &source, xSrc, ySrc, Paint::kCopySource);

    // The mask comes from the source copy with the mask colour as its background colour.
    Canvas maskCanvas(Canvas::createBitmap(width, height, 1, 1, dest.scale()));
    sourceCopy.setBackgroundColor(mask);
    sourceCopy.setTextColor(0xFFFFFF);
    maskCanvas.copyRect(0, 0, width, height, &sourceCopy, 0, 0, Paint::kCopySource);

    // Black text and a white background make the one-bit mask copy as black and white. By the
    // operation names, AND NOT keeps source pixels where the mask is clear, AND keeps background
    // pixels where the mask is set, and OR merges the two.
    sourceCopy.setTextColor(0);
    sourceCopy.setBackgroundColor(0xFFFFFF);
    sourceCopy.copyRect(0, 0, width, height, &maskCanvas, 0, 0, Paint::kAndNotSource);
    background.copyRect(0, 0, width, height, &maskCanvas, 0, 0, Paint::kAndSource);
    background.copyRect(0, 0, width, height, &sourceCopy, 0, 0, Paint::kOrSource);
    dest.copyRect(xDest, yDest, width, height, &background, 0, 0, Paint::kCopySource);
}

// Bitmaps are drawn directly. An icon is first drawn onto a block filled with the mask colour, so
// its uncovered pixels become transparent. The function returns 0 when it draws and
// kInvalidPicture for any other picture type, in which case nothing is drawn.
int BorderPainter::drawTransparentPicture(Canvas &dest, int xDest, int yDest, int width, int height,
                                             const Picture &picture, int xSrc, int ySrc, qint64 maskColour) const
{
    if (picture.type() == Picture::kTypeBitmap) {
        Canvas source(picture.handle());
        drawTransparentCanvas(dest, xDest, yDest, width, height, source, xSrc, ySrc, maskColour);
        return 0;
    }
    if (picture.type() == Picture::kTypeIcon) {
        const Paint::PackedRgb mask = SystemColors::translateColor(maskColour);
        Canvas canvas(Bitmap::create(width, height, false, dest.scale()));
        canvas.fillRect({0, 0, width, height}, Paint::Brush{mask});
        canvas.drawImage(0, 0, picture.iconImage());
        drawTransparentCanvas(dest, xDest, yDest, width, height, canvas, 0, 0, mask);
        return 0;
    }
    return kInvalidPicture;
}

// Copies without transparency. For icons, the mask colour only fills the block behind the icon,
// and the stretch copies that fill as it is.
int BorderPainter::drawStretchedPicture(Canvas &dest, int xDest, int yDest, int width, int height,
                                           const Picture &picture, int xSrc, int ySrc, int srcWidth, int srcHeight,
                                           qint64 maskColour) const
{
    if (picture.type() == Picture::kTypeBitmap) {
        Canvas source(picture.handle());
        dest.stretchRect(xDest, yDest, width, height, &source, xSrc, ySrc, srcWidth, srcHeight, Paint::kCopySource);
        return 0;
    }
    if (picture.type() == Picture::kTypeIcon) {
        Canvas canvas(Bitmap::create(width, height, false, dest.scale()));
        canvas.fillRect({0, 0, width, height}, Paint::Brush{SystemColors::translateColor(maskColour)});
        canvas.drawImage(0, 0, picture.iconImage());
        dest.stretchRect(xDest, yDest, width, height, &canvas, xSrc, ySrc, srcWidth, srcHeight, Paint::kCopySource);
        return 0;
    }
    return kInvalidPicture;
}
