/*
 * Checks how a window's placement text, bar-separated LEFT, TOP, WIDTH and HEIGHT items in twips,
 * is parsed, written from a window and applied back to one. parseCoordinates is tested on its own
 * against a current size that fills in what the text leaves out. coordinatesText and
 * setWindowCoordinates are tested on real QWidgets, through maximized and minimized states, a
 * round trip of the outer frame, and a placement that falls off every screen.
 */
#include "app/WindowPlacement.h"
#include "platform/gui/Twips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

TEST(Placement, ParsesItemsInAnyOrderAndSkipsMalformedOnes)
{
    // The size a parse keeps when WIDTH or HEIGHT is missing, unreadable or not positive.
    const QSize current(9000, 6000);
    // Expected rectangles hold the values as written, unconverted; negative LEFT and TOP become 0,
    // items without a key and value or with an unknown key are skipped, and fractions are rounded,
    // so 100.6 gives 101 and 2.5 gives 2.
    const struct
    {
        const char *value;
        QRect expected;
    } cases[] = {
        {"LEFT=1200|TOP=900|WIDTH=9600|HEIGHT=7215", QRect(1200, 900, 9600, 7215)},
        {"HEIGHT=7215|WIDTH=9600|TOP=900|LEFT=1200", QRect(1200, 900, 9600, 7215)},
        {" left = 300 |top=200", QRect(300, 200, 9000, 6000)},
        {"LEFT=-450|TOP=-15|WIDTH=3000|HEIGHT=2000", QRect(0, 0, 3000, 2000)},
        {"LEFT=10|WIDTH=0|HEIGHT=-5", QRect(10, 0, 9000, 6000)},
        {"LEFT=abc|TOP=50", QRect(0, 50, 9000, 6000)},
        {"LEFT|TOP=50||SIZE=7|=3", QRect(0, 50, 9000, 6000)},
        {"nothing usable", QRect(0, 0, 9000, 6000)},
        {"LEFT=100.6|TOP=2.5", QRect(101, 2, 9000, 6000)},
        // Values no screen has count as no placement at all.
        {"LEFT=1e30|TOP=0", QRect()},
        {"LEFT=0|TOP=nan", QRect()},
        {"LEFT=0|WIDTH=inf", QRect()},
        {"LEFT=0|HEIGHT=-inf", QRect()},
        {"LEFT=0|WIDTH=2000000000", QRect()},
    };
    // SCOPED_TRACE puts the failing input text into any failure message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(parseCoordinates(QString::fromLatin1(c.value), current), c.expected);
    }
}

TEST(Placement, AbsurdValuesLeaveTheWindowAlone)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    const QRect before = window.geometry();
    // One absurd item refuses the whole text and leaves the geometry as it was; the next call
    // shows a sane text is still applied afterwards.
    EXPECT_FALSE(setWindowCoordinates(&window, QStringLiteral("LEFT=0|TOP=0|WIDTH=2000000000|HEIGHT=1e30")));
    EXPECT_EQ(window.geometry(), before);
    EXPECT_TRUE(setWindowCoordinates(&window, QStringLiteral("LEFT=1500|TOP=1500|WIDTH=6000|HEIGHT=4500")));
}

TEST(Placement, ValueFollowsTheWindowState)
{
    QWidget window;
    window.setGeometry(80, 60, 400, 300);
    // Here a pixel is 15 twips: 80, 60, 400 and 300 pixels are written as 1200, 900, 6000 and
    // 4500.
    EXPECT_EQ(coordinatesText(&window), QStringLiteral("LEFT=1200|TOP=900|WIDTH=6000|HEIGHT=4500"));
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(coordinatesText(&window), QStringLiteral("2"));
    window.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    EXPECT_EQ(coordinatesText(&window), QString());
}

TEST(Placement, RestoringASavedValueGivesTheSameOuterRectangle)
{
    QWidget window;
    window.setGeometry(33, 44, 321, 234);
    // Shown so that the frame exists; comparing frameGeometry checks that the outer rectangle,
    // decorations included, comes back.
    window.show();
    const QString saved = coordinatesText(&window);
    const QRect before = window.frameGeometry();
    window.setGeometry(0, 0, 100, 100);
    setWindowCoordinates(&window, saved);
    EXPECT_EQ(window.frameGeometry(), before);
}

TEST(Placement, WindowOffEveryScreenComesBackOntoThePrimaryOne)
{
    QWidget window;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A left edge 2000 pixels past the primary screen's right edge, turned into twips.
    const int farRight = Twips::fromPixelsX(screen.right() + 2000);
    setWindowCoordinates(&window, QStringLiteral("LEFT=%1|TOP=600|WIDTH=6000|HEIGHT=4500").arg(farRight));
    EXPECT_TRUE(screen.intersects(window.frameGeometry()));
    // Moving back keeps the size: 6000 by 4500 twips is 400 by 300 pixels.
    EXPECT_EQ(window.size(), QSize(400, 300));

    // Partly visible stays where it is.
    const int nearRight = Twips::fromPixelsX(screen.right() - 50);
    setWindowCoordinates(&window, QStringLiteral("LEFT=%1|TOP=600|WIDTH=6000|HEIGHT=4500").arg(nearRight));
    // Compared in pixels: a window still partly on the screen lands exactly where the text put it.
    EXPECT_EQ(window.x(), screen.right() - 50);
}

}
