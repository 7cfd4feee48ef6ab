/*
 * Checks GradientPainter by drawing into a PictureBox and reading single canvas pixels back
 * through the helper at. Each test builds its own box and painter, so the painter's defaults hold
 * unless a test changes them: white to black, left to right, linear, one run. StoredPropertyValues
 * installs a fixed palette first, so colours with the top bit set resolve to known values. The
 * cases cover the linear ramp and its palette table, how setters round and clamp, which edge an
 * angle starts from, repeated runs, HSL blending and conversions, and surfaces or types where draw
 * reports false.
 */
#include "controls/GradientPainter.h"
#include "controls/PictureBox.h"
#include "tests/support/FixedPalette.h"

#include <gtest/gtest.h>

namespace {

using Paint::rgb;

Paint::PackedRgb at(PictureBox &box, int x, int y)
{
    return box.canvas().pixel(x, y);
}

TEST(Gradient, DefaultsRunWhiteToBlackLeftToRight)
{
    PictureBox box;
    box.resize(100, 20);
    GradientPainter g;
    EXPECT_TRUE(g.draw(box));
    EXPECT_EQ(at(box, 0, 10), rgb(255, 255, 255));
    // Starting above 255 lets the first column pass the non-increasing check whatever its red
    // value.
    int previous = 256;
    for (int x = 0; x < 100; ++x) {
        const int v = Paint::redOf(at(box, x, 10));
        EXPECT_LE(v, previous) << x;
        EXPECT_EQ(at(box, x, 0), at(box, x, 19));  // one colour per column
        previous = v;
    }
    EXPECT_LT(Paint::redOf(at(box, 99, 10)), 12);  // black is reached just past the right edge
    QVector<Paint::PackedRgb> table;
    // Asking for 102 steps fills indices 0 through 102, so the table holds 103 colours and both
    // ends are the exact endpoint colours.
    EXPECT_EQ(g.buildGradientPalette(0xFFFFFF, 0, 102, 1, table), 102);
    EXPECT_EQ(table[0], 0xFFFFFFu);
    EXPECT_EQ(table[102], 0u);
}

TEST(Gradient, StoredPropertyValues)
{
    useFixedPalette();
    GradientPainter g;
    // 450.4 rounds to 450, which wraps to 90; -30 shows negative angles are kept, not wrapped into
    // 0..359.
    g.setAngle(450.4);
    EXPECT_EQ(g.angle(), 90);
    g.setAngle(-30);
    EXPECT_EQ(g.angle(), -30);
    g.setAngle(359.5);
    EXPECT_EQ(g.angle(), 0);  // 360 rounds even, then wraps
    // A negative count is stored as its magnitude, and zero is raised to one.
    g.setRepetitions(-2);
    EXPECT_EQ(g.repetitions(), 2);
    g.setRepetitions(0);
    EXPECT_EQ(g.repetitions(), 1);
    // color1 resolves a top-bit value through the fixed palette, while color2 keeps the raw value.
    g.setColor1(0x8000000F);
    EXPECT_EQ(g.color1(), rgb(192, 192, 192));
    g.setColor2(0x80000032);
    EXPECT_EQ(g.color2(), 0x80000032);
}

TEST(Gradient, AnglesChooseTheStartingEdge)
{
    const struct
    {
        double angle;
        QPoint white, dark;
    } cases[] = {{0, {0, 20}, {79, 20}},  {90, {40, 39}, {40, 0}}, {180, {79, 20}, {0, 20}},
                 {270, {40, 0}, {40, 39}}, {-30, {2, 2}, {77, 37}}};
    // Each case names a point expected near white and one expected dark: 90 starts white at the
    // bottom edge, 270 at the top, and -30 runs from the top-left towards the bottom-right corner.
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "angle " << c.angle);
        PictureBox box;
        box.resize(80, 40);
        GradientPainter g;
        g.setAngle(c.angle);
        g.draw(box);
        EXPECT_GT(Paint::redOf(at(box, c.white.x(), c.white.y())), 200);
        EXPECT_LT(Paint::redOf(at(box, c.dark.x(), c.dark.y())), 60);
    }
}

TEST(Gradient, RepetitionsRunThereAndBack)
{
    PictureBox box;
    box.resize(120, 10);
    GradientPainter g;
    // Two runs over 120 columns: white at the left, dark near column 60, then back towards white
    // at the right.
    g.setRepetitions(-2);
    g.draw(box);
    const int left = Paint::redOf(at(box, 0, 5)), middle = Paint::redOf(at(box, 60, 5)),
              right = Paint::redOf(at(box, 119, 5));
    EXPECT_GT(left, 240);
    EXPECT_LT(middle, 15);
    EXPECT_GT(right, 200);
}

TEST(Gradient, HslTakesTheShortWayAndGreysHaveHue170)
{
    PictureBox box;
    box.resize(100, 10);
    GradientPainter g;
    g.setColor1(rgb(255, 0, 0));
    g.setColor2(rgb(0, 0, 255));
    g.setBlendMode(GradientPainter::BlendHSL);
    g.draw(box);
    // Red to blue around the hue circle passes through magenta one way or green the other; a low
    // green channel shows the shorter way is taken.
    for (int x = 0; x < 100; x += 5)
        EXPECT_LT(Paint::greenOf(at(box, x, 5)), 10) << x;  // never through green
    const Paint::PackedRgb mid = at(box, 50, 5);
    EXPECT_GT(Paint::redOf(mid), 200);  // magenta halfway
    EXPECT_GT(Paint::blueOf(mid), 200);

    // Out-of-range HSL values are clamped: greys come back with hue 170, and hslToRgb clamps its
    // argument in place, so hue 300 becomes 255 and saturation -5 becomes 0.
    for (const int grey : {0, 77, 128, 255}) {
        const auto hsl = GradientPainter::rgbToHsl(rgb(grey, grey, grey));
        EXPECT_EQ(hsl.saturation, 0);
        EXPECT_EQ(hsl.hue, 170);
    }
    GradientPainter::HSLColor red = GradientPainter::rgbToHsl(rgb(255, 0, 0));
    EXPECT_EQ(GradientPainter::hslToRgb(red), rgb(255, 0, 0));
    GradientPainter::HSLColor wild{300, -5, 128};
    GradientPainter::hslToRgb(wild);
    EXPECT_EQ(wild.hue, 255);
    EXPECT_EQ(wild.saturation, 0);
}

TEST(Gradient, TinySurfacesAndOtherTypes)
{
    PictureBox flat;
    flat.resize(50, 1);
    GradientPainter g;
    const QImage before = flat.toImage();
    // With a height of one the painter draws nothing and leaves the canvas as it was.
    EXPECT_FALSE(g.draw(flat));
    EXPECT_EQ(flat.toImage(), before);

    PictureBox box;
    box.resize(60, 40);
    g.setGradientType(GradientPainter::Elliptic);
    EXPECT_FALSE(g.draw(box));  // draws, but only the linear type counts its lines
    // Rings: the corner and the centre differ, opposite points on one ring match.
    EXPECT_NE(at(box, 0, 0), at(box, 30, 20));
    EXPECT_EQ(at(box, 10, 20), at(box, 49, 20));
    // An unknown gradient type draws no gradient, so the centre pixel shows the back colour.
    g.setGradientType(7);
    box.setBackColor(rgb(1, 2, 3));
    EXPECT_FALSE(g.draw(box));
    EXPECT_EQ(at(box, 30, 20), rgb(1, 2, 3));
}

}
