/*
 * Checks how UserButton draws itself and which signals it sends, using a 60 x 30 bordered button
 * on an active window of its own. Each signal the button emits is appended as a word to `events`,
 * so a test can compare the exact order or count a kind. The drawn look is read pixel by pixel
 * from `Image()`. The tests drive the button with synthetic mouse and key events and then compare
 * both the event words and the colours against the palette set in `SetUp`. Two tests need no
 * window: one checks access keys on a button that is never drawn, and the other runs the shared
 * property-table check.
 */
#include "FixedPalette.h"
#include "PropertyBag.h"
#include "PropertyTableCheck.h"
#include "UserButton.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A plain 3-D button of 60 x 30 pixels on a window of its own.
class Button : public ::testing::Test
{
protected:
    // Parent of the button, so the button is deleted with the window; `button` is only a borrowed
    // pointer into it.
    QWidget window;
    UserButton *button = nullptr;
    // Signal names in the order they arrived; tests either compare the whole list or count one
    // name, and some clear it first to drop what `SetUp` and earlier steps produced.
    QStringList events;

    void SetUp() override
    {
        // Called before the button is created, so every colour compared below comes from the same
        // fixed palette and not from the desktop theme.
        UseFixedPalette();
        window.resize(200, 100);
        button = new UserButton(&window);
        button->SetBorderStyle(1);
        button->setGeometry(20, 20, 60, 30);
        // A named font at a fixed pixel size keeps caption drawing the same from run to run, which
        // the one-changed-row underline check depends on.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(12);
        button->SetFont(font);
        window.show();
        window.activateWindow();
        // Alt+S and Escape are sent to the window and only reach the button once the window is
        // active; if activation never happens, the ASSERT ends the test here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QObject::connect(button, &UserButton::Click, [this] { events << QStringLiteral("Click"); });
        QObject::connect(button, &UserButton::MouseMoveIn, [this] { events << QStringLiteral("In"); });
        QObject::connect(button, &UserButton::MouseMoveOut, [this] { events << QStringLiteral("Out"); });
        // The mouse signals carry int and float references; these handlers ignore them and record
        // only the signal's name.
        QObject::connect(button, &UserButton::MouseMove, [this](int &, int &, float &, float &) { events << QStringLiteral("Move"); });
        QObject::connect(button, &UserButton::MouseDown, [this](int &, int &, float &, float &) { events << QStringLiteral("Down"); });
        QObject::connect(button, &UserButton::MouseUp, [this](int &, int &, float &, float &) { events << QStringLiteral("Up"); });
    }
    static QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }
    // A mouse move with no button held, as the window system delivers it.
    void hover(QPoint at)
    {
        // Both the button and the buttons-held argument are NoButton, so the widget sees a plain
        // hover; the global position is mapped from the local one so that the two agree.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), button->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(button, &move);
    }
    // Forces the alpha byte to full so a pixel compares equal to the opaque value `qRgb` returns,
    // whatever alpha the image stores.
    QRgb at(int x, int y) const { return button->Image().pixel(x, y) | 0xFF000000; }
    // A red picture, and a blue one for the hover look when asked.
    void givePictures(bool hoverToo)
    {
        // The 8 x 8 pictures are checked at pixel (30, 15), the centre of the 60 x 30 button,
        // where the tests expect the picture to be drawn.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        button->SetPicture(StdPicture::FromBitmap(red));
        if (!hoverToo)
            return;
        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        button->SetHoverPicture(StdPicture::FromBitmap(blue));
    }
};

