#include "DBEngine.h"
#include "Database.h"
#include "HeldLock.h"
#include "RecoveryStore.h"
#include "FileSystem.h"
#include "ModQUILLBOX.h"
#include "Recordset.h"
#include "TextCtrl.h"
#include "Twips.h"
#include "Workspace.h"
#include "Panel.h"
#include "TestEnvironment.h"
#include "WallFixture.h"
#include "frmMain.h"
#include "modWindowFunctions.h"
#include "WhenModal.h"

#include <QDialog>
#include <QImage>
#include <QInputDialog>
#include <QDir>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST_F(Wall, EveryNoteIsAFolderWithItsTitleTipAndTag)
{
    ASSERT_EQ(window->FolderCount(), 88);
    for (int i : {0, 41, 87}) {
        const Panel *f = window->Folder_(i);
        EXPECT_TRUE(f->isVisible()) << i;
        EXPECT_EQ(f->Caption(), QStringLiteral("No. %1").arg(i + 1));
        EXPECT_EQ(f->toolTip(), f->Caption());
        EXPECT_EQ(f->accessibleName(), f->Caption());
        EXPECT_EQ(f->property("Tag").toString(), QString::number(i + 1));
        EXPECT_EQ(f->size(), QSize(45, 151));  // 675 x 2265 twips
        EXPECT_EQ(f->CaptionAreaBackColor(), 0xC0FFFF);
        EXPECT_EQ(f->ControlStyle(), 1);
    }
    // The designed window shows three full rows of fourteen.
    window->resize(632, 454);
    QApplication::processEvents();
    window->LayoutFolders();
    EXPECT_EQ(at(13), QPoint(13 * 45, 0));
    EXPECT_EQ(at(14), QPoint(0, 151));
    EXPECT_EQ(at(41), QPoint(13 * 45, 302));
}

TEST_F(Wall, RowsFollowTheVisibleWidth)
{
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
        wallWidth(c.width);
        EXPECT_EQ(at(1), c.second) << c.name;
        EXPECT_EQ(at(2), c.third) << c.name;
    }
    wallWidth(30);
    EXPECT_EQ(at(0), QPoint(0, 151));
    wallWidth(1280);
    EXPECT_EQ(at(28), QPoint(0, 151));  // recomputed from the left edge
    EXPECT_EQ(at(87), QPoint(3 * 45, 453));
}

TEST_F(Wall, ClickWritesThePreviousNoteOntoItsOwnFolder)
{
    window->Folder_(2)->Click();
    ASSERT_EQ(note().RecordSetID(), QStringLiteral("3"));
    EXPECT_EQ(note().Title(), QStringLiteral("No. 3"));
    EXPECT_EQ(window->ActiveFolder(), 2);
    note().TxtInfoControl(0)->SetText(QStringLiteral("milk, bread"));
    whenModal([](QWidget *modal) {
        qobject_cast<QInputDialog *>(modal)->setTextValue(QStringLiteral("Groceries"));
        qobject_cast<QDialog *>(modal)->accept();
    });
    note().ChangeTitle();

    QTest::mouseClick(window->Folder_(5), Qt::LeftButton, Qt::NoModifier, QPoint(20, 140));
    EXPECT_EQ(window->Folder_(2)->Caption(), QStringLiteral("Groceries"));
    EXPECT_EQ(window->Folder_(2)->toolTip(), QStringLiteral("milk, bread"));
    EXPECT_EQ(window->Folder_(5)->Caption(), QStringLiteral("No. 6"));
    EXPECT_EQ(note().RecordSetID(), QStringLiteral("6"));
    EXPECT_EQ(window->ActiveFolder(), 5);
    EXPECT_FALSE(note().DataHasChanged());
    EXPECT_EQ(stored(3).ShortText, QStringLiteral("milk, bread"));
}

TEST_F(Wall, ClickOnTheShownNoteWithChangesKeepsThem)
{
    window->FolderClick(7);
    note().TxtInfoControl(1)->SetText(QStringLiteral("not saved yet"));
    window->FolderClick(7);
    EXPECT_EQ(note().CurrentNote().Body, QStringLiteral("not saved yet"));
    EXPECT_TRUE(note().DataHasChanged());
}

TEST_F(Wall, ClickDuringAWriteIsCarriedOutAfterIt)
{
    window->Notes().Busy = true;
    window->FolderClick(4);
    EXPECT_EQ(window->ActiveFolder(), 0);  // nothing yet, and nothing blocked
    window->Notes().Busy = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->ActiveFolder() == 4; }, 2000));
    EXPECT_EQ(note().RecordSetID(), QStringLiteral("5"));
}

