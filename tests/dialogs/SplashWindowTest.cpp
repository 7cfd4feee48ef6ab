#include "platform/gui/SingleInstance.h"
#include "dialogs/SplashWindow.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(SplashWindow, ShowsShadowedTitleAndVersionOnBlueBands)
{
    QWidget owner;
    SplashWindow titel;
    ASSERT_TRUE(titel.load(&owner));
    EXPECT_FALSE(titel.isVisible());  // a quick start shows nothing and makes no labels
    EXPECT_EQ(titel.bezTitel[0], nullptr);
    titel.showWhileWaiting();
    EXPECT_TRUE(titel.isVisible());
    EXPECT_EQ(titel.bezTitel[0]->text(), QStringLiteral("Quillbox"));
    EXPECT_EQ(titel.bezTitel[1]->text(), QStringLiteral("Quillbox"));
    EXPECT_EQ(titel.bezTitel[2]->text(), QStringLiteral("Version 1.0"));  // the project's version, 1.0.0
    for (QLabel *label : titel.bezTitel)
        EXPECT_EQ(label->font().family(), QStringLiteral("Times New Roman"));

    // Rounded corners: the corner pixel is cut away, the middle is not.
    EXPECT_FALSE(titel.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(titel.mask().contains(QPoint(titel.width() - 1, titel.height() - 1)));
    EXPECT_TRUE(titel.mask().contains(QPoint(titel.width() / 2, 2)));
}

TEST(SplashWindow, SeventyBandsDarkenFromBlue128)
{
    SplashWindow titel;
    titel.resize(300, 700);
    for (QLabel *label : titel.bezTitel)
        EXPECT_EQ(label, nullptr);  // the labels come with the first showing
    const QImage image = titel.grab().toImage();
    ASSERT_EQ(image.height(), 700);
    const struct
    {
        int y;
        int blue;
    } rows[] = {{0, 128}, {9, 128}, {10, 126}, {19, 126}, {325, 64}, {639, 2}, {640, 0}, {699, 0}};
    for (const auto &row : rows) {
        const QColor c = image.pixelColor(150, row.y);
        EXPECT_EQ(c.blue(), row.blue) << "row " << row.y;
        EXPECT_EQ(c.red(), 0);
        EXPECT_EQ(c.green(), 0);
    }
    EXPECT_EQ(SplashWindow::bandBlue(1), 128);
    EXPECT_EQ(SplashWindow::bandBlue(65), 0);
    EXPECT_EQ(SplashWindow::bandBlue(70), 0);
}

TEST(SplashWindow, SecondInstanceShowsNothingAndWakesTheFirst)
{
    SingleInstance running(SplashWindow::instanceKey());
    ASSERT_TRUE(running.claim());
    QSignalSpy asked(&running, &SingleInstance::activationRequested);

    QWidget owner;
    SplashWindow titel;
    EXPECT_FALSE(titel.load(&owner));
    EXPECT_FALSE(titel.isVisible());
    EXPECT_TRUE(asked.wait(2000));
}

}
