/*
 * Checks DrawnPanel's drawing, access keys, value ranges, property round trips and repainting. The
 * pixel fixture sets up a 200 x 60 panel with no border and black 14-pixel text on white, so every
 * pixel darker than mid grey is ink. Its helpers measure the box around the ink and the horizontal
 * bands of inked rows, and tests compare these with QFontMetrics to check underlines, ellipses,
 * line breaks and upright text. Other tests use unshown panels for ranges that refuse values,
 * colourise mode, designs carried through a PropertyBag or copied by the copy-making constructor,
 * and a paint-event count per change.
 */
#include "controls/DrawnPanel.h"
#include "controls/PropertyBag.h"
#include "tests/controls/PropertyTableCheck.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include <functional>

namespace {

// Black text on white, no border: every dark pixel is caption.
class DrawnPanelPixels : public ::testing::Test
{
protected:
    DrawnPanel m_panel;

    void SetUp() override
    {
        m_panel.resize(200, 60);
        m_panel.setBackColor(0xFFFFFF);
        m_panel.setForeColor(0x000000);
        m_panel.setAppearance(0);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(14);
        m_panel.setControlFont(font);
    }

    // A pixel counts as ink only if its grey level is below 128. Paler edge pixels are left out,
    // so widths measured from ink can differ from font metrics by a pixel or two.
    static bool dark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

