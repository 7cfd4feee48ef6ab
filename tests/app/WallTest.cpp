/*
 * Exercises the note wall in MainWindow through the Wall fixture. It covers the folders' captions,
 * tips and layout, and the clicks and keys that move focus and open notes. It also covers how
 * folders draw ahead of or after a paint, where the note window opens, and how edits reach the
 * notes database, or the recovery store when the file stays locked at shut-down. Row, page and
 * scroll arithmetic is worked from the 45 x 151 pixel folder size, with the fixture's at() and
 * wallWidth() compared against those positions.
 */
#include "app/FolderWall.h"
#include "app/MainWindow.h"
#include "controls/DrawnPanel.h"
#include "controls/NoteTextEdit.h"
#include "controls/PropertyBag.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "notesdb/NotesIdentity.h"
#include "notesdb/RecoveryStore.h"
#include "notewindow/NoteWindow.h"
#include "platform/core/FileSystem.h"
#include "platform/gui/Twips.h"
#include "tests/app/WallFixture.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenModal.h"
#include "util/WindowHelpers.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QInputDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

TEST_F(Wall, EveryNoteIsAFolderWithItsTitleTipAndTag)
{
    // One folder per note, 88 in all; the loop samples the first, a middle and the last folder.
    ASSERT_EQ(m_window->wall()->count(), 88);
    for (int i : {0, 41, 87}) {
        const DrawnPanel *f = m_window->folder(i);
        EXPECT_TRUE(f->isVisible()) << i;
        // Captions are one-based: folder index i shows "No. i+1", and noteAt(i) gives note i+1, so
        // folder 0 holds note 1.
        EXPECT_EQ(f->caption(), QStringLiteral("No. %1").arg(i + 1));
        EXPECT_EQ(f->toolTip(), f->caption());
        EXPECT_EQ(f->accessibleName(), f->caption());
        EXPECT_EQ(m_window->wall()->noteAt(i), i + 1);
        // Both sides divide by 15: 675 / 15 = 45 and 2265 / 15 = 151.
        EXPECT_EQ(f->size(), QSize(45, 151));  // 675 x 2265 twips
        EXPECT_EQ(f->captionAreaBackColor(), 0xC0FFFF);
        EXPECT_EQ(f->controlStyle(), 1);
    }
    // The designed window shows three full rows of fourteen.
    m_window->resize(632, 454);
    // The resize must reach the wall before layoutFolders runs, or the layout would use the old
    // width.
    QApplication::processEvents();
    m_window->wall()->layoutFolders();
    // At 632 pixels, 14 folders fit (14 x 45 = 630), so folder 13 ends the first row at x 585 and
    // folder 14 opens the second at y 151.
    EXPECT_EQ(at(13), QPoint(13 * 45, 0));
    EXPECT_EQ(at(14), QPoint(0, 151));
    EXPECT_EQ(at(41), QPoint(13 * 45, 302));
}