// Compares the caption drawn with and without an ampersand, then presses Alt+S and checks that
// Click runs once, with the pressed look on screen while it runs and the normal look afterwards.
TEST_F(Button, AccessKeyUnderlinesAndRunsOneWholeClick)
{
    button->SetCaption(QStringLiteral("Save"));
    const QImage plain = button->Image();
    button->SetCaption(QStringLiteral("&Save"));
    const QImage keyed = button->Image();
    EXPECT_EQ(button->AccessKeys(), QStringLiteral("S"));
    int changedRows = 0;
    // Columns 0–1 and the last two are skipped so that border pixels never count as a change; a
    // row counts once no matter how many of its pixels differ.
    for (int y = 0; y < plain.height(); ++y) {
        bool rowChanged = false;
        for (int x = 2; x < plain.width() - 2; ++x)
            rowChanged |= plain.pixel(x, y) != keyed.pixel(x, y);
        changedRows += rowChanged;
    }
    EXPECT_EQ(changedRows, 1);  // the underline and nothing else

    QStringList looks;
    // Records the border pixel at the moment Click is handled, as hex text, because by the time
    // keyClick returns the look is already normal again.
    QObject::connect(button, &UserButton::Click, [&] { looks << QString::number(at(0, 10), 16); });
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(events.count(QStringLiteral("Click")), 1);
    ASSERT_EQ(looks.size(), 1);
    EXPECT_EQ(at(0, 10), rgb(255, 255, 255));           // normal again afterwards
    EXPECT_EQ(looks.first(), QString::number(rgb(64, 64, 64), 16));  // pressed while Click ran
}

// With Cancel set, QChar(27) (Escape) is appended after the caption's key; without an ampersand,
// Escape is the only key, and pressing it gives one Click.
TEST_F(Button, CancelAddsEscapeToTheAccessKeys)
{
    button->SetCancel(true);
    button->SetCaption(QStringLiteral("&Cancel"));
    EXPECT_EQ(button->AccessKeys(), QStringLiteral("C") + QChar(27));
    button->SetCaption(QStringLiteral("Cancel"));
    EXPECT_EQ(button->AccessKeys(), QString(QChar(27)));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(events.count(QStringLiteral("Click")), 1);
    // An empty caption draws nothing and keeps the keys.
    button->SetCaption(QString());
    EXPECT_EQ(button->AccessKeys(), QString(QChar(27)));
}

// A bare button with no parent and no SetUp: the expected keys show that AccessKeys follows
// Caption and Cancel without any painting.
TEST(ButtonKeys, KeysFollowTheCaptionAndCancelWithoutADrawing)
{
    // Never shown, never drawn: the keys are there all the same.
    UserButton button;
    button.SetCancel(true);
    EXPECT_EQ(button.AccessKeys(), QString(QChar(27)));
    button.SetCaption(QStringLiteral("&Quit"));
    EXPECT_EQ(button.AccessKeys(), QStringLiteral("Q") + QChar(27));
    button.SetCancel(false);
    EXPECT_EQ(button.AccessKeys(), QStringLiteral("Q"));
}

// Figure 6 takes the corners out of the mask and draws no border lines; figure 9 keeps the mask it
// had; figure 0 gives back the full rectangle with the highlight on the top edge; figure 1 cuts
// (0, 0) but keeps (5, 0).
TEST_F(Button, FiguresCutTheWindowAndOnlySomeHaveBorderLines)
{
    button->SetFigure(6);
    EXPECT_TRUE(button->mask().contains(QPoint(30, 15)));
    EXPECT_FALSE(button->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(button->mask().contains(QPoint(59, 29)));
    // No border lines: the top edge's middle shows the button face.
    EXPECT_EQ(at(30, 0), rgb(192, 192, 192));
    button->SetFigure(9);
    EXPECT_FALSE(button->mask().contains(QPoint(0, 0)));  // the region stays
    button->SetFigure(0);
    EXPECT_TRUE(button->mask().contains(QPoint(0, 0)));
    EXPECT_EQ(at(30, 0), rgb(255, 255, 255));  // highlight along the top
    button->SetFigure(1);
    EXPECT_FALSE(button->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(button->mask().contains(QPoint(5, 0)));
}

// The pressed look puts the 64-grey dark shadow on the outer ring, at the left, top and right, and
// the 128-grey shadow one pixel in; the release restores highlight and face and counts as one
// Click.
TEST_F(Button, PlainButtonPressedByTheMouseShowsBothShadows)
{
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 15));
    EXPECT_EQ(at(0, 10), rgb(64, 64, 64));     // dark shadow, outer top and left
    EXPECT_EQ(at(10, 0), rgb(64, 64, 64));
    EXPECT_EQ(at(1, 10), rgb(128, 128, 128));  // shadow, inner
    EXPECT_EQ(at(59, 10), rgb(64, 64, 64));    // outer right
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 15));
    EXPECT_EQ(at(0, 10), rgb(255, 255, 255));
    EXPECT_EQ(at(1, 10), rgb(192, 192, 192));
    EXPECT_EQ(events.count(QStringLiteral("Click")), 1);
}