    // The bounding box of the dark pixels, and the rows that hold any.
    static QRect inkBox(const QImage &image)
    {
        // QRect() is null, and uniting a null rect with another gives the other, so the first dark
        // pixel starts the box. An image without ink returns an invalid rect, which tests check
        // with ASSERT.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (dark(image, x, y))
                    box = box.united(QRect(x, y, 1, 1));
        return box;
    }
    // Returns each run of consecutive inked rows as a pair of first and last row. Ink on rows 10
    // to 20 and on row 23 gives (10, 20) and (23, 23), so an underline separated from the text by
    // a blank row forms a band of its own.
    static QList<QPair<int, int>> inkBands(const QImage &image)
    {
        QList<QPair<int, int>> bands;
        bool inBand = false;
        for (int y = 0; y < image.height(); ++y) {
            bool any = false;
            // The scan of a row stops at its first dark pixel, since one is enough to mark the
            // row.
            for (int x = 0; x < image.width() && !any; ++x)
                any = dark(image, x, y);
            if (any && !inBand)
                bands.append({y, y});
            if (any)
                bands.last().second = y;
            inBand = any;
        }
        return bands;
    }
    QFontMetrics metrics() const { return QFontMetrics(m_panel.controlFont()); }
};

TEST_F(DrawnPanelPixels, AccessKeyIsUnderlinedAndItsAmpersandNotDrawn)
{
    m_panel.setCaption(QStringLiteral("Save"));
    const QImage plain = m_panel.image();
    m_panel.setCaption(QStringLiteral("&Save"));
    const QImage keyed = m_panel.image();
    EXPECT_EQ(m_panel.accessKeys(), QStringLiteral("S"));

    // The same text, plus one short horizontal line under the S.
    QRect added;
    // The box around every pixel that differs between the two captions, so it is expected to hold
    // only the underline.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != keyed.pixel(x, y))
                added = added.united(QRect(x, y, 1, 1));
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(added.height(), 1);
    const QRect text = inkBox(plain);
    const int keyWidth = metrics().horizontalAdvance(QLatin1Char('S'));
    EXPECT_NEAR(added.left(), text.left(), 1);
    // The underline is expected to be the S advance minus a quarter of it, rounded down by integer
    // division. An advance of 8 gives 8 - 2 = 6, within 2 pixels.
    EXPECT_NEAR(added.width(), keyWidth - keyWidth / 4, 2);
    EXPECT_GT(added.top(), text.top());

    // "&" before a blank: no key, no line; the blank stays.
    m_panel.setCaption(QStringLiteral("& Save"));
    const QImage blank = m_panel.image();
    EXPECT_TRUE(m_panel.accessKeys().isEmpty());
    // The row that held the underline must stay empty. Since a leading blank adds no ink, the ink
    // box is exactly as wide as that of "Save".
    for (int x = 0; x < blank.width(); ++x)
        EXPECT_FALSE(dark(blank, x, added.top())) << x;
    EXPECT_EQ(inkBox(blank).width(), text.width());
}

TEST_F(DrawnPanelPixels, CaptionShownAsTypedDrawsItsAmpersandAndSetsNoKey)
{
    m_panel.setUseMnemonic(false);
    m_panel.setCaption(QStringLiteral("&Save"));
    const QImage image = m_panel.image();
    EXPECT_TRUE(m_panel.accessKeys().isEmpty());
    EXPECT_EQ(m_panel.accessibleName(), QStringLiteral("&Save"));
    // With UseMnemonic off, the ampersand is drawn as a character, so the ink spans the bounding
    // box of "&Save", within 3 pixels.
    EXPECT_NEAR(inkBox(image).width(), metrics().boundingRect(QStringLiteral("&Save")).width(), 3);
    // No underline: one band of ink, the height of the text.
    EXPECT_EQ(inkBands(image).size(), 1);
}

TEST_F(DrawnPanelPixels, TooLongCaptionEndsWithAnEllipsisAfterAWholeWord)
{
    const struct
    {
        const char *name;
        QString caption;
        QString fits;   // what the area has room for, besides the margin
        QString shown;
    } cases[] = {
        {"words left over", QStringLiteral("Groceries and errands for the weekend"), QStringLiteral("Groceries and \u2026"),
         QStringLiteral("Groceries and \u2026")},
        {"one long word", QStringLiteral("Supercalifragilistic"), QStringLiteral("Supercali"), QString()},
        {"fits whole", QStringLiteral("Short"), QStringLiteral("Short text"), QStringLiteral("Short")},
    };
    m_panel.setWordEllipsis(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One line high: the caption has to end on it.
        m_panel.resize(metrics().horizontalAdvance(QStringLiteral("OO") + c.fits) + 2, metrics().height() + 6);
        m_panel.setCaption(c.caption);
        const QImage image = m_panel.image();
        EXPECT_EQ(inkBands(image).size(), 1);
        const QRect ink = inkBox(image);
        EXPECT_LE(ink.right(), m_panel.width() - 1);
        // The long-word case has no expected text, so it only checks that the ink stays within the
        // advance of the part that fits.
        if (!c.shown.isEmpty())
            EXPECT_NEAR(ink.width(), metrics().boundingRect(c.shown).width(), 3);
        else
            EXPECT_LE(ink.width(), metrics().horizontalAdvance(c.fits));
    }
}

TEST_F(DrawnPanelPixels, LongCaptionBreaksOnceAtTheRightmostSpaceThatFits)
{
    const QString first = QStringLiteral("aaaa bbbb");
    // The width leaves room for "aaaa bbbb" and the margin but not for " cc", so the break falls
    // at the second space. The height of 80 leaves room for both lines.
    m_panel.resize(metrics().horizontalAdvance(QStringLiteral("OO") + first) + 4, 80);
    m_panel.setCaption(first + QStringLiteral(" cc"));
    const QImage image = m_panel.image();
    const auto bands = inkBands(image);
    ASSERT_EQ(bands.size(), 2);
    QRect line1, line2;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (dark(image, x, y))
                (y <= bands[0].second ? line1 : line2) |= QRect(x, y, 1, 1);
    EXPECT_NEAR(line1.width(), metrics().boundingRect(first).width(), 3);
    EXPECT_NEAR(line2.width(), metrics().boundingRect(QStringLiteral("cc")).width(), 3);
}

TEST_F(DrawnPanelPixels, TallCaptionAreaRunsUpwardsInATurnableFont)
{
    m_panel.resize(45, 151);
    QFont raster(QStringLiteral("MS Sans Serif"));
    raster.setPointSizeF(8.25);
    m_panel.setControlFont(raster);
    m_panel.setCaptionAreaBackColor(0xC0FFFF);
    m_panel.setCaptionAreaLeft(85);
    m_panel.setCaptionAreaTop(85);
    m_panel.setCaptionAreaWidth(675 - 85);
    m_panel.setCaptionAreaHeight(1610 - 85);
    m_panel.setCaptionAreaActivated(true);
    m_panel.setCaption(QStringLiteral("No. 12"));
    const QImage image = m_panel.image();
    // With this raster font and a tall caption area, the panel reports "Arial" as its font name
    // rather than the family that was set.
    EXPECT_EQ(m_panel.fontName(), QStringLiteral("Arial"));
    // The caption area is filled; the text stands taller than wide inside it.
    EXPECT_EQ(QColor(image.pixel(20, 60)).rgb() & 0xFFFFFF, 0xFFFFC0u);
    const QRect ink = inkBox(image);
    ASSERT_TRUE(ink.isValid());
    // Ink more than twice as tall as it is wide means the text runs vertically. It must also stay
    // between rows 6 and 107.
    EXPECT_GT(ink.height(), 2 * ink.width());
    EXPECT_GE(ink.top(), 6);
    EXPECT_LE(ink.bottom(), 107);
}

TEST_F(DrawnPanelPixels, ButtonStylePressesAndEnterClicksWithoutKeyDown)
{
    m_panel.setAppearance(2);
    m_panel.setControlStyle(1);
    m_panel.setCaption(QStringLiteral("Go"));
    const QImage normal = m_panel.image();
    int clicks = 0, keyDowns = 0, keyUps = 0;
    QObject::connect(&m_panel, &DrawnPanel::click, [&] { ++clicks; });
    QObject::connect(&m_panel, &DrawnPanel::keyDown, [&](int &, int &) { ++keyDowns; });
    QObject::connect(&m_panel, &DrawnPanel::keyUp, [&](int &, int &) { ++keyUps; });

    QTest::keyPress(&m_panel, Qt::Key_Return);
    const QImage pressed = m_panel.image();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keyDowns, 0);
    // Pressed: the caption moves one pixel right and down, the double border
    // turns single, and the focus frame shows.
    const QRect inside(8, 8, m_panel.width() - 16, m_panel.height() - 16);
    const QPoint moved = inkBox(pressed.copy(inside)).topLeft() - inkBox(normal.copy(inside)).topLeft();
    EXPECT_EQ(moved.y(), 1);
    EXPECT_TRUE(moved.x() == 1 || moved.x() == 2) << moved.x();  // 15 twips, centred in twips
    const QRect bottomEdge(0, m_panel.height() - 2, m_panel.width(), 2);
    EXPECT_NE(pressed.copy(bottomEdge), normal.copy(bottomEdge));
    // Counts dark pixels in rows 2 to 5, away from the 8-pixel side margins. The normal look has
    // none there, while the pressed one must show more than 20 dots of the focus frame.
    auto dotsBelowTheTopEdge = [](const QImage &image) {
        int dots = 0;
        for (int y = 2; y < 6; ++y)
            for (int x = 8; x < image.width() - 8; ++x)
                dots += dark(image, x, y);
        return dots;
    };
    EXPECT_GT(dotsBelowTheTopEdge(pressed), 20);
    EXPECT_EQ(dotsBelowTheTopEdge(normal), 0);
    QTest::keyRelease(&m_panel, Qt::Key_Return);
    EXPECT_EQ(keyUps, 1);