TEST_F(Wall, RowsFollowTheVisibleWidth)
{
    // Each case sets a visible width and where folders 1 and 2 land: at 90, folder 1 fits (45 + 45
    // = 90) but folder 2 would need 135; at 89 even folder 1 wraps; at 1280, 1280 / 45 gives 28 a
    // row.
    const struct
    {
        const char *name;
        int width;
        QPoint second;
        QPoint third;
    } cases[] = {
        {"exactly x + 2w stays on the row", 90, QPoint(45, 0), QPoint(0, 151)},
        {"one pixel less starts a new row", 89, QPoint(0, 151), QPoint(0, 302)},
        {"narrower than a folder: the first row stays empty", 30, QPoint(0, 302), QPoint(0, 453)},
        {"wide: rows of twenty-eight", 1280, QPoint(45, 0), QPoint(90, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        wallWidth(c.width);
        EXPECT_EQ(at(1), c.second);
        EXPECT_EQ(at(2), c.third);
    }
    // A width below 45 pushes even folder 0 down to the second row, leaving the first empty.
    wallWidth(30);
    EXPECT_EQ(at(0), QPoint(0, 151));
    wallWidth(1280);
    // After the narrow layout, folder 28 must start row two at x 0, so each layout starts again
    // rather than keeping old positions.
    EXPECT_EQ(at(28), QPoint(0, 151));  // recomputed from the left edge
    // 87 = 3 x 28 + 3, so the last folder is in row 3 (y 453) at column 3 (x 135).
    EXPECT_EQ(at(87), QPoint(3 * 45, 453));
}

TEST_F(Wall, ClickWritesThePreviousNoteOntoItsOwnFolder)
{
    // Folder index 2 opens note 3, and the wall records index 2 as the active folder.
    m_window->folder(2)->click();
    ASSERT_EQ(note().cursorId(), QStringLiteral("3"));
    EXPECT_EQ(note().title(), QStringLiteral("No. 3"));
    EXPECT_EQ(m_window->activeFolder(), 2);
    // Field 0 is what the folder later shows as its tooltip and what is stored as the note's short
    // text.
    note().fieldEdit(0)->setText(QStringLiteral("milk, bread"));
    // Set up before changeTitle so the input dialog it opens is answered with the new title and
    // accepted.
    const ModalAnswer answer = whenModal([](QWidget *modal) {
        qobject_cast<QInputDialog *>(modal)->setTextValue(QStringLiteral("Groceries"));
        qobject_cast<QDialog *>(modal)->accept();
    });
    note().changeTitle();

    // The point (20, 140) lies inside the 45 x 151 folder. Switching to note 6 first writes note
    // 3's edits: folder 2's caption and tip change, its short text is stored, and the newly shown
    // note starts unchanged.
    QTest::mouseClick(m_window->folder(5), Qt::LeftButton, Qt::NoModifier, QPoint(20, 140));
    EXPECT_EQ(m_window->folder(2)->caption(), QStringLiteral("Groceries"));
    EXPECT_EQ(m_window->folder(2)->toolTip(), QStringLiteral("milk, bread"));
    EXPECT_EQ(m_window->folder(5)->caption(), QStringLiteral("No. 6"));
    EXPECT_EQ(note().cursorId(), QStringLiteral("6"));
    EXPECT_EQ(m_window->activeFolder(), 5);
    EXPECT_FALSE(note().dataHasChanged());
    EXPECT_EQ(stored(3).shortText, QStringLiteral("milk, bread"));
}

TEST_F(Wall, ClickOnTheShownNoteWithChangesKeepsThem)
{
    // A second click on the folder already shown does not reload the note, so the unsaved body and
    // the changed flag survive.
    m_window->folderClick(7);
    note().fieldEdit(1)->setText(QStringLiteral("not saved yet"));
    m_window->folderClick(7);
    EXPECT_EQ(note().currentNote().body, QStringLiteral("not saved yet"));
    EXPECT_TRUE(note().dataHasChanged());
}

TEST_F(Wall, ClickDuringAWriteIsCarriedOutAfterIt)
{
    {
        // While the hold lives the database is busy, so the click returns at once without
        // switching notes.
        const NotesDatabase::BusyHold writing = m_window->notes().holdBusy();
        m_window->folderClick(4);
        EXPECT_EQ(m_window->activeFolder(), 0);  // nothing yet, and nothing blocked
    }
    // Once the hold ends, the deferred click runs; the wait allows up to 2000 ms for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->activeFolder() == 4; }, 2000));
    EXPECT_EQ(note().cursorId(), QStringLiteral("5"));
}

TEST_F(Wall, HomeEndAndPageKeysWalkTheWallAndKeepTheFocusInView)
{
    wallWidth(632);  // fourteen folders a row
    // A page is 14 folders times the number of whole rows the viewport shows, and never less than
    // one row.
    const int page = 14 * std::max(1, m_window->wall()->viewport()->height() / 151);
    const struct
    {
        const char *name;
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int to;
    } cases[] = {
        {"Home: start of the row", 17, Qt::Key_Home, Qt::NoModifier, 14},
        {"End: end of the row", 17, Qt::Key_End, Qt::NoModifier, 27},
        {"End on the short last row", 85, Qt::Key_End, Qt::NoModifier, 87},
        {"Ctrl+Home: the first folder", 60, Qt::Key_Home, Qt::ControlModifier, 0},
        {"Ctrl+End: the last folder", 3, Qt::Key_End, Qt::ControlModifier, 87},
        {"Page Down: a screen of rows", 2, Qt::Key_PageDown, Qt::NoModifier, 2 + page},
        {"Page Down near the end: the last row", 75, Qt::Key_PageDown, Qt::NoModifier, 87},
        {"Page Up: a screen of rows", 50, Qt::Key_PageUp, Qt::NoModifier, 50 - page},
        {"Page Up near the start: the first row", 20, Qt::Key_PageUp, Qt::NoModifier, 6},
    };
    // Folder 85 sits in the short last row 84..87, so End reaches 87. Folder 20 is column 6 of row
    // 1, so Page Up stops in the first row at column 6 whatever the page size.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_window->folder(c.from)->setFocus();
        QTest::keyClick(m_window->folder(c.from), c.key, c.modifiers);
        // On failure the focused widget's x position helps show where the focus went.
        EXPECT_TRUE(m_window->folder(c.to)->hasFocus()) << QApplication::focusWidget()->pos().x();
        // The focused folder is in view.
        const QRect inView = m_window->wall()->viewport()->rect();
        // The target folder's rectangle in viewport coordinates must lie wholly inside the
        // viewport, which holds only if the wall scrolled to it.
        const QRect folder(m_window->folder(c.to)->mapTo(m_window->wall()->viewport(), QPoint(0, 0)), m_window->folder(c.to)->size());
        EXPECT_TRUE(inView.contains(folder));
    }
}

TEST_F(Wall, FocusFrameStandsOutOnDarkAndLightFolders)
{
    for (int index : {3, 13, 14}) {  // dark red, near black, grey
        DrawnPanel *f = m_window->folder(index);
        f->setFocus();
        QApplication::processEvents();
        const QImage image = f->image();
        // Along the middle row: a white pixel beside a black one, near the edge.
        const int y = image.height() / 2;
        // Scans the first ten pixels of the middle row for a light pixel (grey above 220) just
        // left of a dark one (below 30), a two-tone edge that shows on dark and light folders
        // alike.
        bool ring = false;
        for (int x = 0; x + 1 < 10 && !ring; ++x)
            ring = qGray(image.pixel(x, y)) > 220 && qGray(image.pixel(x + 1, y)) < 30;
        EXPECT_TRUE(ring) << index;
    }
}

// The folder as a panel of its own draws it, without the drawings the wall's folders share.
QImage drawnAlone(const DrawnPanel &folder)
{
    // The folder's saved properties go through a PropertyBag into a fresh panel. The caption-area
    // settings are copied after readProperties, so these later setters decide them.
    PropertyBag design;
    folder.writeProperties(design);
    DrawnPanel alone;
    alone.readProperties(design);
    alone.resize(folder.size());
    alone.setCaptionAreaLeft(folder.captionAreaLeft());
    alone.setCaptionAreaTop(folder.captionAreaTop());
    alone.setCaptionAreaWidth(folder.captionAreaWidth());
    alone.setCaptionAreaHeight(folder.captionAreaHeight());
    alone.setCaptionAreaActivated(folder.captionAreaActivated());
    return alone.image();
}

TEST_F(Wall, FoldersChangedAfterTheFirstPaintLookAsIfEachDrewAlone)
{
    FolderWall &wall = *m_window->wall();
    // Grabbing the viewport forces the first paint before any folder changes.
    static_cast<void>(wall.viewport()->grab());  // the first paint: the folders' shared drawings are made
    // changed() copies one folder's current values, applies the change and wraps it in a one-item
    // list for showChangedFolders.
    const QList<NoteFolder> read = m_window->notes().readFolders();
    auto changed = [&read](int index, const std::function<void(NoteFolder &)> &change) {
        NoteFolder values = read.at(index);
        change(values);
        return QList<NoteFolder>{values};
    };
    const struct
    {
        const char *name;
        std::function<void()> change;
        QList<int> shown;  // the folders to look at: the changed one, and one that kept the old look
    } cases[] = {
        {"one folder's colour", [&] { wall.showChangedFolders(changed(5, [](NoteFolder &f) { f.backColor = 0x008000; })); },
         {5, 4}},
        {"one folder's text colour",
         [&] { wall.showChangedFolders(changed(6, [](NoteFolder &f) { f.foreColor = 0x0000FF; })); }, {6, 7}},
        {"one folder's title", [&] { wall.showChangedFolders(changed(8, [](NoteFolder &f) { f.title = QStringLiteral("Errands"); })); },
         {8, 9}},
        {"the font of every folder",
         [&] {
             // The font case goes through each folder's setFontSize instead of showChangedFolders.
             for (int n = 0; n < wall.count(); ++n)
                 wall.folder(n)->setFontSize(9);
         },
         {10, 11}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first shown folder is imaged before the change, so the change can be shown to alter
        // it.
        const QImage before = wall.folder(c.shown.first())->image();
        c.change();
        static_cast<void>(wall.viewport()->grab());
        EXPECT_NE(wall.folder(c.shown.first())->image(), before) << "the change shows nothing";
        // Both the changed folder and a neighbour must match a panel drawn alone pixel for pixel;
        // counting the differing pixels gives a number on failure.
        for (int index : c.shown) {
            const QImage seen = wall.folder(index)->image();
            const QImage alone = drawnAlone(*wall.folder(index));
            ASSERT_EQ(seen.size(), alone.size());
            int differing = 0;
            for (int y = 0; y < seen.height(); ++y)
                for (int x = 0; x < seen.width(); ++x)
                    differing += seen.pixel(x, y) != alone.pixel(x, y);
            EXPECT_EQ(differing, 0) << "folder " << index;
        }
    }
}

TEST_F(Wall, FoldersDrawnAheadOfTheirPaintShowWhatThePaintWouldDraw)
{
    // As a start does while the window manager frames the window: the folders
    // in view are drawn before the paint, which then only shows them.
    FolderWall &wall = *m_window->wall();
    // Focus gives folder 3 its focus frame, so the frame is part of what is compared.
    m_window->folder(3)->setFocus();  // one with its focus frame
    QApplication::processEvents();
    auto redrawAll = [&wall](int size) {
        for (int n = 0; n < wall.count(); ++n)
            wall.folder(n)->setFontSize(size);
    };
    // The image taken at this paint is the reference for the drawn-ahead wall.
    redrawAll(9);
    const QImage drawnAtPaint = wall.viewport()->grab().toImage();
    // The last folder lies outside the viewport, and its image is kept to compare after it is let
    // go.
    DrawnPanel &outOfView = *wall.folder(wall.count() - 1);
    ASSERT_TRUE(outOfView.visibleRegion().isEmpty());
    const QImage outOfViewAtPaint = outOfView.image();
    // Going to 8 and back to 9 leaves every folder with a redraw pending but the same final look
    // as the reference.
    redrawAll(8);
    redrawAll(9);
    wall.drawFoldersInView();
    // Drawn ahead: every folder in view, and none out of it.
    for (int n = 0; n < wall.count(); ++n) {
        SCOPED_TRACE(n);
        // After drawFoldersInView a redraw stays pending exactly where the folder has no visible
        // region.
        EXPECT_EQ(wall.folder(n)->redrawPending(), wall.folder(n)->visibleRegion().isEmpty());
    }
    EXPECT_EQ(wall.viewport()->grab().toImage(), drawnAtPaint);
    // One the frame then hid: drawn ahead, let go of, drawn again when wanted.
    outOfView.drawPending();
    ASSERT_TRUE(outOfView.holdsDrawing());
    wall.letGoOfFoldersOutOfView();
    EXPECT_FALSE(outOfView.holdsDrawing());
    // Once let go, image() draws it again, and the result equals the image it had at the paint.
    EXPECT_EQ(outOfView.image(), outOfViewAtPaint);
}

TEST_F(Wall, NoteWindowOpensBesideItsFolderAtTheLastSize)
{
    // A known window position makes the folder corner and the screen clamp predictable.
    m_window->move(100, 80);
    QApplication::processEvents();
    m_window->folderClick(4);
    // Folder 4's top-right corner in global coordinates is where the note window's top-left should
    // go.
    const QPoint folderCorner = m_window->folder(4)->mapToGlobal(QPoint(m_window->folder(4)->width(), 0));
    const QRect screen = m_window->screen()->availableGeometry();
    // The window manager's frame, as the main window has it.
    const QMargins frame(m_window->geometry().left() - m_window->frameGeometry().left(),
                         m_window->geometry().top() - m_window->frameGeometry().top(),
                         m_window->frameGeometry().right() - m_window->geometry().right(),
                         m_window->frameGeometry().bottom() - m_window->geometry().bottom());
    // Assumes the note window gets the same frame as the main window.
    const QSize outer = note().size().grownBy(frame);
    // Beside the folder, moved in only as far as the screen needs, frame and all.
    EXPECT_EQ(note().x(), std::min(folderCorner.x(), screen.right() + 1 - outer.width()));
    EXPECT_EQ(note().y(), std::min(folderCorner.y(), screen.bottom() + 1 - outer.height()));
    // The note window opened beside the folder overlaps the main window's frame.
    EXPECT_TRUE(m_window->frameGeometry().intersects(note().frameGeometry()));
    // The size set on one note window is reused by the next, even when opened from another folder.
    note().resize(500, 320);
    note().close();
    m_window->folderClick(20);
    EXPECT_EQ(note().size(), QSize(500, 320));
    // Never off the screen, whatever folder it comes from.
    EXPECT_TRUE(screen.contains(QRect(note().pos(), note().size().grownBy(frame))));
}

TEST_F(Wall, NoteWindowsNearEveryScreenEdgeLieWhollyOnTheScreen)
{
    // Each case moves the wall near a screen edge, sets folder 41's note size, then closes and
    // reopens it so the open uses that size. The screen contains the framed window only if the
    // open keeps it there; in the last case that also needs it smaller than the size it closed at.
    const QRect screen = m_window->screen()->availableGeometry();
    const struct
    {
        const char *name;
        QPoint wallAt;
        QSize noteSize;
    } cases[] = {
        {"bottom right", QPoint(screen.right() - 200, screen.bottom() - 150), QSize(500, 449)},
        {"top left", QPoint(screen.left(), screen.top()), QSize(500, 449)},
        {"right edge", QPoint(screen.right() - 60, 100), QSize(700, 300)},
        {"bigger than the screen", QPoint(100, 100), QSize(screen.width() + 200, screen.height() + 200)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_window->move(c.wallAt);
        QApplication::processEvents();
        m_window->folderClick(41);
        note().resize(c.noteSize);
        note().close();
        m_window->folderClick(41);
        const QMargins frame(m_window->geometry().left() - m_window->frameGeometry().left(),
                             m_window->geometry().top() - m_window->frameGeometry().top(),
                             m_window->frameGeometry().right() - m_window->geometry().right(),
                             m_window->frameGeometry().bottom() - m_window->geometry().bottom());
        EXPECT_TRUE(screen.contains(QRect(note().pos(), note().size().grownBy(frame))))
            << note().x() << "," << note().y() << " " << note().width() << "x" << note().height();
        note().close();
    }
}

TEST_F(Wall, TheScrollBarShowsWhenNotEveryFolderIsInView)
{
    // The wall's bar is found by its object name.
    const auto *bar = m_window->wall()->findChild<QScrollBar *>(QStringLiteral("WallScrollBar"));
    ASSERT_NE(bar, nullptr);
    // The designed width in twips gives the 632-pixel width that holds rows of fourteen.
    wallWidth(Twips::toPixelsX(MainWindow::kDesignedWidth));
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible()) << "46 folders out of view and no scroll bar";
    // It stands over the folders' edge: the rows keep their fourteen folders.
    EXPECT_EQ(m_window->folder(14)->y(), m_window->folder(0)->y() + m_window->folder(0)->height());
    // Scrolling it moves the wall.
    const_cast<QScrollBar *>(bar)->setValue(bar->maximum());
    EXPECT_EQ(m_window->wall()->verticalScrollBar()->value(), m_window->wall()->verticalScrollBar()->maximum());
    // Tall enough for every folder: no scroll bar; shrunk to the smallest, it is back.
    m_window->resize(m_window->width(), 4000);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    // Asked for 100 x 80; whatever size the window takes, the bar must show and end on the wall's
    // last pixel column.
    m_window->resize(100, 80);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible()) << "at " << m_window->wall()->width() << " x " << m_window->wall()->height();
    EXPECT_EQ(bar->geometry().right(), m_window->wall()->width() - 1);
}

TEST_F(Wall, DoubleClickOnAFolderOpensItOnce)
{
    // Counts the folder's click signals over the whole sequence.
    int reads = 0;
    DrawnPanel *folder = m_window->folder(6);
    QObject::connect(folder, &DrawnPanel::click, [&] { ++reads; });
    // As the window system delivers a double-click: press, release, double-click, release.
    QTest::mouseClick(folder, Qt::LeftButton, Qt::NoModifier, QPoint(20, 140));
    // The double-click event is built and sent by hand between the first click and the last
    // release.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(QPoint(20, 140)), folder->mapToGlobal(QPointF(QPoint(20, 140))), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(folder, &second);
    QTest::mouseRelease(folder, Qt::LeftButton, Qt::NoModifier, QPoint(20, 140));
    // Only one click signal comes from the whole sequence, and note 7 is open.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(note().noteNumber(), 7);
    // A later single click on another folder still opens its note.
    QTest::mouseClick(m_window->folder(8), Qt::LeftButton, Qt::NoModifier, QPoint(20, 140));
    EXPECT_EQ(note().noteNumber(), 9);
}

TEST_F(Wall, TheKeysStartOnTheFolderLastOpened)
{
    // A new user: the first folder has the focus, and the keys work at once.
    QApplication::setActiveWindow(m_window.get());
    ASSERT_EQ(QApplication::focusWidget(), m_window->folder(0));
    // Right moves to folder 1, and Return opens it, showing note 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_NE(m_window->noteWindow(), nullptr);
    EXPECT_EQ(note().noteNumber(), 2);
    // The next start begins on that folder.
    m_window->close();
    m_window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, m_database, m_responder});
    ASSERT_TRUE(m_window->start());
    m_window->show();
    QApplication::processEvents();
    QApplication::setActiveWindow(m_window.get());
    EXPECT_EQ(QApplication::focusWidget(), m_window->folder(1));
}

