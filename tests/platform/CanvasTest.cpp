/*
 * Checks the Paint drawing layer with GoogleTest: pixels, lines and rectangles on a Canvas,
 * conversions between colour and monochrome bitmaps, raster operations and stretching, 3-D edges,
 * rotated text, path ellipsis, regions, pictures loaded from files, system colours, and bitmaps
 * drawn at scale 2. Canvases sit on bitmaps from Bitmap::create or Canvas::createBitmap and are
 * filled first, so every pixel starts with a known colour before it is read back through pixel or
 * bit. Tests whose values come from system colours call useFixedPalette first. The last test draws
 * the same picture at scale 1 and 2, showing that pixel drawing covers whole device blocks while
 * text uses the finer grid.
 */
#include "platform/gui/Canvas.h"
#include "platform/gui/Picture.h"
#include "platform/gui/Region.h"
#include "platform/gui/SystemColors.h"
#include "tests/support/FixedPalette.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace Paint;

// Makes a w × h canvas filled with one colour, so later checks start from known pixels.
Canvas colourCanvas(int w, int h, PackedRgb fill)
{
    Canvas canvas(Bitmap::create(w, h));
    canvas.fillRect({0, 0, w, h}, Brush{fill});
    return canvas;
}

TEST(Canvas, PixelsLinesAndRectanglesFollowTheOldRules)
{
    Canvas canvas = colourCanvas(10, 10, rgb(255, 255, 255));
    // Coordinates on a 10-wide canvas run 0 to 9: reading x = 10 gives kInvalidRgb, and writing at
    // x = -1 reports failure.
    EXPECT_EQ(canvas.pixel(10, 0), kInvalidRgb);
    EXPECT_FALSE(canvas.setPixel(-1, 0, 0));
    canvas.use(Pen{kSolidPen, 1, rgb(255, 0, 0)});
    canvas.moveTo(1, 1);
    canvas.lineTo(5, 1);  // the end point is left out
    EXPECT_EQ(canvas.pixel(1, 1), rgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(4, 1), rgb(255, 0, 0));
    // Pixels 1 to 4 turn red, while 5, the end point, stays white.
    EXPECT_EQ(canvas.pixel(5, 1), rgb(255, 255, 255));

    canvas.use(Brush{rgb(0, 0, 255)});
    canvas.use(Pen{kSolidPen, 1, rgb(0, 255, 0)});
    canvas.drawRectangle(2, 3, 7, 9);  // outline on 2..6 x 3..8, inside filled
    EXPECT_EQ(canvas.pixel(2, 3), rgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(6, 8), rgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(4, 5), rgb(0, 0, 255));
    // x = 7 and y = 9 are the rectangle's right and bottom, which are excluded, so both stay
    // white.
    EXPECT_EQ(canvas.pixel(7, 5), rgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(4, 9), rgb(255, 255, 255));

    // Inverting twice leaves the focus rectangle's pixels as they were.
    const QImage before = canvas.bitmap()->toImage();
    canvas.drawFocusRect({0, 0, 10, 10});
    // The first call must change something, or the equality after the second would prove nothing.
    EXPECT_NE(canvas.bitmap()->toImage(), before);
    canvas.drawFocusRect({0, 0, 10, 10});
    EXPECT_EQ(canvas.bitmap()->toImage(), before);
}

TEST(Canvas, MonochromeConversionsUseBackgroundAndTextColours)
{
    Canvas colour = colourCanvas(4, 1, rgb(10, 20, 30));
    colour.setPixel(1, 0, rgb(255, 0, 255));
    colour.setPixel(3, 0, rgb(255, 0, 255));
    colour.setBackgroundColor(rgb(255, 0, 255));  // the source's background colour becomes 1

    Canvas mono(Canvas::createBitmap(4, 1, 1, 1));
    EXPECT_TRUE(mono.bitmap()->isMonochrome());
    // Pixels 1 and 3 match the source's background and come out set; x = 0, still rgb(10, 20, 30),
    // stays clear.
    mono.copyRect(0, 0, 4, 1, &colour, 0, 0, kCopySource);
    EXPECT_FALSE(mono.bitmap()->bit(0, 0));
    EXPECT_TRUE(mono.bitmap()->bit(1, 0));
    EXPECT_TRUE(mono.bitmap()->bit(3, 0));

    Canvas back = colourCanvas(4, 1, 0);
    back.setBackgroundColor(rgb(1, 2, 3));    // 1 becomes the destination's background colour
    back.setTextColor(rgb(7, 8, 9));  // 0 its text colour
    // x = 0 held a clear bit and x = 1 a set one, so they come back as the text and background
    // colours.
    back.copyRect(0, 0, 4, 1, &mono, 0, 0, kCopySource);
    EXPECT_EQ(back.pixel(0, 0), rgb(7, 8, 9));
    EXPECT_EQ(back.pixel(1, 0), rgb(1, 2, 3));

    // A memory context starts with a 1 x 1 monochrome bitmap; compatible bitmaps follow it.
    auto memory = Canvas::createMatching(&colour);
    EXPECT_TRUE(memory->createMatchingBitmap(5, 5)->isMonochrome());
    EXPECT_FALSE(colour.createMatchingBitmap(5, 5)->isMonochrome());
}