// Walks through hover, press, a held move inside, a held move outside and a release outside,
// checking the event words after each step.
TEST_F(Button, HeldAndOutsideMouseSequences)
{
    // The first hover is reported twice: the entry into the button, then the move itself.
    hover(QPoint(10, 10));
    EXPECT_EQ(events, (QStringList{QStringLiteral("In"), QStringLiteral("Move")}));
    events.clear();
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Held inside: no MouseMove at all.
    QMouseEvent held(QEvent::MouseMove, QPointF(20, 12), button->mapToGlobal(QPointF(20, 12)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &held);
    EXPECT_EQ(events, QStringList{QStringLiteral("Down")});
    // Held and moved outside: normal look, MouseMoveOut, MouseMove.
    QMouseEvent outside(QEvent::MouseMove, QPointF(90, 12), button->mapToGlobal(QPointF(90, 12)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &outside);
    EXPECT_EQ(events, (QStringList{QStringLiteral("Down"), QStringLiteral("Out"), QStringLiteral("Move")}));
    EXPECT_EQ(at(0, 10), rgb(255, 255, 255));
    // Released outside: not a click.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(90, 12));
    EXPECT_EQ(events.count(QStringLiteral("Click")), 0);
    EXPECT_EQ(events.last(), QStringLiteral("Up"));
}

// The hover picture replaces the normal one and is still shown after a redraw triggered by a
// colour change.
TEST_F(Button, StatePictureOfTheCurrentLookSurvivesEveryRedraw)
{
    givePictures(true);
    EXPECT_EQ(at(30, 15), rgb(255, 0, 0));
    hover(QPoint(10, 10));
    EXPECT_EQ(at(30, 15), rgb(0, 0, 255));
    button->SetForeColor(0x0000FF);  // a redraw while hovering
    EXPECT_EQ(at(30, 15), rgb(0, 0, 255));
    button->SetEnabled(false);  // no disabled picture: the normal one, greyed
    // For red, qGray gives (255·11)/32 = 87; half of that is 43, so the greyed pixel is expected
    // at 128 + 43 = 171 in every channel.
    const int grey = 128 + qGray(255, 0, 0) / 2;
    EXPECT_EQ(at(30, 15), rgb(grey, grey, grey));
}

// With only a normal picture set, the hover, pressed and focused looks must all still show it.
TEST_F(Button, EveryLookShowsAPictureEvenWithoutOneOfItsOwn)
{
    givePictures(false);
    const struct
    {
        const char *name;
        std::function<void()> look;
    } cases[] = {
        {"hover", [this] { hover(QPoint(10, 10)); }},
        {"pressed", [this] { QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)); }},
        {"focused", [this] {
             QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
             button->setFocus();
         }},
    };
    // The cases run in order and each starts from the state the previous one left behind, which is
    // why the focused case first releases the press.
    for (const auto &c : cases) {
        c.look();
        EXPECT_EQ(at(30, 15), rgb(255, 0, 0)) << c.name;
    }
}