TEST_F(Wall, HomeEndAndPageKeysWalkTheWallAndKeepTheFocusInView)
{
    wallWidth(632);  // fourteen folders a row
    const int page = 14 * std::max(1, window->Wall()->viewport()->height() / 151);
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
    for (const auto &c : cases) {
        window->Folder_(c.from)->setFocus();
        QTest::keyClick(window->Folder_(c.from), c.key, c.modifiers);
        EXPECT_TRUE(window->Folder_(c.to)->hasFocus()) << c.name << ": " << QApplication::focusWidget()->property("index").toInt();
        // The focused folder is in view.
        const QRect inView = window->Wall()->viewport()->rect();
        const QRect folder(window->Folder_(c.to)->mapTo(window->Wall()->viewport(), QPoint(0, 0)), window->Folder_(c.to)->size());
        EXPECT_TRUE(inView.contains(folder)) << c.name;
    }
}

TEST_F(Wall, FocusFrameStandsOutOnDarkAndLightFolders)
{
    for (int index : {3, 13, 14}) {  // dark red, near black, grey
        Panel *f = window->Folder_(index);
        f->setFocus();
        QApplication::processEvents();
        const QImage image = f->Image();
        // Along the middle row: a white pixel beside a black one, near the edge.
        const int y = image.height() / 2;
        bool ring = false;
        for (int x = 0; x + 1 < 10 && !ring; ++x)
            ring = qGray(image.pixel(x, y)) > 220 && qGray(image.pixel(x + 1, y)) < 30;
        EXPECT_TRUE(ring) << index;
    }
}

TEST_F(Wall, NoteWindowOpensBesideItsFolderAtTheLastSize)
{
    window->move(100, 80);
    QApplication::processEvents();
    window->FolderClick(4);
    const QPoint folderCorner = window->Folder_(4)->mapToGlobal(QPoint(window->Folder_(4)->width(), 0));
    const QRect screen = window->screen()->availableGeometry();
    // The window manager's frame, as the main window has it.
    const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                         window->geometry().top() - window->frameGeometry().top(),
                         window->frameGeometry().right() - window->geometry().right(),
                         window->frameGeometry().bottom() - window->geometry().bottom());
    const QSize outer = note().size().grownBy(frame);
    // Beside the folder, moved in only as far as the screen needs, frame and all.
    EXPECT_EQ(note().x(), std::min(folderCorner.x(), screen.right() + 1 - outer.width()));
    EXPECT_EQ(note().y(), std::min(folderCorner.y(), screen.bottom() + 1 - outer.height()));
    EXPECT_TRUE(window->frameGeometry().intersects(note().frameGeometry()));
    note().resize(500, 320);
    note().close();
    window->FolderClick(20);
    EXPECT_EQ(note().size(), QSize(500, 320));
    // Never off the screen, whatever folder it comes from.
    EXPECT_TRUE(screen.contains(QRect(note().pos(), note().size().grownBy(frame))));
}

TEST_F(Wall, NoteWindowsNearEveryScreenEdgeLieWhollyOnTheScreen)
{
    const QRect screen = window->screen()->availableGeometry();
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
        window->move(c.wallAt);
        QApplication::processEvents();
        window->FolderClick(41);
        note().resize(c.noteSize);
        note().close();
        window->FolderClick(41);
        const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                             window->geometry().top() - window->frameGeometry().top(),
                             window->frameGeometry().right() - window->geometry().right(),
                             window->frameGeometry().bottom() - window->geometry().bottom());
        EXPECT_TRUE(screen.contains(QRect(note().pos(), note().size().grownBy(frame))))
            << c.name << ": " << note().x() << "," << note().y() << " " << note().width() << "x" << note().height();
        note().close();
    }
}

TEST_F(Wall, TheScrollBarShowsWhenNotEveryFolderIsInView)
{
    const auto *bar = window->Wall()->findChild<QScrollBar *>(QStringLiteral("WallScrollBar"));
    ASSERT_NE(bar, nullptr);
    wallWidth(Twips::toPixelsX(frmMain::kDesignedWidth));
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible()) << "46 folders out of view and no scroll bar";
    // It stands over the folders' edge: the rows keep their fourteen folders.
    EXPECT_EQ(window->Folder_(14)->y(), window->Folder_(0)->y() + window->Folder_(0)->height());
    // Scrolling it moves the wall.
    const_cast<QScrollBar *>(bar)->setValue(bar->maximum());
    EXPECT_EQ(window->Wall()->verticalScrollBar()->value(), window->Wall()->verticalScrollBar()->maximum());
    // Tall enough for every folder: no scroll bar.
    window->resize(window->width(), 4000);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(Wall, DoubleClickOnAFolderOpensItOnce)
{
    int reads = 0;
    Panel *folder = window->Folder_(6);
    QObject::connect(folder, &Panel::Click, [&] { ++reads; });
    // As the window system delivers a double-click: press, release, double-click, release.
    QTest::mouseClick(folder, Qt::LeftButton, Qt::NoModifier, QPoint(20, 140));
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(QPoint(20, 140)), folder->mapToGlobal(QPointF(QPoint(20, 140))), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(folder, &second);
    QTest::mouseRelease(folder, Qt::LeftButton, Qt::NoModifier, QPoint(20, 140));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(note().NoteNumber(), 7);
    QTest::mouseClick(window->Folder_(8), Qt::LeftButton, Qt::NoModifier, QPoint(20, 140));
    EXPECT_EQ(note().NoteNumber(), 9);
}

