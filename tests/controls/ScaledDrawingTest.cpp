// Runs with two device pixels per pixel: the scale is set before the application starts.
#include "controls/DrawnButton.h"
#include "controls/DrawnPanel.h"
#include "tests/support/FixedPalette.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

const bool g_scaled = qputenv("QT_SCALE_FACTOR", "2");

// 2 x 2 blocks of device pixels that are not one colour: none when a drawing
// of one pixel per pixel is enlarged.
int mixedBlocks(const QImage &image, QRect area)
{
    int mixed = 0;
    for (int y = area.top() * 2; y < (area.top() + area.height()) * 2; y += 2)
        for (int x = area.left() * 2; x < (area.left() + area.width()) * 2; x += 2) {
            const QRgb p = image.pixel(x, y);
            mixed += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
        }
    return mixed;
}

// The dark pixels' columns, in device pixels, and how many of them start a stroke on an odd one.
int strokesStartingMidBlock(const QImage &image)
{
    int odd = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x)
            odd += qGray(image.pixel(x, y)) < 128 && qGray(image.pixel(x - 1, y)) >= 128 && x % 2 == 1;
    return odd;
}

TEST(ScaledDrawing, FolderCaptionsAreDrawnAtFullResolution)
{
    useFixedPalette();
    ASSERT_TRUE(g_scaled);
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    QWidget window;
    auto *panel = new DrawnPanel(&window);
    panel->setGeometry(0, 0, 120, 40);
    panel->setBackColor(0xFFFFFF);
    panel->setForeColor(0x000000);
    panel->setAppearance(1);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(14);
    panel->setControlFont(font);
    panel->setCaption(QStringLiteral("No. 42"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage image = panel->image();
    ASSERT_EQ(image.devicePixelRatio(), 2.0);
    ASSERT_EQ(image.size(), QSize(240, 80));
    EXPECT_GT(mixedBlocks(image, QRect(10, 8, 100, 24)), 30);
    EXPECT_GT(strokesStartingMidBlock(image), 10);
    // The border stays a whole pixel: its corner block is one colour.
    EXPECT_EQ(image.pixel(0, 0), image.pixel(1, 1));

    // What is shown on screen is that image, not an enlargement.
    const QImage shown = window.grab(QRect(0, 0, 120, 40)).toImage();
    EXPECT_EQ(shown.size(), QSize(240, 80));
    EXPECT_GT(mixedBlocks(shown, QRect(10, 8, 100, 24)), 30);
}

TEST(ScaledDrawing, ButtonPicturesKeepTheirFinePixelsInEveryLook)
{
    useFixedPalette();
    QWidget window;
    auto *button = new DrawnButton(&window);
    button->setBorderStyle(1);
    button->setMaskColor(0xC0C0C0);
    button->setUseMaskColor(true);
    button->setGeometry(10, 10, 30, 30);
    // A 10 x 10 picture of 20 x 20 device pixels in a checkerboard of single device pixels.
    QImage fine(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            fine.setPixel(x, y, (x + y) % 2 ? qRgb(200, 0, 0) : qRgb(0, 0, 200));
    fine.setDevicePixelRatio(2);
    button->setPicture(Picture::fromBitmap(fine));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QRect picture(10, 10, 10, 10);
    const int mixedNormal = mixedBlocks(button->image(), picture);
    EXPECT_EQ(mixedNormal, 100);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    EXPECT_EQ(mixedBlocks(button->image(), picture), 100) << "hover";
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(mixedBlocks(button->image(), picture), 100) << "pressed";
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

}
