/*
 * Runs DrawnButton on a real, shown window. The fixture places a 60 x 30 button on its own window
 * and waits until the window is active. It then logs every signal the button emits as a word in
 * m_events, so tests can check the count and order of Click, In, Out, Move, Down and Up. Looks are
 * judged by reading colours at fixed points of the button's image(), under a fixed palette so that
 * the greys the tests expect stay the same. The tests cover access keys, shaped figures and their
 * masks, pressed and hover looks with pictures, double clicks, the about box, property rules and
 * the table check.
 */
#include "controls/DrawnButton.h"
#include "controls/PropertyBag.h"
#include "tests/controls/PropertyTableCheck.h"
#include "tests/support/FixedPalette.h"
#include "tests/support/WhenModal.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

#include <functional>

namespace {

// A plain 3-D button of 60 x 30 pixels on a window of its own.
class Button : public ::testing::Test
{
protected:
    QWidget m_window;
    DrawnButton *m_button = nullptr;
    QStringList m_events;

    void SetUp() override
    {
        // The palette is fixed before anything is drawn, so the expected greys of 255, 192, 128
        // and 64 do not depend on the desktop theme.
        useFixedPalette();
        m_window.resize(200, 100);
        m_button = new DrawnButton(&m_window);
        m_button->setBorderStyle(1);
        m_button->setGeometry(20, 20, 60, 30);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(12);
        m_button->setControlFont(font);
        m_window.show();
        m_window.activateWindow();
        // Alt+S and Escape are sent to the window, so the window has to be active first. A failed
        // ASSERT here stops the test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        QObject::connect(m_button, &DrawnButton::click, [this] { m_events << QStringLiteral("Click"); });
        QObject::connect(m_button, &DrawnButton::mouseMoveIn, [this] { m_events << QStringLiteral("In"); });
        QObject::connect(m_button, &DrawnButton::mouseMoveOut, [this] { m_events << QStringLiteral("Out"); });
        // The mouse signals pass their coordinates by reference. These lambdas ignore them and
        // only log the event.
        QObject::connect(m_button, &DrawnButton::mouseMove, [this](int &, int &, float &, float &) { m_events << QStringLiteral("Move"); });
        QObject::connect(m_button, &DrawnButton::mouseDown, [this](int &, int &, float &, float &) { m_events << QStringLiteral("Down"); });
        QObject::connect(m_button, &DrawnButton::mouseUp, [this](int &, int &, float &, float &) { m_events << QStringLiteral("Up"); });
    }
    static QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }
    // A mouse move with no button held, as the window system delivers it.
    void hover(QPoint at)
    {
        // Sending the event directly delivers exactly one move with no button held, and the exact
        // In and Move counts below rely on that.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), m_button->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_button, &move);
    }
    // Forces the alpha byte to full, so a pixel compares equal to qRgb values, which are always
    // opaque.
    QRgb at(int x, int y) const { return m_button->image().pixel(x, y) | 0xFF000000; }
    // A red picture, and a blue one for the hover look when asked.
    void givePictures(bool hoverToo)
    {
        // Each picture is a single colour, so one sample at the button's centre (30, 15) shows
        // which picture is drawn.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        m_button->setPicture(Picture::fromBitmap(red));
        if (!hoverToo)
            return;
        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        m_button->setHoverPicture(Picture::fromBitmap(blue));
    }
};