TEST(Canvas, RasterOperations)
{
    const PackedRgb s = 0x0F0F33, d = 0x3355F0;
    // Results built with ~ are masked to 24 bits because ~ also sets the top byte of the 32-bit
    // value; for xor, 0x0F0F33 ^ 0x3355F0 = 0x3C5AC3.
    const struct
    {
        const char *name;
        quint32 rop;
        PackedRgb expected;
    } cases[] = {{"copy", kCopySource, s}, {"and", kAndSource, s & d}, {"or", kOrSource, s | d}, {"xor", kXorSource, s ^ d},
                 {"inverted source or", kOrInvertedSource, (~s | d) & 0xFFFFFF}, {"and inverted source", kAndNotSource, d & ~s & 0xFFFFFF},
                 {"inverted copy", kCopyInvertedSource, ~s & 0xFFFFFF}, {"black", kFillBlack, 0}, {"white", kFillWhite, 0xFFFFFF}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas src = colourCanvas(2, 2, s);
        Canvas dst = colourCanvas(2, 2, d);
        dst.copyRect(0, 0, 2, 2, &src, 0, 0, c.rop);
        // Both canvases are filled evenly, so one pixel stands for the whole result.
        EXPECT_EQ(dst.pixel(1, 1), c.expected);
    }
    // Stretching doubles each source pixel.
    Canvas src = colourCanvas(2, 1, rgb(255, 0, 0));
    src.setPixel(1, 0, rgb(0, 0, 255));
    Canvas dst = colourCanvas(4, 2, 0);
    // A 2 × 1 source stretched to 4 × 2 gives each source pixel a 2 × 2 block: (1, 1) comes from
    // the red x = 0 and (2, 0) from the blue x = 1.
    dst.stretchRect(0, 0, 4, 2, &src, 0, 0, 2, 1, kCopySource);
    EXPECT_EQ(dst.pixel(1, 1), rgb(255, 0, 0));
    EXPECT_EQ(dst.pixel(2, 0), rgb(0, 0, 255));
}

TEST(Canvas, EdgesTextAndEllipsis)
{
    // Edge colours come from the system palette, so it is fixed first.
    useFixedPalette();
    Canvas canvas = colourCanvas(20, 20, rgb(192, 192, 192));
    Rect r{0, 0, 20, 20};
    // Two one-pixel rings are drawn, and kShrinkToInside moves r in past both, from 0..20 to
    // 2..18.
    canvas.drawEdge(&r, kRaisedEdge, kAllSides | kShrinkToInside);
    EXPECT_EQ(canvas.pixel(0, 0), rgb(224, 224, 224));    // outer top-left: light 3-D
    EXPECT_EQ(canvas.pixel(19, 19), rgb(64, 64, 64));     // outer bottom-right: dark shadow
    EXPECT_EQ(canvas.pixel(1, 1), rgb(255, 255, 255));    // inner top-left: highlight
    EXPECT_EQ(canvas.pixel(18, 18), rgb(128, 128, 128));  // inner bottom-right: shadow
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 18);

    Canvas page = colourCanvas(120, 120, rgb(255, 255, 255));
    page.setBackgroundMode(kTransparentBackground);
    page.setFontEscapement(900);  // straight up
    page.drawTextAt(60, 100, QStringLiteral("Quill"));
    // Ink in columns 55 to 79 above the start row y = 100 counts as above; any other ink counts
    // against the test, so the upward text must stay in that strip.
    int inkAbove = 0, inkRight = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (page.pixel(x, y) != rgb(255, 255, 255))
                (y < 100 && x >= 55 && x < 80 ? inkAbove : inkRight)++;
    EXPECT_GT(inkAbove, 20);
    EXPECT_EQ(inkRight, 0);

    const QFont font(QStringLiteral("Arial"), 9);
    const QString path = QStringLiteral("/home/someone/a/very/long/folder/name/notes.MDB");
    // At 120 pixels the long path must be shortened with "..." while keeping the file name; either
    // ending is accepted.
    const QString shown = Canvas::pathEllipsis(path, font, 120);
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".../notes.MDB")) || shown.endsWith(QStringLiteral("/notes.MDB")));
    EXPECT_TRUE(shown.contains(QStringLiteral("...")));
    // A path that fits is returned unchanged.
    EXPECT_EQ(Canvas::pathEllipsis(QStringLiteral("/short"), font, 500), QStringLiteral("/short"));
}

