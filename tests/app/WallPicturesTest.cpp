// The wall and a note window as they looked when the drawing was last
// changed on purpose: compared pixel for pixel with pictures kept beside
// this file, at one device pixel per pixel or, built as the scaled test, at two.
#include "app/MainWindow.h"
#include "notewindow/NoteWindow.h"
#include "tests/app/WallFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

#ifndef WALL_PICTURE_SCALE
#define WALL_PICTURE_SCALE 1
#endif
const bool g_scaled = WALL_PICTURE_SCALE == 1 || qputenv("QT_SCALE_FACTOR", QByteArray::number(WALL_PICTURE_SCALE));

// Compares image with the kept picture name; on a difference the image is
// written beside the test program, for a look or to become the new picture.
void expectSameAsKept(const QImage &image, const QString &name)
{
    const QString kept = QStringLiteral(WALL_PICTURES_DIR "/") + name;
    const QString seen = QDir(QStringLiteral(WALL_PICTURES_SEEN)).filePath(name);
    const QImage expected = QImage(kept).convertToFormat(QImage::Format_RGB32);
    const QImage actual = image.convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral(WALL_PICTURES_SEEN));
    if (expected.isNull()) {
        actual.save(seen);
        ADD_FAILURE() << "no kept picture " << kept.toStdString() << "; what was drawn is in " << seen.toStdString();
        return;
    }
    ASSERT_EQ(actual.size(), expected.size()) << name.toStdString();
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < actual.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x)
            if (a[x] != e[x] && differing++ == 0)
                first = QPoint(x, y);
    }
    if (differing > 0)
        actual.save(seen);
    EXPECT_EQ(differing, 0) << name.toStdString() << ": first at (" << first.x() << ", " << first.y()
                            << "); what was drawn is in " << seen.toStdString();
}

QString scaled(const char *name)
{
    return QStringLiteral("%1-%2x.png").arg(QLatin1String(name)).arg(WALL_PICTURE_SCALE);
}

TEST_F(Wall, LooksAsKept)
{
    ASSERT_TRUE(g_scaled);
    ASSERT_EQ(qApp->devicePixelRatio(), double(WALL_PICTURE_SCALE));
    // No caret blinking in the note window: it is drawn, always.
    QApplication::setCursorFlashTime(0);
    // A long title that ends with "…", one with an "&", and a note with text to show.
    const struct
    {
        int number;
        const char *title, *shortText, *body;
    } notes[] = {
        {2, "A title far too long for its folder to hold whole", "", ""},
        {3, "Fish & Chips", "", ""},
        {16, "No. 16", "Short text \xc3\xa9\xc3\x9f", "First line\r\nSecond line, a little longer\r\n\r\n\tafter a tab"},
    };
    for (const auto &n : notes) {
        const Note base = stored(n.number);
        Note changed = base;
        changed.title = QString::fromUtf8(n.title);
        changed.shortText = QString::fromUtf8(n.shortText);
        changed.body = QString::fromUtf8(n.body);
        ASSERT_EQ(m_window->notes().writeNote(changed, base).status, NoteWrite::Written);
    }
    m_window->wall()->showFolders(m_window->notes().readFolders());
    m_window->resize(632, 454);
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    // The first folder has the focus, with its frame.
    QApplication::processEvents();
    expectSameAsKept(m_window->wall()->viewport()->grab().toImage(), scaled("wall"));
    // A note window on a folder of the second row.
    m_window->folderClick(15);
    NoteWindow &window = note();
    // The spelling check marks words when it gets to them, sooner or later: the picture is of the drawing.
    window.setSpellingOn(false);
    window.resize(420, 300);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    expectSameAsKept(window.grab().toImage(), scaled("note"));
}

}