// Moving around inside the button must not redraw it but must report every move.
TEST_F(Button, MovesOverTheButtonDrawTheHoverLookOnce)
{
    givePictures(true);
    hover(QPoint(10, 10));
    // The image's cacheKey identifies this exact drawing; if the hover look were drawn again, the
    // key would change.
    const qint64 drawn = button->Image().cacheKey();
    events.clear();
    // x runs 11, 15, …, 39: eight moves, which matches the eight Move events expected.
    for (int x = 11; x < 40; x += 4)
        hover(QPoint(x, 12));
    EXPECT_EQ(button->Image().cacheKey(), drawn);  // not drawn again
    EXPECT_EQ(events.count(QStringLiteral("Move")), 8);  // yet every move is reported
    EXPECT_EQ(at(30, 15), rgb(0, 0, 255));
    // (100, 10) lies beyond the 60-pixel width, so the button leaves the hover look and draws the
    // normal picture.
    hover(QPoint(100, 10));  // out and back in draws each look again
    EXPECT_EQ(at(30, 15), rgb(255, 0, 0));
    hover(QPoint(10, 10));
    EXPECT_EQ(at(30, 15), rgb(0, 0, 255));
}

// Press, release, double-click and release, as the window system delivers them, must give exactly
// one Click, and a later single click must count again.
TEST_F(Button, DoubleClickIsOneClick)
{
    events.clear();
    // As the window system delivers a double-click: press, release, double-click, release.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(QPoint(10, 10)), button->mapToGlobal(QPointF(QPoint(10, 10))), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &second);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // On failure, the whole event sequence is printed to show where an extra or missing Click came
    // from.
    EXPECT_EQ(events.count(QStringLiteral("Click")), 1) << events.join(QLatin1Char(' ')).toStdString();
    // The next single click counts again.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(events.count(QStringLiteral("Click")), 2);
}

// Each property keeps its own reading rule, independent of related properties.
TEST_F(Button, PropertiesKeepTheirOwnRules)
{
    // Any nonzero value reads back as true.
    button->SetPlaySounds(5);
    EXPECT_TRUE(button->PlaySounds());
    QFont bold = button->Font();
    bold.setBold(true);
    button->SetFont(bold);
    // A bold font set through SetFont does not change FontBold, which reports only its own setter.
    EXPECT_FALSE(button->FontBold());  // what FontBold was last set to
    button->SetFontBold(true);
    EXPECT_TRUE(button->FontBold());
    // Averaging white and black channel by channel gives (255 + 0) / 2 = 127 = 0x7F.
    EXPECT_EQ(UserButton::BlendColors(0xFFFFFF, 0), 0x7F7F7F);

    // Focus: the frame in the shadow colour for the plain look.
    button->setFocus();
    EXPECT_TRUE(button->FocusFrameShown());
    EXPECT_EQ(button->FocusFrameColor(), 0x80000010);

    button->SetCaption(QStringLiteral("&Go"));
    button->setToolTip(QStringLiteral("Go on"));
    hover(QPoint(5, 5));
    EXPECT_EQ(button->ToolTipText(), QStringLiteral("Go on"));
    // Writes the button into a bag and reads it into a second button, checking caption, sound flag
    // and border style after the round trip and the tooltip under the key "TooltipText".
    PropertyBag bag;
    button->WriteProperties(bag);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("TooltipText")).toString(), QStringLiteral("Go on"));
    UserButton copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Caption(), QStringLiteral("&Go"));
    EXPECT_TRUE(copy.PlaySounds());
    EXPECT_EQ(copy.BorderStyle(), 1);
}

}

namespace {

// Every button the factory makes has `host` as its parent and is also owned by the unique_ptr;
// deleting it removes it from `host`. The value list is handed to the generic check unchanged.
TEST(UserButtonTable, EveryPropertyFollowsItsTable)
{
    QWidget host;
    // Listed here for a single test, in a namespace of its own.
    CheckPropertyTable<UserButton>([&host] { return std::make_unique<UserButton>(&host); }, {-1, 8, 99, 100000});
}

}