TEST_F(Wall, KeyboardWalksTheWallAndOpensFolders)
{
    // At 632 pixels a row holds 14, so Down from folder 1 reaches folder 15.
    wallWidth(632);
    m_window->folder(0)->setFocus();
    QTest::keyClick(m_window->folder(0), Qt::Key_Right);
    EXPECT_TRUE(m_window->folder(1)->hasFocus());
    QTest::keyClick(m_window->folder(1), Qt::Key_Down);
    EXPECT_TRUE(m_window->folder(15)->hasFocus());
    // Return and Space both open the focused folder: 15 shows note 16 and 14 shows note 15.
    QTest::keyClick(m_window->folder(15), Qt::Key_Return);
    EXPECT_EQ(note().cursorId(), QStringLiteral("16"));
    QTest::keyClick(m_window->folder(15), Qt::Key_Left);
    QTest::keyClick(m_window->folder(14), Qt::Key_Space);
    EXPECT_EQ(note().cursorId(), QStringLiteral("15"));
}

TEST_F(Wall, AFolderClickedNamesItsNoteNotItsPlace)
{
    // Folders show notes in the order they are given: a folder's place says nothing of its note.
    m_window->wall()->showFolders({NoteFolder{7, QStringLiteral("No. 7"), QStringLiteral("No. 7")},
                                   NoteFolder{3, QStringLiteral("No. 3"), QStringLiteral("No. 3")}});
    // The spy records the note number each click reports.
    QSignalSpy clicked(m_window->wall(), &FolderWall::noteClicked);
    QTest::mouseClick(m_window->folder(0), Qt::LeftButton);
    ASSERT_NE(m_window->noteWindow(), nullptr) << "no note opened";
    EXPECT_EQ(note().cursorId(), QStringLiteral("7"));
    m_window->folder(1)->setFocus();
    QTest::keyClick(m_window->folder(1), Qt::Key_Space);
    EXPECT_EQ(note().cursorId(), QStringLiteral("3"));
    // Two signals, carrying notes 7 and 3: what the folders were given, not places 0 and 1.
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 7);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 3);
}

}

