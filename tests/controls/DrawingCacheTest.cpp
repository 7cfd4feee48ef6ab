// Panels that share their drawings (as the wall's folders do) must look
// exactly as a panel that drew everything itself, after any change: a
// backdrop or a width kept under a key that misses something drawn would
// show one folder's old look on another.
#include "controls/DrawingCache.h"
#include "controls/DrawnPanel.h"
#include "platform/gui/SystemColors.h"
#include "tests/support/Finally.h"
#include "tests/support/FixedPalette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A folder as the wall draws it: a bevelled button with a caption area in
// its upper part, where the title runs upwards.
void designFolder(DrawnPanel &panel)
{
    // Sets every look property a shared drawing could depend on. The caption-area setters take the
    // given left and top, and the width and height are the right and bottom minus those, so 675 -
    // 85 = 590 and 1610 - 85 = 1525.
    panel.resize(45, 151);
    panel.setControlStyle(1);
    panel.setAppearance(7);
    panel.setBevelWidth(3);
    panel.setBevelIntensity(10);
    panel.setBackColor(0x404040);
    panel.setForeColor(0x000000);
    panel.setCaptionAreaBackColor(0xC0FFFF);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(7);
    panel.setControlFont(font);
    panel.setUseMnemonic(false);
    panel.setWordEllipsis(true);
    panel.setCaptionAreaLeft(85);
    panel.setCaptionAreaTop(85);
    panel.setCaptionAreaWidth(675 - 85);
    panel.setCaptionAreaHeight(1610 - 85);
    panel.setCaptionAreaActivated(true);
    panel.setCaption(QStringLiteral("No. 12"));
}

// Converts both images to RGB32 so that a different format or alpha byte cannot count as a
// difference. It then counts every differing pixel. A failure names the count and the first
// mismatch in row order, so a single changed pixel at x 3, y 0 reports "1 pixels differ, the first
// at (3, 0)".
testing::AssertionResult sameDrawing(const QImage &seen, const QImage &expected)
{
    const QImage a = seen.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return testing::AssertionFailure() << "sizes differ";
    int differing = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    if (differing > 0)
        return testing::AssertionFailure() << differing << " pixels differ, the first at (" << first.x() << ", "
                                           << first.y() << ")";
    return testing::AssertionSuccess();
}

// One row of the parameterised test. Every panel the row builds gets design, while change goes to
// a single panel only once the cache already holds the unchanged look.
struct Change
{
    const char *name;
    std::function<void(DrawnPanel &)> design;  // besides the folder's, on every panel
    std::function<void(DrawnPanel &)> change;  // on one panel, after the cache holds the others' look
};

// The design for rows that need nothing besides the folder itself.
void none(DrawnPanel &)
{
}

// The gradient rows take this as their design, so each of their panels starts from the same
// gradient and the row's change alters a gradient that is already drawn.
void gradient(DrawnPanel &panel)
{
    panel.setStyleNumber(1);
    panel.setGradientColor1(0x2040A0);
    panel.setGradientColor2(0xE0E0E0);
    panel.setGradientAngle(90);
}

const Change kChanges[] = {
    {"back colour", none, [](DrawnPanel &p) { p.setBackColor(0x800000); }},
    {"caption area colour", none, [](DrawnPanel &p) { p.setCaptionAreaBackColor(0xFFC0C0); }},
    {"caption area place", none,
     [](DrawnPanel &p) {
         // Like the size row, this row calls refresh after the setter, so the image taken next is
         // compared after an explicit redraw.
         p.setCaptionAreaTop(400);
         p.refresh();
     }},
    {"appearance", none, [](DrawnPanel &p) { p.setAppearance(2); }},
    {"bevel width", none, [](DrawnPanel &p) { p.setBevelWidth(5); }},
    {"bevel intensity", none, [](DrawnPanel &p) { p.setBevelIntensity(30); }},
    {"pressed", none, [](DrawnPanel &p) { QTest::keyPress(&p, Qt::Key_Return); }},
    {"size", none,
     [](DrawnPanel &p) {
         p.resize(60, 151);
         p.refresh();
     }},
    {"caption", none, [](DrawnPanel &p) { p.setCaption(QStringLiteral("No. 13")); }},
    {"text colour", none, [](DrawnPanel &p) { p.setForeColor(0x0000FF); }},
    {"font size", none, [](DrawnPanel &p) { p.setFontSize(9); }},
    {"font family", none, [](DrawnPanel &p) { p.setFontName(QStringLiteral("DejaVu Sans")); }},
    {"bold", none, [](DrawnPanel &p) { p.setFontBold(true); }},
    {"gradient colour", gradient, [](DrawnPanel &p) { p.setGradientColor1(0xA02020); }},
    {"gradient angle", gradient, [](DrawnPanel &p) { p.setGradientAngle(0); }},
    {"gradient type", gradient, [](DrawnPanel &p) { p.setGradientType(2); }},
    {"gradient repetitions", gradient, [](DrawnPanel &p) { p.setGradientRepetitions(3); }},
    {"gradient blend", gradient, [](DrawnPanel &p) { p.setGradientBlendMode(1); }},
    // Without a caption area a pressed button's backdrop differs in its border alone.
    {"pressed without a caption area", [](DrawnPanel &p) { p.setCaptionAreaActivated(false); },
     [](DrawnPanel &p) { QTest::keyPress(&p, Qt::Key_Return); }},
};