TEST(Regions, ShapesAndUnion)
{
    // Rectangle regions leave out their right and bottom edge, so (9, 4) is inside and (10, 4) is
    // not.
    const Region rect = Region::createRectRgn(0, 0, 10, 5);
    EXPECT_TRUE(rect.contains(9, 4));
    EXPECT_FALSE(rect.contains(10, 4));
    const Region round = Region::createRoundRectRgn(0, 0, 100, 50, 20, 20);
    // The 20 × 20 corner rounding cuts (0, 0) off, while the top edge at x = 50 stays inside.
    EXPECT_FALSE(round.contains(0, 0));
    EXPECT_TRUE(round.contains(50, 1));
    const Region both = rect.united(Region::createEllipticRgn(50, 0, 70, 20));
    EXPECT_TRUE(both.contains(2, 2));
    EXPECT_TRUE(both.contains(60, 10));
    // x = 30 lies between the rectangle, which ends before 10, and the ellipse, which starts at
    // 50.
    EXPECT_FALSE(both.contains(30, 10));
    const Region triangle = Region::createPolygonRgn(QPolygon({QPoint(0, 0), QPoint(20, 0), QPoint(0, 20)}));
    EXPECT_TRUE(triangle.contains(2, 2));
    // (18, 18) lies beyond the long side from (20, 0) to (0, 20), since 18 + 18 > 20.
    EXPECT_FALSE(triangle.contains(18, 18));
}

TEST(Pictures, TypesFromFilesAndSystemColoursFromThePalette)
{
    QTemporaryDir dir;
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(QColor(10, 20, 30));
    // The same image is saved as BMP and as ICO, so the file alone decides the picture type.
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("p.bmp"))));
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("p.ico"))));
    const Picture bmp = Picture::loadPicture(dir.filePath(QStringLiteral("p.bmp")));
    EXPECT_EQ(bmp.type(), Picture::kTypeBitmap);
    EXPECT_EQ(bmp.handle()->pixel(3, 2), rgb(10, 20, 30));
    EXPECT_EQ(Picture::loadPicture(dir.filePath(QStringLiteral("p.ico"))).type(), Picture::kTypeIcon);
    // A missing file gives a picture of type kTypeNone instead of an error.
    EXPECT_EQ(Picture::loadPicture(dir.filePath(QStringLiteral("missing.bmp"))).type(), Picture::kTypeNone);

    // The system colours expected below hold for the fixed palette.
    useFixedPalette();
    EXPECT_EQ(SystemColors::getSysColor(15), rgb(192, 192, 192));
    EXPECT_EQ(SystemColors::translateColor(0x80000005), rgb(255, 255, 240));
    // A plain colour value passes through translateColor unchanged.
    EXPECT_EQ(SystemColors::translateColor(0x123456), 0x123456u);
    EXPECT_EQ(SystemColors::getSysColor(50), 0u);
}

}

namespace {

// Every device pixel block of a 2x image uniform, as when a 1x drawing is enlarged.
int mixedBlocks(const QImage &image)
{
    int mixed = 0;
    // Blocks start at even coordinates, and a trailing odd row or column is skipped; a 48 × 32
    // image has 24 × 16 = 384 blocks.
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p)
                ++mixed;
        }
    return mixed;
}