    // A mouse press and release on the panel clicks; other keys raise KeyDown.
    QTest::mouseClick(&m_panel, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks, 2);
    QTest::keyClick(&m_panel, Qt::Key_A);
    EXPECT_EQ(keyDowns, 1);
}

TEST(DrawnPanel, ValuesOutsideTheirRangeKeepTheOldOne)
{
    DrawnPanel panel;
    const struct
    {
        const char *name;
        std::function<void()> set;
        std::function<double()> get;
        double kept;
    } cases[] = {
        {"GradientRepetitions 0.5", [&] { panel.setGradientRepetitions(0.5); }, [&] { return panel.gradientRepetitions(); }, 1},
        {"GradientRepetitions 46", [&] { panel.setGradientRepetitions(46); }, [&] { return panel.gradientRepetitions(); }, 1},
        {"GradientType 3", [&] { panel.setGradientType(3); }, [&] { return panel.gradientType(); }, 0},
        {"CaptionStyle 6", [&] { panel.setCaptionStyle(6); }, [&] { return panel.captionStyle(); }, 0},
        {"Appearance 8", [&] { panel.setAppearance(8); }, [&] { return panel.appearance(); }, 2},
        {"AutoSize 3", [&] { panel.setAutoSize(3); }, [&] { return panel.autoSize(); }, 0},
        {"BevelWidth -1", [&] { panel.setBevelWidth(-1); }, [&] { return panel.bevelWidth(); }, 3},
        {"BevelIntensity -5", [&] { panel.setBevelIntensity(-5); }, [&] { return panel.bevelIntensity(); }, 20},
        {"GradientBlendMode 2", [&] { panel.setGradientBlendMode(2); }, [&] { return panel.gradientBlendMode(); }, 0},
        {"FontSize -3", [&] { panel.setFontSize(-3); }, [&] { return double(panel.fontSize()); }, panel.fontSize()},
        {"AlignmentCushion -1", [&] { panel.setAlignmentCushion(-1); }, [&] { return panel.alignmentCushion(); }, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_EQ(c.get(), c.kept);
    }
    panel.setGradientRepetitions(45);
    EXPECT_EQ(panel.gradientRepetitions(), 45);
}

TEST(DrawnPanel, ColouriseModeRefusesOwnColoursAndTheBagLeavesThemOut)
{
    DrawnPanel panel;
    QStringList changes;
    QObject::connect(&panel, &DrawnPanel::propertyChanged, [&](const QString &key) { changes << key; });
    panel.setBorderColor(0x123456);
    panel.setGradientColor1(0x654321);
    // With ColouriseMode at 1, setting these colours changes nothing and emits no propertyChanged,
    // so only the three earlier keys are recorded.
    panel.setColouriseMode(1);
    panel.setBorderColor(0x111111);
    panel.setGradientColor1(0x222222);
    EXPECT_EQ(panel.gradientColor1(), 0x654321);
    EXPECT_EQ(changes, (QStringList{QStringLiteral("BorderColor"), QStringLiteral("GradientColor1"),
                                    QStringLiteral("ColouriseMode")}));
    PropertyBag bag;
    // In colourise mode, writeProperties leaves out the back, border and both gradient colours.
    panel.writeProperties(bag);
    for (const char *key : {"BackColor", "BorderColor", "GradientColor1", "GradientColor2"})
        EXPECT_FALSE(bag.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(bag.readProperty(QStringLiteral("ColouriseMode")).toInt(), 1);
}

TEST(DrawnPanel, DesignRoundTripThroughThePropertyBag)
{
    DrawnPanel panel;
    panel.setCaption(QStringLiteral("&Notes"));
    panel.setStyleNumber(1);
    panel.setGradientAngle(45);
    panel.setGradientColor2(0x80000010);
    panel.setBevelIntensity(10);
    panel.setCaptionAreaBackColor(0xC0FFFF);
    panel.setControlStyle(1);
    panel.setUseClassicBorders(true);
    PropertyBag bag;
    panel.writeProperties(bag);
    EXPECT_FALSE(bag.contains(QStringLiteral("Alignment")));  // defaults are left out

    DrawnPanel copy;
    copy.readProperties(bag);
    EXPECT_EQ(copy.caption(), QStringLiteral("&Notes"));
    EXPECT_EQ(copy.styleNumber(), 1);
    EXPECT_EQ(copy.gradientAngle(), 45);
    EXPECT_EQ(copy.gradientColor2(), 0x80000010);
    EXPECT_EQ(copy.bevelIntensity(), 10);
    EXPECT_EQ(copy.captionAreaBackColor(), 0xC0FFFF);
    EXPECT_EQ(copy.controlStyle(), 1);
    EXPECT_TRUE(copy.useClassicBorders());
    // The copy gets the panel's size before its image is compared, because images of different
    // sizes never compare equal.
    copy.resize(panel.size());
    EXPECT_EQ(copy.image(), panel.image());
}

}

namespace {

// A panel made from another's design is the panel that read the design:
// every property of the table, what the setters bring about and the pixels.
TEST(DrawnPanel, APanelMadeFromADesignIsThePanelThatReadIt)
{
    QWidget host;
    const PropertyTable<DrawnPanel> &table = DrawnPanel::properties();
    struct Row
    {
        QString name;
        PropertyBag bag;
    };
    // Holds two hand-written designs, then one row for each table entry.
    QList<Row> rows;
    {
        // A wall folder's kind of design, and a button's.
        PropertyBag folder;
        folder.writeProperty(QStringLiteral("Style"), 1);
        folder.writeProperty(QStringLiteral("GradientColor2"), qint64(0x80000010));
        folder.writeProperty(QStringLiteral("BevelIntensity"), 10);
        folder.writeProperty(QStringLiteral("CaptionAreaBackColor"), qint64(0xC0FFFF));
        folder.writeProperty(QStringLiteral("ControlStyle"), 1);
        folder.writeProperty(QStringLiteral("UseMnemonic"), false);
        folder.writeProperty(QStringLiteral("WordEllipsis"), true);
        folder.writeProperty(QStringLiteral("Caption"), QStringLiteral("Groceries & errands"));
        rows.append({QStringLiteral("folder"), folder});
        PropertyBag button;
        button.writeProperty(QStringLiteral("ControlStyle"), 1);
        button.writeProperty(QStringLiteral("Caption"), QStringLiteral("&Open"));
        button.writeProperty(QStringLiteral("MousePointer"), 2);
        button.writeProperty(QStringLiteral("OLEDropMode"), 1);
        button.writeProperty(QStringLiteral("Enabled"), false);
        rows.append({QStringLiteral("button"), button});
    }
    // Each property alone at another value than its designed one.
    for (const PropertyEntry<DrawnPanel> &e : table) {
        DrawnPanel fresh(&host);
        PropertyBag bag;
        // For each entry, the bag holds only that key, at the value otherValue returns for the
        // designed and current values of a fresh panel.
        bag.writeProperty(QString::fromLatin1(e.key), otherValue(e.designed(fresh), e.get(fresh)));
        rows.append({QString::fromLatin1(e.key), bag});
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        DrawnPanel read(&host);
        read.readProperties(row.bag);
        // Builds made from read with the copy-making constructor. It must then match read in every
        // table property, in the widget state the setters affect, and in its pixels.
        DrawnPanel made(&host, read);
        for (const PropertyEntry<DrawnPanel> &e : table) {
            SCOPED_TRACE(e.key);
            EXPECT_TRUE(sameValue(e.get(made), e.get(read)));
        }
        EXPECT_EQ(made.isEnabled(), read.isEnabled());
        EXPECT_EQ(made.focusPolicy(), read.focusPolicy());
        EXPECT_EQ(made.accessibleName(), read.accessibleName());
        EXPECT_EQ(made.accessKeys(), read.accessKeys());
        EXPECT_EQ(made.acceptDrops(), read.acceptDrops());
        EXPECT_EQ(made.cursor().shape(), read.cursor().shape());
        EXPECT_EQ(made.size(), read.size());
        EXPECT_EQ(made.image(), read.image());
    }
}

TEST(DrawnPanel, AccessKeyFollowsTheCaptionWithoutADrawing)
{
    DrawnPanel panel;  // never shown, never drawn
    const struct
    {
        const char *caption;
        bool typed;  // shown as typed
        const char *key;
    } cases[] = {
        {"&Open", false, "O"}, {"Save &As", false, "A"}, {"& Save", false, ""},
        {"End&", false, ""},   {"Groceries & errands", true, ""}, {"&Typed", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "caption \"" << c.caption << (c.typed ? "\" as typed" : "\""));
        panel.setUseMnemonic(!c.typed);
        panel.setCaption(QString::fromUtf8(c.caption));
        EXPECT_EQ(panel.accessKeys(), QString::fromUtf8(c.key));
    }
}

TEST(DrawnPanel, EveryPropertyFollowsItsTable)
{
    QWidget host;
    // As for the button, each panel is a child of host and the table check gets the integers -1,
    // 8, 99 and 100000.
    checkPropertyTable<DrawnPanel>([&host] { return std::make_unique<DrawnPanel>(&host); }, {-1, 8, 99, 100000});
}

}

namespace {

// Counts a widget's paint events.
class PaintCount : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The bool adds 1 for each Paint event. Returning false lets every event still reach the
        // panel.
        count += event->type() == QEvent::Paint;
        return false;
    }
};

TEST(DrawnPanel, OneChangeIsPaintedOnceAndThePaintAsksForNoOther)
{
    QWidget window;
    window.resize(300, 200);
    auto *panel = new DrawnPanel(&window);
    panel->setGeometry(10, 10, 120, 60);
    window.show();
    // The window has to be exposed first, or the panel would get no paint events to count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCount paints;
    panel->installEventFilter(&paints);
    const struct
    {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"caption", [panel] { panel->setCaption(QStringLiteral("No. 3")); }},
        {"colour", [panel] { panel->setBackColor(0x00C0FF); }},
        {"appearance", [panel] { panel->setAppearance(5); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The count is reset for each case. Ten rounds of processEvents let a queued update run,
        // along with any further update asked for during that paint, so a count of exactly 1 means
        // the change was painted once and its paint asked for no other.
        paints.count = 0;
        c.change();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(paints.count, 1);
    }
}

}