TEST_F(Button, AccessKeyUnderlinesAndRunsOneWholeClick)
{
    m_button->setCaption(QStringLiteral("Save"));
    const QImage plain = m_button->image();
    m_button->setCaption(QStringLiteral("&Save"));
    const QImage keyed = m_button->image();
    EXPECT_EQ(m_button->accessKeys(), QStringLiteral("S"));
    // Counts the rows that differ between the plain and the keyed caption, skipping two border
    // columns on each side. Exactly one changed row means the underline was added and nothing else
    // moved.
    int changedRows = 0;
    for (int y = 0; y < plain.height(); ++y) {
        bool rowChanged = false;
        for (int x = 2; x < plain.width() - 2; ++x)
            rowChanged |= plain.pixel(x, y) != keyed.pixel(x, y);
        changedRows += rowChanged;
    }
    EXPECT_EQ(changedRows, 1);  // the underline and nothing else

    QStringList looks;
    // This handler runs while the Click signal is being emitted, so it samples the left border (0,
    // 10) as it looks at that moment.
    QObject::connect(m_button, &DrawnButton::click, [&] { looks << QString::number(at(0, 10), 16); });
    QTest::keyClick(&m_window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(m_events.count(QStringLiteral("Click")), 1);
    ASSERT_EQ(looks.size(), 1);
    EXPECT_EQ(at(0, 10), rgb(255, 255, 255));           // normal again afterwards
    // The expected value goes through the same QString::number conversion, so both sides are
    // compared as hex strings.
    EXPECT_EQ(looks.first(), QString::number(rgb(64, 64, 64), 16));  // pressed while Click ran
}

TEST_F(Button, CancelAddsEscapeToTheAccessKeys)
{
    m_button->setCancel(true);
    m_button->setCaption(QStringLiteral("&Cancel"));
    // Cancel adds the escape character, QChar(27), after the caption's key, so "&Cancel" yields
    // "C" then escape, and a caption without a key yields escape alone.
    EXPECT_EQ(m_button->accessKeys(), QStringLiteral("C") + QChar(27));
    m_button->setCaption(QStringLiteral("Cancel"));
    EXPECT_EQ(m_button->accessKeys(), QString(QChar(27)));
    QTest::keyClick(&m_window, Qt::Key_Escape);
    EXPECT_EQ(m_events.count(QStringLiteral("Click")), 1);
    // An empty caption draws nothing and keeps the keys.
    m_button->setCaption(QString());
    EXPECT_EQ(m_button->accessKeys(), QString(QChar(27)));
}

TEST(ButtonKeys, KeysFollowTheCaptionAndCancelWithoutADrawing)
{
    // Never shown, never drawn: the keys are there all the same.
    DrawnButton button;
    button.setCancel(true);
    EXPECT_EQ(button.accessKeys(), QString(QChar(27)));
    button.setCaption(QStringLiteral("&Quit"));
    EXPECT_EQ(button.accessKeys(), QStringLiteral("Q") + QChar(27));
    button.setCancel(false);
    EXPECT_EQ(button.accessKeys(), QStringLiteral("Q"));
}

TEST_F(Button, FiguresCutTheWindowAndOnlySomeHaveBorderLines)
{
    // For figure 6 the mask keeps the centre and drops both corners tested, (0, 0) and (59, 29).
    m_button->setFigure(6);
    EXPECT_TRUE(m_button->mask().contains(QPoint(30, 15)));
    EXPECT_FALSE(m_button->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(m_button->mask().contains(QPoint(59, 29)));
    // No border lines: the top edge's middle shows the button face.
    EXPECT_EQ(at(30, 0), rgb(192, 192, 192));
    m_button->setFigure(9);
    // Switching from figure 6 to 9 leaves (0, 0) outside the mask. Figure 0 then takes the corner
    // in again, and figure 1 leaves out (0, 0) while keeping (5, 0) on the top edge.
    EXPECT_FALSE(m_button->mask().contains(QPoint(0, 0)));  // the region stays
    m_button->setFigure(0);
    EXPECT_TRUE(m_button->mask().contains(QPoint(0, 0)));
    EXPECT_EQ(at(30, 0), rgb(255, 255, 255));  // highlight along the top
    m_button->setFigure(1);
    EXPECT_FALSE(m_button->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(m_button->mask().contains(QPoint(5, 0)));
}

TEST_F(Button, PlainButtonPressedByTheMouseShowsBothShadows)
{
    QTest::mousePress(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 15));
    // The pressed look is checked on several sides: the dark grey 64 on the outer left, top and
    // right, and 128 one pixel inside. After release, the left edge returns to 255 and 192.
    EXPECT_EQ(at(0, 10), rgb(64, 64, 64));     // dark shadow, outer top and left
    EXPECT_EQ(at(10, 0), rgb(64, 64, 64));
    EXPECT_EQ(at(1, 10), rgb(128, 128, 128));  // shadow, inner
    EXPECT_EQ(at(59, 10), rgb(64, 64, 64));    // outer right
    QTest::mouseRelease(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 15));
    EXPECT_EQ(at(0, 10), rgb(255, 255, 255));
    EXPECT_EQ(at(1, 10), rgb(192, 192, 192));
    EXPECT_EQ(m_events.count(QStringLiteral("Click")), 1);
}

TEST_F(Button, HeldAndOutsideMouseSequences)
{
    hover(QPoint(10, 10));
    // The first move over the button raises In before Move.
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("In"), QStringLiteral("Move")}));
    m_events.clear();
    QTest::mousePress(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Held inside: no MouseMove at all.
    QMouseEvent held(QEvent::MouseMove, QPointF(20, 12), m_button->mapToGlobal(QPointF(20, 12)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_button, &held);
    EXPECT_EQ(m_events, QStringList{QStringLiteral("Down")});
    // Held and moved outside: normal look, MouseMoveOut, MouseMove.
    QMouseEvent outside(QEvent::MouseMove, QPointF(90, 12), m_button->mapToGlobal(QPointF(90, 12)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_button, &outside);
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("Down"), QStringLiteral("Out"), QStringLiteral("Move")}));
    EXPECT_EQ(at(0, 10), rgb(255, 255, 255));
    // Released outside: not a click.
    QTest::mouseRelease(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(90, 12));
    EXPECT_EQ(m_events.count(QStringLiteral("Click")), 0);
    EXPECT_EQ(m_events.last(), QStringLiteral("Up"));
}

