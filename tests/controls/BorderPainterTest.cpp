/*
 * Checks BorderPainter's colour arithmetic and its drawing onto PictureBox surfaces under a fixed
 * palette. It covers shading by amount and level, border thickness per appearance, graphic and
 * classic rectangle borders, and transparent and stretched picture drawing. Most drawing tests
 * paint onto a plain grey Surface and read back the red channel's offset from that grey, so each
 * ring's shift shows as a signed number.
 */
#include "controls/BorderPainter.h"
#include "controls/PictureBox.h"
#include "tests/support/FixedPalette.h"

#include <gtest/gtest.h>

namespace {

using Paint::rgb;

class Helper : public ::testing::Test
{
protected:
    BorderPainter m_painter;
    // The tests call through this pointer, which points at the fixture's own painter.
    BorderPainter *m_helper = &m_painter;
    // A fixed palette gives system colour values the same RGB on every machine.
    void SetUp() override { useFixedPalette(); }
};

TEST_F(Helper, ColourShades)
{
    // Under the fixed palette this system colour value resolves to grey 192 at a shift of 0.
    EXPECT_EQ(m_helper->adjustColor(0x8000000F, 0), rgb(192, 192, 192));
    // Each channel moves by the amount and is clamped: 250 + 48 = 298 gives 255, 10 + 48 = 58, 128
    // + 48 = 176.
    EXPECT_EQ(m_helper->adjustColor(rgb(250, 10, 128), 48), rgb(255, 58, 176));
    // The low channel clamps at the bottom: 10 - 80 gives 0, while 250 - 80 = 170 and 128 - 80 =
    // 48.
    EXPECT_EQ(m_helper->adjustColor(rgb(250, 10, 128), -80), rgb(170, 0, 48));
    const qint64 c = rgb(100, 120, 140);
    // Lighten level 0 acts as level 1, and level 2 adds 96; darken level 2 subtracts 160, and
    // level -5 subtracts 80.
    EXPECT_EQ(m_helper->lightenColor(c, 0), m_helper->lightenColor(c, 1));
    EXPECT_EQ(m_helper->lightenColor(c, 2), m_helper->adjustColor(c, 96));
    EXPECT_EQ(m_helper->darkenColor(c, 2), m_helper->adjustColor(c, -160));
    EXPECT_EQ(m_helper->darkenColor(c, -5), m_helper->adjustColor(c, -80));
    // System colour values are not shaded: each is swapped for another system colour value,
    // different for each direction and level.
    EXPECT_EQ(m_helper->lightenColor(0x8000000F, 0), 0x80000016);
    EXPECT_EQ(m_helper->lightenColor(0x8000000F, 1), 0x80000014);
    EXPECT_EQ(m_helper->darkenColor(0x8000000F, 1), 0x80000015);
    EXPECT_EQ(m_helper->darkenColor(0x8000000F, 0), 0x80000010);
    // Shifted by 16 this one gives grey 144, so it resolves to grey 128 under the fixed palette.
    EXPECT_EQ(m_helper->adjustColor(0x80000010, 16), rgb(144, 144, 144));
}

TEST_F(Helper, BorderThickness)
{
    // Each row is an appearance, a given width and the expected thickness: 0, 3 and 5 give 1; 1
    // and 2 give 2; 6 and 7 give back the width passed.
    const int cases[][3] = {{0, 9, 1}, {1, 9, 2}, {2, 9, 2}, {3, 9, 1}, {5, 9, 1}, {6, 9, 9}, {7, 3, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "appearance " << c[0] << ", width " << c[1]);
        EXPECT_EQ(m_helper->getBorderThickness(c[0], c[1]), c[2]);
    }
}

// A surface filled with one grey, so every shift shows as a difference from it.
struct Surface
{
    // Filled with grey 100 by default; shift() assumes that grey, so it is only meaningful for the
    // default background.
    PictureBox box;
    explicit Surface(int w = 30, int h = 20, qint64 back = rgb(100, 100, 100))
    {
        box.resize(w, h);
        box.setBackColor(back);
    }
    int shift(int x, int y) const { return Paint::redOf(box.canvas().pixel(x, y)) - 100; }
};

TEST_F(Helper, GraphicBevelShiftsEachRingByItsAmount)
{
    for (const int appearance : {6, 7}) {
        Surface s;
        qint64 fill = 0;
        // The two arguments before fill ask for 3 rings at a step of 10, and appearance 6 shades
        // the opposite way to 7.
        m_helper->drawRectangleGraphicBorder(s.box, appearance, 0, 0, 30, 20, true, false, 3, 10, fill);
        const int sign = appearance == 6 ? -1 : 1;
        // Ring k gets (3 - k) * 10: top and left one way, bottom and right the other.
        EXPECT_EQ(s.shift(10, 0), 30 * sign);
        EXPECT_EQ(s.shift(10, 1), 20 * sign);
        EXPECT_EQ(s.shift(10, 2), 10 * sign);
        // Ring 3 and the centre keep the background, so only three rings are touched.
        EXPECT_EQ(s.shift(10, 3), 0);
        EXPECT_EQ(s.shift(10, 19), -30 * sign);
        EXPECT_EQ(s.shift(0, 10), 30 * sign);
        EXPECT_EQ(s.shift(29, 10), -30 * sign);
        EXPECT_EQ(s.shift(15, 10), 0);
    }
    Surface untouched;
    const QImage before = untouched.box.toImage();
    qint64 fill = 0;
    // Zero rings leave the surface as it was.
    m_helper->drawRectangleGraphicBorder(untouched.box, 6, 0, 0, 30, 20, true, false, 0, 10, fill);
    EXPECT_EQ(untouched.box.toImage(), before);
}

TEST_F(Helper, GraphicRingsShiftByTheirStatedAmounts)
{
    const struct
    {
        int appearance;
        int top, bottom, secondTop;
    } cases[] = {{1, -160, 96, -80}, {2, 96, -160, 48}, {3, -160, 96, 0}, {4, 96, -160, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "appearance " << c.appearance);
        Surface s(30, 20, rgb(180, 180, 180));
        qint64 fill = 0;
        m_helper->drawRectangleGraphicBorder(s.box, c.appearance, 0, 0, 30, 20, true, false, 0, 0, fill);
        auto shift = [&](int x, int y) { return Paint::redOf(s.box.canvas().pixel(x, y)) - 180; };
        // From grey 180 a shift can reach only -180 (black) and +75 (white): -160 stays, 96
        // becomes 75.
        EXPECT_EQ(shift(10, 0), std::clamp(c.top, -180, 75));
        EXPECT_EQ(shift(10, 19), std::clamp(c.bottom, -180, 75));
        EXPECT_EQ(shift(10, 1), std::clamp(c.secondTop, -180, 75));
    }
    // Etched: the outer ring dark at the top left, the inner one light; the corner pixel turns.
    Surface etched;
    qint64 fill = 0;
    // Appearance 5 is the etched border described above.
    m_helper->drawRectangleGraphicBorder(etched.box, 5, 0, 0, 30, 20, true, false, 0, 0, fill);
    EXPECT_EQ(etched.shift(10, 0), -100);   // 2 x -80, clamped at 0
    EXPECT_EQ(etched.shift(10, 1), 96);     // 2 x 48
    EXPECT_EQ(etched.shift(29, 0), 96);     // last pixel of the top row
    EXPECT_EQ(etched.shift(10, 19), 96);
    EXPECT_EQ(etched.shift(10, 18), -100);
}

TEST_F(Helper, GraphicFillOfZeroMeansTheWindowBackground)
{
    for (const bool enabled : {true, false}) {
        Surface s;
        qint64 fill = 0;
        // Appearance 3 with the fill flag and a fill value of 0 paints the inside with the window
        // background and reports that colour through fill.
        m_helper->drawRectangleGraphicBorder(s.box, 3, 0, 0, 30, 20, enabled, true, 0, 0, fill);
        // Disabled is 80 below enabled in each channel: 255 - 80 = 175, 240 - 80 = 160.
        const Paint::PackedRgb expected = enabled ? rgb(255, 255, 240) : rgb(175, 175, 160);
        EXPECT_EQ(fill, expected);
        EXPECT_EQ(s.box.canvas().pixel(15, 10), expected);
        EXPECT_EQ(Paint::redOf(s.box.canvas().pixel(15, 0)), 0);  // border still drawn first
    }
}

TEST_F(Helper, ClassicBordersTakeTheirColoursFromTheBackground)
{
    Surface s(20, 10, rgb(100, 100, 100));
    qint64 light = 0, lightest = 0, dark = 0, darkest = 0;
    // The four colours come from the grey 100 background: light +48 (148), lightest +96 (196),
    // dark -80 (20), and darkest -160 clamped to 0.
    m_helper->drawRectangleClassicBorder(s.box, 1, 0, 0, 20, 10, true, false, light, lightest, dark, darkest);
    EXPECT_EQ(light, rgb(148, 148, 148));
    EXPECT_EQ(lightest, rgb(196, 196, 196));
    EXPECT_EQ(dark, rgb(20, 20, 20));
    EXPECT_EQ(darkest, rgb(0, 0, 0));
    const Canvas &canvas = s.box.canvas();
    EXPECT_EQ(canvas.pixel(0, 0), darkest);       // outer top-left
    EXPECT_EQ(canvas.pixel(19, 0), lightest);     // the outer corner belongs to the bottom-right
    EXPECT_EQ(canvas.pixel(19, 9), lightest);
    EXPECT_EQ(canvas.pixel(1, 1), dark);          // inner top-left
    EXPECT_EQ(canvas.pixel(18, 8), light);        // inner bottom-right
    EXPECT_EQ(canvas.pixel(10, 5), rgb(100, 100, 100));

    // Twips surfaces draw the same pixels.
    Surface twips(20, 10, rgb(100, 100, 100));
    // Twips scaling must not change which pixels the border covers.
    twips.box.setScaleMode(PictureBox::kScaleTwips);
    qint64 a = 0, b = 0, c = 0, d = 0;
    m_helper->drawRectangleClassicBorder(twips.box, 1, 0, 0, 20, 10, true, false, a, b, c, d);
    EXPECT_EQ(twips.box.toImage(), s.box.toImage());
}

TEST_F(Helper, TransparentPicturesAndErrors)
{
    // A green destination and a magenta picture with one blue pixel at (1, 1), so the mask colour
    // and the opaque pixel are easy to tell apart.
    Surface dest(8, 8, rgb(0, 128, 0));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    img.setPixel(1, 1, qRgb(0, 0, 255));
    const Picture pic = Picture::fromBitmap(img);
    // Drawn at (2, 2) with magenta as the mask colour; 0 is the success result.
    EXPECT_EQ(m_helper->drawTransparentPicture(dest.box.canvas(), 2, 2, 4, 4, pic, 0, 0, rgb(255, 0, 255)), 0);
    EXPECT_EQ(dest.box.canvas().pixel(3, 3), rgb(0, 0, 255));  // opaque pixel laid over
    EXPECT_EQ(dest.box.canvas().pixel(2, 2), rgb(0, 128, 0));  // mask colour lets the background through
    const QImage before = dest.box.toImage();
    // An empty Picture gives 481 from both draw calls and leaves the canvas untouched.
    EXPECT_EQ(m_helper->drawTransparentPicture(dest.box.canvas(), 0, 0, 4, 4, Picture(), 0, 0, 0), 481);
    EXPECT_EQ(m_helper->drawStretchedPicture(dest.box.canvas(), 0, 0, 8, 8, Picture(), 0, 0, 4, 4, 0), 481);
    EXPECT_EQ(dest.box.toImage(), before);
    // Stretching 4 x 4 to 8 x 8 doubles each pixel, so source (1, 1) covers destination (2..3,
    // 2..3).
    EXPECT_EQ(m_helper->drawStretchedPicture(dest.box.canvas(), 0, 0, 8, 8, pic, 0, 0, 4, 4, 0), 0);
    EXPECT_EQ(dest.box.canvas().pixel(2, 2), rgb(0, 0, 255));  // pixel (1, 1) doubled
}

}
