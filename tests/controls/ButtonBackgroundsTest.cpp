/*
 * Checks the button background helpers on PictureBox. drawShadedBackground is tested for gradients
 * by button shape, colour style and held state, and for its refusal on a 256-colour display.
 * composeColour's clamping, tilePicture's repeat with white let through, and paintStatePicture's
 * placement and mask colours are covered too. The grey() helper reduces a pixel to one number so a
 * gradient can be compared as a list.
 */
#include "controls/ButtonBackgrounds.h"
#include "controls/PictureBox.h"
#include "tests/support/FixedPalette.h"

#include <gtest/gtest.h>

namespace {

using Paint::rgb;

int grey(PictureBox &box, int x, int y)
{
    const Paint::PackedRgb c = box.canvas().pixel(x, y);
    // Only red and blue are compared; green is not checked.
    EXPECT_EQ(Paint::redOf(c), Paint::blueOf(c));
    return Paint::redOf(c);
}

TEST(ShadedBackground, WideButtonBrightensRowByRowFromTheBottom)
{
    PictureBox box;
    box.resize(100, 20);
    box.setBackColor(rgb(1, 1, 1));
    // On a wide button rows rise from 20 at the bottom (y 19) by 8 up to 116, thirteen rows, then
    // by 7 from 123 to 158, six rows, making the 19 rows y 19..1.
    ASSERT_TRUE(drawShadedBackground(box, 3, false));
    QList<int> rows;
    for (int y = 19; y >= 1; --y)
        rows << grey(box, 50, y);
    QList<int> expected;
    for (int v = 20; v <= 116; v += 8)
        expected << v;
    for (int v = 123; v <= 158; v += 7)
        expected << v;
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(grey(box, 50, 0), 1);  // the top row keeps the cleared background
    // A row has one shade across its whole width.
    EXPECT_EQ(grey(box, 0, 5), grey(box, 99, 5));
}

TEST(ShadedBackground, TallButtonBrightensToTheMiddleAndBack)
{
    PictureBox box;
    box.resize(20, 40);
    box.setBackColor(rgb(1, 1, 1));
    // On a tall button columns 0..18 rise by 7 from 20 to 83 at x 9 and fall back symmetrically;
    // column 19 keeps the background.
    ASSERT_TRUE(drawShadedBackground(box, 3, false));
    QList<int> columns;
    for (int x = 0; x <= 18; ++x)
        columns << grey(box, x, 20);
    const QList<int> expected = {20, 27, 34, 41, 48, 55, 62, 69, 76, 83, 76, 69, 62, 55, 48, 41, 34, 27, 20};
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(grey(box, 19, 20), 1);

    PictureBox held;
    held.resize(20, 40);
    // In the held state column 0 is drawn at 0 instead of 20.
    ASSERT_TRUE(drawShadedBackground(held, 3, true));
    EXPECT_EQ(grey(held, 0, 20), 0);
}

TEST(ShadedBackground, ColourStylesAndFewColours)
{
    const struct
    {
        int style;
        Paint::PackedRgb first;
    } cases[] = {{4, rgb(20, 0, 0)}, {5, rgb(0, 0, 20)}, {6, rgb(0, 20, 20)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << c.style);
        PictureBox box;
        box.resize(60, 20);
        drawShadedBackground(box, c.style, false);
        EXPECT_EQ(box.canvas().pixel(5, 19), c.first);
    }
    // Style 2 starts from the background, its dominant channel lowered by half the height.
    PictureBox warm;
    warm.resize(60, 20);
    warm.setBackColor(rgb(200, 40, 30));
    drawShadedBackground(warm, 2, false);
    // With a height of 20 every channel starts 10 below the background: 190, 30, 20.
    EXPECT_EQ(warm.canvas().pixel(5, 19), rgb(190, 30, 20));
    EXPECT_EQ(warm.canvas().pixel(5, 18), rgb(191, 30, 20));  // dominant red: +2, then -1 per lower row

    // A display of 256 colours has no shades to spare.
    PictureBox box;
    box.resize(60, 20);
    box.setBackColor(rgb(9, 9, 9));
    // At 8 bits per pixel the display reports 256 colours; drawing then returns false and leaves
    // the image as it was.
    box.canvas().setDisplayBitsPerPixel(8);
    const QImage before = box.toImage();
    EXPECT_EQ(getColourCount(box), 256);
    EXPECT_FALSE(drawShadedBackground(box, 3, false));
    EXPECT_EQ(box.toImage(), before);
    // Channels outside 0..255 clamp: 300 and 256 both become 255.
    EXPECT_EQ(composeColour(300, 0, 256), rgb(255, 0, 255));
}

QImage tenByTen()
{
    // A red diagonal on white, so every tiled cell has a known red pixel and the white around it.
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int i = 0; i < 10; ++i)
        img.setPixel(i, i, qRgb(200, 0, 0));  // a diagonal on white
    return img;
}