// The same pixel-level drawing on a bitmap of the given scale.
BitmapHandle drawnAt(int scale)
{
    // Sizes and coordinates are in logical pixels; scale only sets how many device pixels each one
    // spans.
    Canvas canvas(Bitmap::create(24, 16, false, scale));
    canvas.fillRect({0, 0, 24, 16}, Brush{rgb(255, 255, 255)});
    canvas.use(Pen{kSolidPen, 1, rgb(200, 0, 0)});
    canvas.moveTo(1, 2);
    canvas.lineTo(20, 2);
    canvas.moveTo(3, 1);
    canvas.lineTo(3, 14);
    canvas.moveTo(5, 5);
    canvas.lineTo(12, 11);  // a slanted line, pixel by pixel
    canvas.use(Brush{rgb(0, 0, 250)});
    canvas.drawRectangle(14, 6, 22, 14);
    canvas.setPixel(0, 15, rgb(0, 120, 0));
    canvas.drawFocusRect({1, 1, 23, 15});
    // A 1x picture blitted through a mask, as buttons do.
    Canvas picture(Bitmap::create(4, 4));
    picture.fillRect({0, 0, 4, 4}, Brush{rgb(192, 192, 192)});
    picture.fillRect({1, 1, 3, 3}, Brush{rgb(10, 200, 10)});
    // The mask is monochrome at the same scale: grey, the picture's background, becomes 1 and the
    // green middle 0.
    Canvas mask(Canvas::createBitmap(4, 4, 1, 1, scale));
    picture.setBackgroundColor(rgb(192, 192, 192));
    mask.copyRect(0, 0, 4, 4, &picture, 0, 0, kCopySource);
    // The mask is ANDed into the canvas from (8, 12) to (11, 15), its bottom-right corner.
    canvas.copyRect(8, 12, 4, 4, &mask, 0, 0, kAndSource);
    return canvas.bitmap();
}

TEST(ScaledBitmaps, PixelDrawingCoversWholeBlocksAndTextUsesEveryDevicePixel)
{
    const BitmapHandle one = drawnAt(1), two = drawnAt(2);
    // width reports logical pixels, while image holds the device pixels, twice as many across.
    ASSERT_EQ(two->width(), 24);
    ASSERT_EQ(two->image().width(), 48);
    EXPECT_EQ(two->toImage().devicePixelRatio(), 2.0);
    // No mixed block means every line, fill, pixel and mask copy at 2x covered whole 2 × 2 device
    // blocks.
    EXPECT_EQ(mixedBlocks(two->image()), 0);
    // Read back per logical pixel, the 2x drawing matches the 1x one everywhere.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(two->pixel(x, y), one->pixel(x, y)) << x << "," << y;

    // Text at 2x: finer strokes than whole blocks, in the same place.
    auto text = [](int scale) {
        Canvas canvas(Bitmap::create(60, 20, false, scale));
        canvas.fillRect({0, 0, 60, 20}, Brush{rgb(255, 255, 255)});
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(13);
        canvas.use(font);
        canvas.setBackgroundMode(kTransparentBackground);
        canvas.drawTextAt(2, 2, QStringLiteral("No. 17"));
        return canvas.bitmap();
    };
    const BitmapHandle fine = text(2), coarse = text(1);
    // More than 20 mixed blocks show that the 2x text was drawn on device pixels, not enlarged.
    EXPECT_GT(mixedBlocks(fine->image()), 20);
    int inkOne = 0, inkTwo = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            inkOne += coarse->pixel(x, y) != rgb(255, 255, 255);
            inkTwo += fine->pixel(x, y) != rgb(255, 255, 255);
        }
    // Ink counts in logical pixels must agree within a third: with 150 inked pixels at 1x, the 2x
    // count must lie between 100 and 200.
    EXPECT_NEAR(inkTwo, inkOne, inkOne / 3);

    // Between bitmaps of one scale every device pixel is copied as it is.
    Canvas source(fine);
    Canvas copy(Bitmap::create(60, 20, false, 2));
    // A copy between bitmaps of one scale passes the device image through unchanged.
    copy.copyRect(0, 0, 60, 20, &source, 0, 0, kCopySource);
    EXPECT_EQ(copy.bitmap()->image(), fine->image());
    // A picture with a device pixel ratio keeps it.
    const Picture picture = Picture::fromBitmap(fine->toImage());
    EXPECT_EQ(picture.width(), 60);
    // The picture takes its scale, 2, from the image's device pixel ratio and reports its width in
    // logical pixels, 60.
    EXPECT_EQ(picture.handle()->scale(), 2);
}

}