namespace {

TEST_F(Wall, NoteWindowEditsLandInTheRecord)
{
    // Folder index 9 opens note 10.
    m_window->folderClick(9);
    NoteWindow *note = m_window->noteWindow();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->windowTitle(), QStringLiteral("No. 10"));
    note->fieldEdit(0)->setText(QStringLiteral("tip"));
    note->fieldEdit(1)->setText(QStringLiteral("body"));
    note->toggleBold();
    note->toggleUnderline();
    // Queued before each choose call so it fires while the colour dialog is open, sets its current
    // colour and accepts it.
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialog->setProperty("currentColor", QColor(0x11, 0x22, 0x33));
            dialog->accept();
        }
    });
    note->chooseBackColor();
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialog->setProperty("currentColor", QColor(0x44, 0x55, 0x66));
            dialog->accept();
        }
    });
    note->chooseTextColor();
    note->close();
    EXPECT_EQ(m_window->folder(9)->toolTip(), QStringLiteral("tip"));

    // Reopens the notes database through the engine's session with the built-in password, to read
    // what was written.
    auto db = m_engine.session().openDatabase(m_database, false, true,
                                                 QStringLiteral(";PWD=") + builtInDatabasePassword() + QLatin1Char(';'));
    ASSERT_NE(db, nullptr);
    auto rs = db->openCursor(QStringLiteral("Notes1"));
    ASSERT_TRUE(rs->setIndex(QStringLiteral("Notes1_Index")));
    // Seeks note 10 through the table's index.
    ASSERT_TRUE(rs->seek(QStringLiteral("="), 10));
    EXPECT_EQ(rs->value(QStringLiteral("Memo")).toString(), QStringLiteral("body"));
    EXPECT_EQ(rs->value(QStringLiteral("Fontattribute")).toInt(), 11010);  // bold and underline
    // The chosen colour 0x11, 0x22, 0x33 is stored as 0x332211, red in the low byte.
    EXPECT_EQ(rs->value(QStringLiteral("FontBackColor")).toLongLong(), 0x332211);
    EXPECT_EQ(rs->value(QStringLiteral("FontForeColor")).toLongLong(), 0x665544);
}