TEST_F(Button, StatePictureOfTheCurrentLookSurvivesEveryRedraw)
{
    givePictures(true);
    EXPECT_EQ(at(30, 15), rgb(255, 0, 0));
    hover(QPoint(10, 10));
    EXPECT_EQ(at(30, 15), rgb(0, 0, 255));
    m_button->setForeColor(0x0000FF);  // a redraw while hovering
    EXPECT_EQ(at(30, 15), rgb(0, 0, 255));
    m_button->enable(false);  // no disabled picture: the normal one, greyed
    // qGray(255, 0, 0) is (255 * 11) / 32 = 87. The greyed picture is then 128 + 87 / 2 = 128 + 43
    // = 171 on each channel.
    const int grey = 128 + qGray(255, 0, 0) / 2;
    EXPECT_EQ(at(30, 15), rgb(grey, grey, grey));
}

TEST_F(Button, EveryLookShowsAPictureEvenWithoutOneOfItsOwn)
{
    givePictures(false);
    const struct
    {
        const char *name;
        std::function<void()> look;
    } cases[] = {
        {"hover", [this] { hover(QPoint(10, 10)); }},
        {"pressed", [this] { QTest::mousePress(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)); }},
        {"focused", [this] {
             QTest::mouseRelease(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
             m_button->setFocus();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.look();
        EXPECT_EQ(at(30, 15), rgb(255, 0, 0));
    }
}

TEST_F(Button, MovesOverTheButtonDrawTheHoverLookOnce)
{
    givePictures(true);
    hover(QPoint(10, 10));
    // cacheKey stays the same only while image() hands back the same, unmodified image data, so an
    // equal key after the moves means no redraw happened.
    const qint64 drawn = m_button->image().cacheKey();
    m_events.clear();
    // x takes the values 11, 15, 19, 23, 27, 31, 35 and 39, which is eight moves and matches the
    // expected Move count.
    for (int x = 11; x < 40; x += 4)
        hover(QPoint(x, 12));
    EXPECT_EQ(m_button->image().cacheKey(), drawn);  // not drawn again
    EXPECT_EQ(m_events.count(QStringLiteral("Move")), 8);  // yet every move is reported
    EXPECT_EQ(at(30, 15), rgb(0, 0, 255));
    // (100, 10) lies outside the 60-pixel-wide button, so this move leaves it and the next one
    // enters again.
    hover(QPoint(100, 10));  // out and back in draws each look again
    EXPECT_EQ(at(30, 15), rgb(255, 0, 0));
    hover(QPoint(10, 10));
    EXPECT_EQ(at(30, 15), rgb(0, 0, 255));
}

TEST_F(Button, DoubleClickIsOneClick)
{
    m_events.clear();
    // As the window system delivers a double-click: press, release, double-click, release.
    QTest::mouseClick(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(QPoint(10, 10)), m_button->mapToGlobal(QPointF(QPoint(10, 10))), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_button, &second);
    QTest::mouseRelease(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(m_events.count(QStringLiteral("Click")), 1) << m_events.join(QLatin1Char(' ')).toStdString();
    // The next single click counts again.
    QTest::mouseClick(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(m_events.count(QStringLiteral("Click")), 2);
}

// The one method a host calls for the control's credit: a message box naming the control, closed by the user.
TEST_F(Button, AboutBoxShowsTheCreditUntilTheUserClosesIt)
{
    QString shown;
    {
        // The handler runs once the message box is shown. It requires a QMessageBox, keeps its
        // text and accepts it, which closes the box. The braces end the ModalAnswer before the
        // checks below.
        const ModalAnswer answer = whenModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            shown = box->text();
            box->accept();
        });
        m_button->aboutBox();
    }
    EXPECT_EQ(shown, QApplication::applicationName() + QStringLiteral(" button control"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Button, PropertiesKeepTheirOwnRules)
{
    // A nonzero value such as 5 reads back as true.
    m_button->setPlaySounds(5);
    EXPECT_TRUE(m_button->playSounds());
    QFont bold = m_button->controlFont();
    bold.setBold(true);
    // Making the control font bold does not change FontBold. Only setFontBold does, as the next
    // two checks show.
    m_button->setControlFont(bold);
    EXPECT_FALSE(m_button->fontBold());  // what FontBold was last set to
    m_button->setFontBold(true);
    EXPECT_TRUE(m_button->fontBold());
    // White blended with black gives 0x7F on each channel, which is (255 + 0) / 2 = 127 rounded
    // down.
    EXPECT_EQ(DrawnButton::blendColors(0xFFFFFF, 0), 0x7F7F7F);

    // Focus: the frame in the shadow colour for the plain look.
    m_button->setFocus();
    EXPECT_TRUE(m_button->focusFrameShown());
    EXPECT_EQ(m_button->focusFrameColor(), 0x80000010);

    m_button->setCaption(QStringLiteral("&Go"));
    m_button->setToolTip(QStringLiteral("Go on"));
    // Hovering is what makes the tool tip text readable, so it is checked after a move over the
    // button.
    hover(QPoint(5, 5));
    EXPECT_EQ(m_button->toolTipText(), QStringLiteral("Go on"));
    PropertyBag bag;
    // The bag written from this button is read into a new, unshown button. Caption, the sound flag
    // and the border style must all come back.
    m_button->writeProperties(bag);
    EXPECT_EQ(bag.readProperty(QStringLiteral("TooltipText")).toString(), QStringLiteral("Go on"));
    DrawnButton copy;
    copy.readProperties(bag);
    EXPECT_EQ(copy.caption(), QStringLiteral("&Go"));
    EXPECT_TRUE(copy.playSounds());
    EXPECT_EQ(copy.borderStyle(), 1);
}

}

namespace {

TEST(DrawnButtonTable, EveryPropertyFollowsItsTable)
{
    QWidget host;
    // Each button the factory makes is a child of host, so none becomes a top-level window. The
    // integers -1, 8, 99 and 100000 go to the table check.
    checkPropertyTable<DrawnButton>([&host] { return std::make_unique<DrawnButton>(&host); }, {-1, 8, 99, 100000});
}

}