TEST_F(Wall, KeyboardWalksTheWallAndOpensFolders)
{
    wallWidth(632);
    window->Folder_(0)->setFocus();
    QTest::keyClick(window->Folder_(0), Qt::Key_Right);
    EXPECT_TRUE(window->Folder_(1)->hasFocus());
    QTest::keyClick(window->Folder_(1), Qt::Key_Down);
    EXPECT_TRUE(window->Folder_(15)->hasFocus());
    QTest::keyClick(window->Folder_(15), Qt::Key_Return);
    EXPECT_EQ(note().RecordSetID(), QStringLiteral("16"));
    QTest::keyClick(window->Folder_(15), Qt::Key_Left);
    QTest::keyClick(window->Folder_(14), Qt::Key_Space);
    EXPECT_EQ(note().RecordSetID(), QStringLiteral("15"));
}

}

namespace {

TEST_F(Wall, NoteWindowEditsLandInTheRecord)
{
    window->FolderClick(9);
    frmFileInfo *note = window->FileInfoWindow();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->windowTitle(), QStringLiteral("No. 10"));
    note->TxtInfoControl(0)->SetText(QStringLiteral("tip"));
    note->TxtInfoControl(1)->SetText(QStringLiteral("body"));
    note->ToggleBold();
    note->ToggleUnderline();
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialog->setProperty("currentColor", QColor(0x11, 0x22, 0x33));
            dialog->accept();
        }
    });
    note->ChooseBackColor();
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialog->setProperty("currentColor", QColor(0x44, 0x55, 0x66));
            dialog->accept();
        }
    });
    note->ChooseTextColor();
    note->close();
    EXPECT_EQ(window->Folder_(9)->toolTip(), QStringLiteral("tip"));

    auto db = engine.Workspaces(0)->OpenDatabase(database, false, true,
                                                 QStringLiteral(";PWD=") + GetDatabasePassword() + QLatin1Char(';'));
    ASSERT_NE(db, nullptr);
    auto rs = db->OpenRecordset(QStringLiteral("Notes1"));
    ASSERT_TRUE(rs->SetIndex(QStringLiteral("Notes1_Index")));
    ASSERT_TRUE(rs->Seek(QStringLiteral("="), 10));
    EXPECT_EQ(rs->Value(QStringLiteral("Memo")).toString(), QStringLiteral("body"));
    EXPECT_EQ(rs->Value(QStringLiteral("Fontattribute")).toInt(), 11010);  // bold and underline
    EXPECT_EQ(rs->Value(QStringLiteral("FontBackColor")).toLongLong(), 0x332211);
    EXPECT_EQ(rs->Value(QStringLiteral("FontForeColor")).toLongLong(), 0x665544);
}

TEST_F(Wall, ShutDownKeepsANoteTheFileWillNotTake)
{
    window->FolderClick(1);
    window->FileInfoWindow()->TxtInfoControl(1)->SetText(QStringLiteral("keep me"));
    // Another process holds the notes file for longer than a write waits.
    engine.SetLockTimeout(100);
    HeldLock other(database, false);
    ASSERT_TRUE(other.isLocked());
    const QString notesFile = window->Notes().DatabaseFile;
    window->close();
    // Kept as the same recovery copy a crash leaves, offered at the next start.
    RecoveryStore store(TestEnvironment::userRoot() + QStringLiteral("/data/quillbox/recovery"));
    QStringList damaged;
    const QList<RecoveryCopy> kept = store.copiesFor(notesFile, &damaged);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().mine.Number, 2);
    EXPECT_EQ(kept.first().recovered().Body, QStringLiteral("keep me"));
    EXPECT_EQ(FileSystem::permissions(kept.first().path), 0600);
    EXPECT_TRUE(damaged.isEmpty());
    store.remove(kept.first());
}

}