TEST(TilePicture, CopiesTheTileOverEveryCellWithWhiteTransparent)
{
    PictureBox buffer;
    buffer.resize(25, 25);
    buffer.setBackColor(rgb(0, 0, 90));
    PictureBox scratch;
    scratch.setPicture(Picture::fromBitmap(tenByTen()));
    scratch.fitToPicture();
    // A 10 x 10 tile over 25 x 25 gives cells starting at 0, 10 and 20; the loops sample the first
    // five columns of each.
    tilePicture(buffer, scratch);
    const Canvas &canvas = buffer.canvas();
    for (int cell = 0; cell < 3; ++cell) {
        for (int k = 0; k < 5; ++k) {
            const int x = cell * 10 + k;
            EXPECT_EQ(canvas.pixel(x, x % 10), rgb(200, 0, 0)) << x;
            EXPECT_EQ(canvas.pixel(x, (x + 3) % 10), rgb(0, 0, 90)) << x;  // white let the background through
            // The third row of tiles has only five rows of pixels, and x % 10 stays within 0..4,
            // so the sampled pixel is inside the cut.
            EXPECT_EQ(canvas.pixel(x, 20 + x % 10), rgb(200, 0, 0)) << x;  // third row, cut at the edge
        }
    }
}

TEST(StatePicture, MaskColoursAlignmentAndBorder)
{
    useFixedPalette();
    // A 10 x 6 picture in its transparent colour with one green pixel at (5, 3).
    auto picture = [](QRgb transparent) {
        QImage img(10, 6, QImage::Format_RGB32);
        img.fill(transparent);
        img.setPixel(5, 3, qRgb(0, 200, 0));
        return Picture::fromBitmap(img);
    };
    const struct
    {
        QRgb transparent;
        qint64 mask;
        bool useMask;
    } cases[] = {{qRgb(192, 192, 192), 0, false}, {qRgb(255, 0, 0), 12, true}, {qRgb(10, 20, 30), rgb(10, 20, 30), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "mask " << c.mask);
        PictureBox button;
        button.resize(40, 20);
        button.setBackColor(rgb(0, 0, 100));
        PictureBox scratch;
        scratch.setPicture(picture(c.transparent));
        scratch.fitToPicture();
        paintStatePicture(button, scratch, c.mask, true, 2, c.useMask);
        // Right aligned with a border: the picture ends 2 pixels from the right edge, vertically centred.
        const Canvas &canvas = button.canvas();
        // x = 40 - 2 - 10 + 5 = 33, and the top is (20 - 6) / 2 = 7, so the green pixel is at y 7
        // + 3 = 10.
        EXPECT_EQ(canvas.pixel(40 - 2 - 10 + 5, 7 + 3), rgb(0, 200, 0));
        EXPECT_EQ(canvas.pixel(40 - 2 - 10 + 1, 8), rgb(0, 0, 100));  // transparent pixel
    }
    // Centred and left.
    for (const auto &[alignment, x] : {std::pair{0, 15}, std::pair{1, 2}}) {
        SCOPED_TRACE(::testing::Message() << "alignment " << alignment);
        PictureBox button;
        button.resize(40, 20);
        PictureBox scratch;
        scratch.setPicture(picture(qRgb(192, 192, 192)));
        scratch.fitToPicture();
        // Centred puts the picture at (40 - 10) / 2 = 15; left alignment starts it 2 pixels in.
        paintStatePicture(button, scratch, 0, true, alignment, false);
        EXPECT_EQ(button.canvas().pixel(x + 5, 10), rgb(0, 200, 0));
    }
}

}