TEST_F(Wall, ShutDownKeepsANoteTheFileWillNotTake)
{
    m_window->folderClick(1);
    m_window->noteWindow()->fieldEdit(1)->setText(QStringLiteral("keep me"));
    // Another process holds the notes file for longer than a write waits.
    m_engine.setLockTimeout(100);
    HeldLock other(m_database, false);
    ASSERT_TRUE(other.isLocked());
    const QString notesFile = m_window->notes().fileName();
    // Closing cannot write the edit into the locked file, so it must land in the recovery store.
    m_window->close();
    // Kept as the same recovery copy a crash leaves, offered at the next start.
    RecoveryStore store(TestEnvironment::userRoot() + QStringLiteral("/data/quillbox/recovery"));
    QList<RecoveryStore::Aside> damaged;
    // copiesFor returns the copies kept for this notes file and lists damaged ones in the out
    // list.
    const QList<RecoveryCopy> kept = store.copiesFor(notesFile, &damaged);
    ASSERT_EQ(kept.size(), 1);
    // Note 2 is the note of folder 1, where the body was edited.
    EXPECT_EQ(kept.first().mine.number, 2);
    EXPECT_EQ(kept.first().recovered().body, QStringLiteral("keep me"));
    // The copy is readable and writable by its owner only.
    EXPECT_EQ(FileSystem::permissions(kept.first().path), 0600);
    EXPECT_TRUE(damaged.isEmpty());
    // Removed so the copy is not offered at a later start.
    store.remove(kept.first());
}

}