class SharedDrawings : public testing::TestWithParam<Change>
{
protected:
    // Each test instance gets a cache of its own, so no row can pick up a drawing stored by
    // another row.
    std::shared_ptr<DrawingCache> m_cache = std::make_shared<DrawingCache>();

    // The folder design comes first and the row's design second, so that the row can override it.
    // Only a shared panel joins m_cache, which is why an unshared panel gives the reference
    // drawing.
    void make(DrawnPanel &panel, bool shared)
    {
        designFolder(panel);
        GetParam().design(panel);
        if (shared)
            panel.shareDrawings(m_cache);
    }
};

TEST_P(SharedDrawings, AChangedPanelLooksAsIfItDrewAlone)
{
    // Two identical panels on one cache must already look alike before any change. Otherwise the
    // later comparisons would prove nothing.
    DrawnPanel kept, changed;
    make(kept, true);
    make(changed, true);
    const QImage keptBefore = kept.image();
    ASSERT_TRUE(sameDrawing(changed.image(), keptBefore));

    // The change goes to one shared panel. A panel with the same design and change, but outside
    // the cache, then gives the drawing it ought to match.
    GetParam().change(changed);
    DrawnPanel alone;
    make(alone, false);
    GetParam().change(alone);
    const QImage expected = alone.image();
    // If the change altered no pixel, a stale drawing from the cache would pass unnoticed, so such
    // a row stops here.
    ASSERT_FALSE(sameDrawing(expected, keptBefore)) << "the change shows nothing";
    EXPECT_TRUE(sameDrawing(changed.image(), expected));

    // One made later takes the changed look from the cache; the unchanged one keeps its own.
    DrawnPanel later;
    // A panel made after the change and given the same change must take the changed look. The kept
    // panel, redrawn, must still show its own look rather than the one stored for the changed
    // panel.
    make(later, true);
    GetParam().change(later);
    EXPECT_TRUE(sameDrawing(later.image(), expected));
    kept.refresh();
    EXPECT_TRUE(sameDrawing(kept.image(), keptBefore));
}

// Parameter names may hold only letters, digits and underscores, so each space becomes an
// underscore, as in "bevel width" becoming "bevel_width".
INSTANTIATE_TEST_SUITE_P(EveryPartOfTheLook, SharedDrawings, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change> &row) {
                             std::string name = row.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A system colour shows as the theme has it: each row changes one colour of the theme.
TEST(SharedDrawingsTheme, SystemColoursAreTakenAnewAfterAThemeChange)
{
    useFixedPalette();
    const QPalette fixed = QApplication::palette();
    // The restore lambda runs when the test leaves this scope, including an early return from a
    // failed ASSERT, so later tests get the fixed palette back.
    const Finally restore([&fixed] { QApplication::setPalette(fixed); });
    const struct
    {
        const char *name;
        std::function<void(DrawnPanel &)> design;
        QPalette::ColorRole role;
    } rows[] = {
        {"button face", [](DrawnPanel &p) { p.setBackColor(SystemColors::kButtonFace); }, QPalette::Button},
        {"window background", [](DrawnPanel &p) { p.setCaptionAreaBackColor(SystemColors::kWindowBackground); },
         QPalette::Base},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the fixed palette and a fresh cache, so its first drawing is
        // neither taken from the previous row nor made under that row's changed palette.
        QApplication::setPalette(fixed);
        auto cache = std::make_shared<DrawingCache>();
        auto folder = [&](DrawnPanel &panel, bool shared) {
            designFolder(panel);
            row.design(panel);
            if (shared)
                panel.shareDrawings(cache);
        };
        DrawnPanel before;
        folder(before, true);
        const QImage old = before.image();

        QPalette changed = fixed;
        // Only the row's colour role changes, and the new colour differs from the fixed one. A
        // panel that uses that system colour must therefore draw differently.
        changed.setColor(row.role, QColor(40, 60, 90));
        QApplication::setPalette(changed);
        DrawnPanel shared, alone;
        folder(shared, true);
        folder(alone, false);
        const QImage expected = alone.image();
        ASSERT_FALSE(sameDrawing(expected, old)) << "the theme's change shows nothing";
        EXPECT_TRUE(sameDrawing(shared.image(), expected));
        // The before panel was drawn under the old palette. After refresh it has to show the new
        // theme instead of reusing the drawing cached from before the change.
        before.refresh();
        EXPECT_TRUE(sameDrawing(before.image(), expected));
    }
}

}
