/*
 * Tests SplashWindow: `load` shows nothing at once and reports whether this is the only running
 * instance, and `showWhileWaiting` creates the title labels and shows the window. The background
 * is painted as horizontal bands of blue that darken toward black. A second instance shows nothing
 * and sends an activation request to the first through SingleInstance.
 */
#include "dialogs/SplashWindow.h"
#include "platform/gui/SingleInstance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>

namespace {

TEST(SplashWindow, ShowsShadowedTitleAndVersionOnBlueBands)
{
    QWidget owner;
    // Loaded with an owner, and only shown later by showWhileWaiting.
    SplashWindow splash;
    ASSERT_TRUE(splash.load(&owner));
    EXPECT_FALSE(splash.isVisible());  // a quick start shows nothing and makes no labels
    EXPECT_EQ(splash.titleLabels[0], nullptr);
    splash.showWhileWaiting();
    EXPECT_TRUE(splash.isVisible());
    // Labels 0 and 1 carry the same title text, and label 2 the version.
    EXPECT_EQ(splash.titleLabels[0]->text(), QStringLiteral("Quillbox"));
    EXPECT_EQ(splash.titleLabels[1]->text(), QStringLiteral("Quillbox"));
    EXPECT_EQ(splash.titleLabels[2]->text(), QStringLiteral("Version 1.0"));  // the project's version, 1.0.0
    for (QLabel *label : splash.titleLabels)
        EXPECT_EQ(label->font().family(), QStringLiteral("Times New Roman"));

    // Rounded corners: the corner pixel is cut away, the middle is not.
    EXPECT_FALSE(splash.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(splash.mask().contains(QPoint(splash.width() - 1, splash.height() - 1)));
    EXPECT_TRUE(splash.mask().contains(QPoint(splash.width() / 2, 2)));
}

// At 700 pixels high, the 70 bands are 10 pixels each, and the blue drops by 2 per band from 128
// and stops at 0: row 325 lies in band 32, so 128 − 64 = 64, and row 640 starts band 64 at 0.
TEST(SplashWindow, SeventyBandsDarkenFromBlue128)
{
    SplashWindow splash;
    splash.resize(300, 700);
    for (QLabel *label : splash.titleLabels)
        EXPECT_EQ(label, nullptr);  // the labels come with the first showing
    // grab() paints the window into an image without showing it, so no labels are created here.
    const QImage image = splash.grab().toImage();
    ASSERT_EQ(image.height(), 700);
    const struct
    {
        int y;
        int blue;
    } rows[] = {{0, 128}, {9, 128}, {10, 126}, {19, 126}, {325, 64}, {639, 2}, {640, 0}, {699, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(::testing::Message() << "row " << row.y);
        const QColor c = image.pixelColor(150, row.y);
        EXPECT_EQ(c.blue(), row.blue);
        EXPECT_EQ(c.red(), 0);
        EXPECT_EQ(c.green(), 0);
    }
    // bandBlue counts bands from 1: band 1 gives 128, and band 65 gives 128 − 2·64 = 0.
    EXPECT_EQ(SplashWindow::bandBlue(1), 128);
    EXPECT_EQ(SplashWindow::bandBlue(65), 0);
    EXPECT_EQ(SplashWindow::bandBlue(70), 0);
}

TEST(SplashWindow, SecondInstanceShowsNothingAndWakesTheFirst)
{
    // Claims the same key that SplashWindow uses, so that `load` finds another instance already
    // running.
    SingleInstance running(SplashWindow::instanceKey());
    ASSERT_TRUE(running.claim());
    QSignalSpy asked(&running, &SingleInstance::activationRequested);

    QWidget owner;
    SplashWindow splash;
    EXPECT_FALSE(splash.load(&owner));
    EXPECT_FALSE(splash.isVisible());
    // Waits up to 2000 ms for the request, which may arrive through the event loop after `load`
    // returns.
    EXPECT_TRUE(asked.wait(2000));
}

}
