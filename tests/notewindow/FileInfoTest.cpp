/*
 * Drives the note window frmFileInfo through Google Test and Qt's test tools: each test shows a
 * window holding note 7, acts on it with key clicks, menu items, toolbar buttons and scripted
 * dialogs, and then checks the note read back, the two fields and the changed flag. Dialogs that
 * block are answered by handlers queued with whenModal before the command that opens them. SetUp
 * replaces the message hook and the close request with recorders, so tests can count messages and
 * close attempts, and TearDown clears the hook. The dictionary test asserts that the en_US and
 * de_DE dictionaries are installed, and the PDF test needs the pdfinfo program and no installed
 * printer.
 */
#include "FixedPalette.h"
#include "HelpViewer.h"
#include "TestEnvironment.h"
#include "WhenModal.h"
#include "NoteSpelling.h"
#include "Speller.h"
#include "Printer.h"
#include "TextCtrl.h"
#include "UserButton.h"
#include "frmFileInfo.h"
#include "modWindowFunctions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFontDialog>
#include <QFontInfo>
#include <QScreen>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QProcess>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The note window on its own; whoever closes it is asked through a recorder.
class NoteWindow : public ::testing::Test
{
protected:
    // Counts how often the window asked whether it may close; each call of the recorder adds one.
    int closeRequests = 0;
    // What the recorder answers; a test sets it false to keep the window open.
    bool mayClose = true;
    // Texts of the messages shown while the hook is set, in the order they came.
    QStringList messages;
    // A member, so Google Test builds a new window for each test before SetUp and destroys it
    // after TearDown.
    frmFileInfo window;
    // The one-line field, index 0 of TxtInfoControl; set only after the window is shown.
    TextCtrl *shortText = nullptr;
    // The multi-line body field, index 1 of TxtInfoControl.
    TextCtrl *body = nullptr;

    void SetUp() override
    {
        // Sends every message into the list instead of a box, and answers each one with 6, so no
        // test stops on a message.
        SetMessageHook([this](const QString &text, int) {
            messages << text;
            return 6;
        });
        // Each close attempt goes through this recorder, and its result decides whether the window
        // closes, as ClosingAsksWhoeverKeepsTheNote checks.
        window.SetCloseRequest([this] {
            ++closeRequests;
            return mayClose;
        });
        // Note 7 titled No. 7; later checks rely on this title, such as the proposed file name No.
        // 7.txt and the caption restored after read-only mode.
        Note seven;
        seven.Number = 7;
        seven.Title = QStringLiteral("No. 7");
        window.SetNote(seven);
        // Focus and key tests need an active window; if activation times out, the assertion ends
        // SetUp before the fields are taken.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        shortText = window.TxtInfoControl(0);
        body = window.TxtInfoControl(1);
    }
    // The hook captures this fixture, so it is cleared before the fixture is gone and later
    // messages are not written into it.
    void TearDown() override { SetMessageHook({}); }

    // ChangeTitle runs the title box modally and returns only once it closes, so the handler is
    // queued first; it checks the label, types the answer and presses OK or Cancel.
    void answerTitle(const QString &answer, bool accept = true)
    {
        whenModal([answer, accept](QWidget *modal) {
            auto *box = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->labelText(), QStringLiteral("Title of the note:"));
            box->setTextValue(answer);
            accept ? box->accept() : box->reject();
        });
        window.ChangeTitle();
    }
};

// Each case starts with the changed flag cleared, so the flag afterwards shows whether the answer
// was taken as a new title.
TEST_F(NoteWindow, ChangeTitleCases)
{
    // name labels a failure, title is the title expected afterwards, and changed says whether the
    // note should be marked.
    const struct
    {
        const char *name;
        QString answer;
        bool accept;
        QString title;
        bool changed;
    } cases[] = {
        {"blanks only", QStringLiteral("   "), true, QStringLiteral("No. 7"), false},
        {"cancelled", QStringLiteral("Other"), false, QStringLiteral("No. 7"), false},
        {"the same title", QStringLiteral(" No. 7 "), true, QStringLiteral("No. 7"), false},
        {"too long", QString(300, QLatin1Char('t')), true, QString(255, QLatin1Char('t')), true},
        {"pasted with line breaks", QStringLiteral("two\nlines\r\nand\rmore"), true,
         QStringLiteral("two lines and more"), true},
    };
    // The cases share one window and run in order: the same-title case must run while the title is
    // still No. 7, and its answer " No. 7 " trims to that title, so it is no change; 300 t's are
    // cut to 255; each of \n, \r\n and \r becomes one blank.
    for (const auto &c : cases) {
        window.SetDataHasChanged(false);
        answerTitle(c.answer, c.accept);
        // The caption and the note handed out must both carry the title.
        EXPECT_EQ(window.Title(), c.title) << c.name;
        EXPECT_EQ(window.CurrentNote().Title, c.title) << c.name;
        EXPECT_EQ(window.DataHasChanged(), c.changed) << c.name;
    }
}

// Return in the short text moves the focus to the body instead of inserting a line; Up leaves the
// body only from the start of its text, and Down goes back.
TEST_F(NoteWindow, EnterAndArrowsMoveBetweenTheTwoFields)
{
    shortText->ActiveEdit()->setFocus();
    QTest::keyClicks(shortText->ActiveEdit(), QStringLiteral("short"));
    QTest::keyClick(shortText->ActiveEdit(), Qt::Key_Return);
    EXPECT_EQ(shortText->Text(), QStringLiteral("short"));  // nothing inserted
    EXPECT_TRUE(body->ActiveEdit()->hasFocus());
    QTest::keyClicks(body->ActiveEdit(), QStringLiteral("ab"));
    QTest::keyClick(body->ActiveEdit(), Qt::Key_Up);
    EXPECT_TRUE(body->ActiveEdit()->hasFocus());  // the caret was not at the start
    // After typing ab the caret stood at 2; at 0, Up moves the focus to the short text.
    body->SetSelStart(0);
    QTest::keyClick(body->ActiveEdit(), Qt::Key_Up);
    EXPECT_TRUE(shortText->ActiveEdit()->hasFocus());
    QTest::keyClick(shortText->ActiveEdit(), Qt::Key_Down);
    EXPECT_TRUE(body->ActiveEdit()->hasFocus());
    // Typing into both fields marked the note changed.
    EXPECT_TRUE(window.DataHasChanged());
    // The short text holds what its field holds.
    shortText->SetText(QString(300, QLatin1Char('s')));
    // Of the 300 characters set, 255 stay, the same limit the title has.
    EXPECT_EQ(shortText->Text().size(), 255);
}

// Edit is menu 1, and PrepareMenu(1) refreshes its items before each check of their state.
TEST_F(NoteWindow, EditMenuFollowsTheFocusAndItsRules)
{
    body->SetText(QStringLiteral("hello world"));
    QMenu *edit = window.MainMenu(1);
    // Item indexes in mnuEdit, as the checks below use them: 0 undo, 2 cut, 3 copy, 4 paste, 5
    // delete, 7 select all; toolbar buttons 3 and 4 follow undo and cut, and button 7 is switched
    // off together with cut.
    auto item = [&](int index) { return window.MenuItem(QStringLiteral("mnuEdit"), index); };

    // In the short text, the menu and the toolbar act on the short text, and agree.
    shortText->SetText(QStringLiteral("short words"));
    shortText->ActiveEdit()->setFocus();
    EXPECT_TRUE(edit->isEnabled());
    // Selects the first 5 characters, short, so the cut leaves " words".
    shortText->NormalEdit()->setSelection(0, 5);
    window.PrepareMenu(1);
    EXPECT_TRUE(item(3)->isEnabled());
    EXPECT_EQ(window.ToolbarButton(4)->Enabled(), item(2)->isEnabled());
    window.ToolbarButton(4)->PerformClick();  // cut
    EXPECT_EQ(shortText->Text(), QStringLiteral(" words"));
    EXPECT_EQ(body->Text(), QStringLiteral("hello world"));
    // This clipboard text is what keeps paste enabled later, once the focus is in the body.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("short"));
    item(0)->trigger();  // undo, in the short text
    EXPECT_EQ(shortText->Text(), QStringLiteral("short words"));
    // Nothing selected: Cut, Copy and Delete are off, in the menu and on the toolbar alike.
    shortText->NormalEdit()->deselect();
    window.PrepareMenu(1);
    EXPECT_FALSE(item(2)->isEnabled());
    EXPECT_FALSE(window.ToolbarButton(4)->Enabled());
    EXPECT_FALSE(window.ToolbarButton(7)->Enabled());

    // Moving the focus to the body switches the target of the menu, so its undo state is now the
    // body's.
    body->ActiveEdit()->setFocus();
    EXPECT_TRUE(edit->isEnabled());
    body->SetSelStart(0);
    window.PrepareMenu(1);
    EXPECT_FALSE(item(0)->isEnabled());  // undo: nothing typed yet
    EXPECT_EQ(window.ToolbarButton(3)->Enabled(), item(0)->isEnabled());
    EXPECT_FALSE(item(2)->isEnabled());  // cut: nothing selected
    EXPECT_FALSE(item(3)->isEnabled());  // copy
    EXPECT_FALSE(item(5)->isEnabled());  // delete
    EXPECT_TRUE(item(4)->isEnabled());   // paste: the clipboard holds text
    EXPECT_TRUE(item(7)->isEnabled());   // select all, the caret at the start included
    // With three characters, hel, selected, cut, copy and delete are available.
    body->SetSelLength(3);
    window.PrepareMenu(1);
    EXPECT_TRUE(item(2)->isEnabled());
    EXPECT_TRUE(item(3)->isEnabled());
    EXPECT_TRUE(item(5)->isEnabled());
    // An empty clipboard turns paste off, and with all the text selected, select all is off as
    // well.
    QApplication::clipboard()->clear();
    body->SelectAllText();
    window.PrepareMenu(1);
    EXPECT_FALSE(item(4)->isEnabled());
    EXPECT_FALSE(item(7)->isEnabled());  // all selected already

    // Delete removes the whole selection and leaves the body empty.
    item(5)->trigger();  // delete
    EXPECT_TRUE(body->Text().isEmpty());
}

// Every toggle must reach both fields at once and mark the note.
TEST_F(NoteWindow, FormatCommandsChangeBothFieldsAndMarkTheNote)
{
    // command is a member function of the window; on reads the matching state back from one field.
    const struct
    {
        const char *name;
        void (frmFileInfo::*command)();
        std::function<bool(const TextCtrl *)> on;
    } toggles[] = {
        {"bold", &frmFileInfo::ToggleBold, [](const TextCtrl *c) { return c->FontBold(); }},
        {"italic", &frmFileInfo::ToggleItalic, [](const TextCtrl *c) { return c->FontItalic(); }},
        {"underline", &frmFileInfo::ToggleUnderline, [](const TextCtrl *c) { return c->FontUnderline(); }},
        {"strikethru", &frmFileInfo::ToggleStrikethru, [](const TextCtrl *c) { return c->FontStrikethru(); }},
    };
    // The flag is cleared before each toggle, so each one is shown to set it on its own.
    for (const auto &t : toggles) {
        window.SetDataHasChanged(false);
        (window.*t.command)();
        EXPECT_TRUE(t.on(shortText) && t.on(body)) << t.name;
        EXPECT_TRUE(window.DataHasChanged()) << t.name;
    }
    // Format is menu 2; its item 2 ends up checked because every toggle is now on.
    window.PrepareMenu(2);
    EXPECT_TRUE(window.MenuItem(QStringLiteral("mnuFormat"), 2)->isChecked());

    window.SetDataHasChanged(false);
    // The colour is set through the dialog's currentColor property, and the dialog is then
    // accepted.
    whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        dialog->setProperty("currentColor", QColor(255, 255, 0));
        dialog->accept();
    });
    window.ChooseBackColor();
    // (255, 255, 0) is stored with red in the lowest byte: red FF, green FF and blue 00 give
    // 0x00FFFF.
    EXPECT_EQ(body->BackColor(), 0x00FFFF);
    EXPECT_EQ(shortText->BackColor(), 0x00FFFF);
    EXPECT_TRUE(window.DataHasChanged());

    window.SetDataHasChanged(false);
    whenModal([](QWidget *modal) {
        QFont chosen(QStringLiteral("Liberation Mono"));
        chosen.setPointSizeF(14);
        modal->setProperty("currentFont", chosen);
        qobject_cast<QDialog *>(modal)->accept();
    });
    window.ChooseFont();
    EXPECT_EQ(body->FontName(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(shortText->FontSize(), 14.25f);  // 19 pixels at 96 DPI, as the font description carries it
    EXPECT_TRUE(window.DataHasChanged());
}

// Imports through the open dialog, saves under a new name, then forces a failed import and a
// failed export.
TEST_F(NoteWindow, ImportAndSaveThroughTheFileDialog)
{
    QTemporaryDir dir;
    // CRLF line ends: the import keeps them as they are in the body, and the save turns them into
    // LF.
    const QString file = TestEnvironment::writeFile(dir.filePath(QStringLiteral("list.txt")), "eggs\r\nham\r\n");
    window.SetDataHasChanged(false);
    // Types the name into the dialog's line edit, found by its object name, and presses Return to
    // accept it.
    whenModal([&dir](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        dialog->setDirectory(dir.path());
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(QStringLiteral("list.txt"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    window.ImportTextFile();
    EXPECT_EQ(body->Text(), QStringLiteral("eggs\r\nham\r\n"));
    EXPECT_TRUE(window.DataHasChanged());
    // A successful import records the file, and the next save dialog starts in its folder.
    EXPECT_EQ(window.LastTextFile(), file);

    const QString saved = dir.filePath(QStringLiteral("copy.txt"));
    // The dialog opens in the folder of the file last imported, proposing the note's title;
    // a name typed without extension under the text filter gets ".txt".
    QString folder, proposed;
    // The folder and the proposed name are read before copy is typed, so the checks see what the
    // dialog opened with.
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        folder = dialog->directory().absolutePath();
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(QStringLiteral("copy"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    window.SaveTextAs();
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(proposed, QStringLiteral("No. 7.txt"));
    // LF line ends and one final newline, as Linux programs expect.
    EXPECT_EQ(TestEnvironment::readFile(saved), QByteArray("eggs\nham\n"));

    // A failed import names the file and its reason, and keeps the body.
    const QString missing = dir.filePath(QStringLiteral("gone.txt"));
    // A missing file and a folder both fail; each shows one message and leaves the body as it was.
    EXPECT_FALSE(window.ImportFile(missing));
    EXPECT_FALSE(window.ImportFile(dir.path()));
    EXPECT_EQ(body->Text(), QStringLiteral("eggs\r\nham\r\n"));
    ASSERT_EQ(messages.size(), 2);
    // The first message begins with the full path of the missing file.
    EXPECT_TRUE(messages.at(0).startsWith(missing));
    EXPECT_TRUE(messages.at(1).contains(QStringLiteral("is not a text file")));
    EXPECT_EQ(window.LastTextFile(), saved);  // the last file saved; a failed import leaves it

    // A failed export keeps the system's reason, not one rebuilt from an error number.
    const QString nowhere = dir.filePath(QStringLiteral("no such folder/out.txt"));
    // selectFile with a full path and an accept invoked by name skip the typing; the folder does
    // not exist, so the write fails.
    whenModal([nowhere](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        dialog->selectFile(nowhere);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window.SaveTextAs();
    // Exactly one more message, for the failed write.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages.at(2).endsWith(QStringLiteral("could not be written: the file or its folder does not exist")))
        << messages.at(2).toStdString();
}

// SetNote loads both fields and the whole look, clears the changed flag and takes the caption from
// the note title.
TEST_F(NoteWindow, ShowsAWholeNoteAndOffersWhatIsShown)
{
    // A note with every look set, then one with the designed look: nothing of the first stays.
    Note styled;
    styled.Number = 3;
    styled.Title = QStringLiteral("Three");
    styled.ShortText = QStringLiteral("tip");
    styled.Body = QStringLiteral("body\r\ntext");
    styled.FontName = QStringLiteral("Liberation Serif");
    styled.FontSize = 14;
    styled.Bold = styled.Italic = styled.Underline = styled.Strikethru = true;
    styled.BackColor = 0x123456;
    styled.ForeColor = 0x00FF00;
    window.SetNote(styled);
    EXPECT_FALSE(window.DataHasChanged());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Three"));
    const Note shown = window.CurrentNote();
    // sameContent compares the note read back with the one given, so every part of the look set
    // must come back.
    EXPECT_TRUE(shown.sameContent(styled));

    const Note plain = [] {
        Note n;
        n.Number = 4;
        n.Title = QStringLiteral("Four");
        return n;
    }();
    // Loading the plain note must reset the bold, italic and other states left by the styled one.
    window.SetNote(plain);
    EXPECT_TRUE(window.CurrentNote().sameContent(plain));
    EXPECT_FALSE(body->FontBold() || body->FontItalic() || shortText->FontBold());
    EXPECT_FALSE(window.DataHasChanged());

    // The spy starts only after SetNote, so any count comes from the typed x.
    QSignalSpy changed(&window, &frmFileInfo::NoteChanged);
    QTest::keyClicks(body->ActiveEdit(), QStringLiteral("x"));
    EXPECT_TRUE(window.DataHasChanged());
    EXPECT_GE(changed.count(), 1);
}

// Read-only mode locks both fields and switches off the commands that change the note; the caption
// gains a read-only mark that goes again when the mode is lifted.
TEST_F(NoteWindow, ReadOnlyNoteCanBeReadNotChanged)
{
    window.SetReadOnly(true);
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("read-only")));
    EXPECT_TRUE(body->Locked() && shortText->Locked());
    // Typing into a locked field leaves the note unmarked.
    QTest::keyClicks(body->ActiveEdit(), QStringLiteral("typed"));
    EXPECT_FALSE(window.DataHasChanged());
    window.PrepareMenu(2);
    EXPECT_FALSE(window.MenuItem(QStringLiteral("mnuFormat"), 2)->isEnabled());
    // File item 0 is off in read-only mode, like the Format item.
    EXPECT_FALSE(window.MenuItem(QStringLiteral("mnuFile"), 0)->isEnabled());
    EXPECT_TRUE(window.MenuItem(QStringLiteral("mnuFile"), 5)->isEnabled());  // printing stays
    window.SetReadOnly(false);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("No. 7"));
}

// With unsaved text, every close asks the recorder; a false answer keeps the window visible and
// the text still marked.
TEST_F(NoteWindow, ClosingAsksWhoeverKeepsTheNote)
{
    body->SetText(QStringLiteral("precious"));
    EXPECT_TRUE(window.DataHasChanged());
    mayClose = false;
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.DataHasChanged());
    EXPECT_EQ(closeRequests, 1);
    mayClose = true;
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closeRequests, 2);
}

}

namespace {

// UseFixedPalette makes the starting colours known: for a fresh note, each dialog must open on the
// colour the user sees, and a cancel must change nothing.
TEST_F(NoteWindow, ColourDialogsStartAtTheColourSeenAndCancelChangesNothing)
{
    UseFixedPalette();
    const struct
    {
        const char *name;
        void (frmFileInfo::*command)();
        QColor start;  // what the user sees: window background (255,255,240) or window text (0,0,0)
        bool accept;
    } cases[] = {
        {"background, cancelled", &frmFileInfo::ChooseBackColor, QColor(255, 255, 240), false},
        {"background, chosen", &frmFileInfo::ChooseBackColor, QColor(255, 255, 240), true},
        {"text, cancelled", &frmFileInfo::ChooseTextColor, QColor(0, 0, 0), false},
        {"text, chosen", &frmFileInfo::ChooseTextColor, QColor(0, 0, 0), true},
    };
    // Each case reloads a fresh note 7, so a colour chosen in an earlier case does not carry over,
    // and keeps the note as it was before the command.
    for (const auto &c : cases) {
        Note fresh;
        fresh.Number = 7;
        window.SetNote(fresh);
        const Note before = window.CurrentNote();
        QColor started;
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QColorDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            // Read before any change, so this is the colour the dialog opened with.
            started = dialog->currentColor();
            if (c.accept) {
                dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        (window.*c.command)();
        EXPECT_EQ(started, c.start) << c.name;
        EXPECT_EQ(window.DataHasChanged(), c.accept) << c.name;
        const Note after = window.CurrentNote();
        const bool back = c.command == &frmFileInfo::ChooseBackColor;
        // An accepted (0x11, 0x22, 0x33) is stored with red in the lowest byte, as 0x332211; a
        // cancel leaves the colour as it was.
        EXPECT_EQ(back ? after.BackColor : after.ForeColor, c.accept ? 0x332211 : (back ? before.BackColor : before.ForeColor))
            << c.name;
        // The other colour never moves, whichever of the two commands ran.
        EXPECT_EQ(back ? after.ForeColor : after.BackColor, back ? before.ForeColor : before.BackColor) << c.name;
    }
}

// The import replaces the body as one undo step: one Undo brings the hand-written text back, and
// one Redo the file's.
TEST_F(NoteWindow, AnImportIsOneStepUndoBringsTheBodyBack)
{
    QTemporaryDir dir;
    body->SetText(QStringLiteral("written by hand"));
    const QString file = TestEnvironment::writeFile(dir.filePath(QStringLiteral("in.txt")), "from the file\n");
    ASSERT_TRUE(window.ImportFile(file));
    // The LF of the file reaches the body as CRLF.
    EXPECT_EQ(body->Text(), QStringLiteral("from the file\r\n"));
    window.Undo();
    EXPECT_EQ(body->Text(), QStringLiteral("written by hand"));
    window.Redo();
    EXPECT_EQ(body->Text(), QStringLiteral("from the file\r\n"));
}

// Every change of the look must be one step that Ctrl+Z in the body undoes and Ctrl+Shift+Z
// redoes.
TEST_F(NoteWindow, EveryChangeOfTheLookIsAStepOfUndoAndRedo)
{
    // Picks (0x11, 0x22, 0x33) in whichever colour dialog the given command opens.
    const auto chooseColour = [this](void (frmFileInfo::*command)()) {
        whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<QColorDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
            dialog->accept();
        });
        (window.*command)();
    };
    // Raises the dialog's current font by 6 points, so the chosen font always differs from the
    // note's.
    const auto chooseFont = [this] {
        whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<QFontDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            QFont font = dialog->currentFont();
            font.setPointSizeF(font.pointSizeF() + 6);
            dialog->setCurrentFont(font);
            dialog->accept();
        });
        window.ChooseFont();
    };
    // Each change is a callable, run against a freshly loaded note.
    const struct
    {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"Ctrl+S, strikethrough", [this] { QTest::keyClick(body->ActiveEdit(), Qt::Key_S, Qt::ControlModifier); }},
        {"bold", [this] { window.ToggleBold(); }},
        {"italic", [this] { window.ToggleItalic(); }},
        {"underline", [this] { window.ToggleUnderline(); }},
        {"font", chooseFont},
        {"background colour", [&] { chooseColour(&frmFileInfo::ChooseBackColor); }},
        {"text colour", [&] { chooseColour(&frmFileInfo::ChooseTextColor); }},
    };
    // Note 7 with the body "as it was" is reloaded before every case, so each case starts from the
    // same note.
    for (const auto &c : cases) {
        Note fresh;
        fresh.Number = 7;
        fresh.Body = QStringLiteral("as it was");
        window.SetNote(fresh);
        // The focus goes to the body so the Ctrl key clicks reach it.
        body->ActiveEdit()->setFocus();
        const Note before = window.CurrentNote();
        c.change();
        const Note changed = window.CurrentNote();
        // A change that left the note as it was would make the undo checks meaningless, so this is
        // checked first.
        EXPECT_FALSE(changed.sameContent(before)) << c.name << ": nothing changed";
        QTest::keyClick(body->ActiveEdit(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(window.CurrentNote().sameContent(before)) << c.name << ": Ctrl+Z left it changed";
        QTest::keyClick(body->ActiveEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(window.CurrentNote().sameContent(changed)) << c.name << ": Redo did not bring it back";
    }
    // Typing and a look change in turn are undone in the order they came.
    Note fresh;
    fresh.Number = 7;
    window.SetNote(fresh);
    body->ActiveEdit()->setFocus();
    QTest::keyClicks(body->ActiveEdit(), QStringLiteral("ab"));
    window.ToggleBold();
    QTest::keyClick(body->ActiveEdit(), Qt::Key_Return);
    QTest::keyClicks(body->ActiveEdit(), QStringLiteral("cd"));
    // The typing after the bold goes first (in as many steps as the editor keeps), then the bold.
    int undos = 0;
    // The loop stops after 6 tries, so an undo that never removes the bold cannot run for ever;
    // the typing after the bold takes at least 2 of them.
    while (window.CurrentNote().Bold && undos < 6) {
        window.Undo();
        ++undos;
    }
    EXPECT_FALSE(window.CurrentNote().Bold);
    EXPECT_GE(undos, 2);
    // Once the bold is undone, the ab typed before it is still there; one more Undo removes it.
    EXPECT_EQ(window.CurrentNote().Body, QStringLiteral("ab"));
    window.Undo();
    EXPECT_EQ(window.CurrentNote().Body, QString());
    // Two Redos bring back the ab and then the bold, in the order they were done.
    window.Redo();
    window.Redo();
    EXPECT_TRUE(window.CurrentNote().Bold);
    EXPECT_EQ(window.CurrentNote().Body, QStringLiteral("ab"));
}

// OK in the font dialog without a change must neither mark the note nor write the face into
// FontName.
TEST_F(NoteWindow, TheFontDialogOpensOnTheNotesFaceAndOkAloneChangesNothing)
{
    Note bold;
    bold.Number = 7;
    bold.Bold = true;
    window.SetNote(bold);
    QString family, style;
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFontDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        family = dialog->currentFont().family();
        // QFontInfo reads the face actually resolved, so bold shows whether the dialog opened on
        // the note's bold face.
        style = QFontInfo(dialog->currentFont()).bold() ? QStringLiteral("bold") : QStringLiteral("normal");
        dialog->accept();
    });
    window.ChooseFont();
    EXPECT_EQ(family, QFontInfo(window.TxtInfoControl(1)->Font()).family());
    EXPECT_EQ(style, QStringLiteral("bold"));
    EXPECT_FALSE(window.DataHasChanged());
    EXPECT_TRUE(window.CurrentNote().Bold);
    // FontName stays what a new note has.
    EXPECT_EQ(window.CurrentNote().FontName, Note().FontName);
}

// Each case writes a file and imports it; a refused file must leave the body at "kept" and show
// exactly one message.
TEST_F(NoteWindow, LoadRefusesWhatIsNoTextAndKeepsTheBody)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool text;
    } cases[] = {
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
        {"a program", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10), false},
        {"control bytes, no NUL", QByteArray("abc\x01\x02\x03" "def"), false},
        {"bytes no encoding gives a character", QByteArray("caf\xe9 \x81\x8d"), false},
        {"UTF-8", QString::fromUtf8("Grüße\n").toUtf8(), true},
        {"Windows-1252", QByteArray("caf\xe9\r\n"), true},
        {"tabs and a page break", QByteArray("a\tb\fc\n"), true},
        {"UTF-16 with its mark", QByteArray("\xff\xfeh\0i\0", 6), true},
    };
    for (const auto &c : cases) {
        body->SetText(QStringLiteral("kept"));
        messages.clear();
        // The case name is the file name, so every case has its own file in the folder.
        const QString file = TestEnvironment::writeFile(dir.filePath(QString::fromLatin1(c.name)), c.bytes);
        EXPECT_EQ(window.ImportFile(file), c.text) << c.name;
        // Accepted files are checked only for the result of the import, not for what the body
        // holds.
        if (!c.text) {
            EXPECT_EQ(body->Text(), QStringLiteral("kept")) << c.name;
            ASSERT_EQ(messages.size(), 1) << c.name;
            EXPECT_TRUE(messages[0].contains(QStringLiteral("is not a text file"))) << c.name;
        }
    }
}

// Tab from the short text goes to the body and Shift+Tab back; the one-line field gets no tab
// character.
TEST_F(NoteWindow, TabWalksBetweenTheFieldsAndNeverEntersTheShortText)
{
    shortText->ActiveEdit()->setFocus();
    QTest::keyClicks(shortText->ActiveEdit(), QStringLiteral("a"));
    QTest::keyClick(shortText->ActiveEdit(), Qt::Key_Tab);
    EXPECT_TRUE(body->ActiveEdit()->hasFocus());
    // A Shift+Tab press arrives as Key_Backtab with the Shift modifier.
    QTest::keyClick(body->ActiveEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(shortText->ActiveEdit()->hasFocus());
    EXPECT_EQ(shortText->Text(), QStringLiteral("a"));
    // A pasted tab is a blank by the time the note leaves the window.
    shortText->SetText(QStringLiteral("one\ttwo"));
    // The tab in "one\ttwo" comes out as one blank.
    EXPECT_EQ(window.CurrentNote().ShortText, QStringLiteral("one two"));
}

// For 8, 12 and 20 points the one-line field is at least the font's line height plus 2 and at
// least its size hint, and the body starts 3 pixels below it.
TEST_F(NoteWindow, ShortTextIsAsTallAsItsFontAndNeverScrolls)
{
    for (const double points : {8.0, 12.0, 20.0}) {
        Note n;
        n.Number = 7;
        n.ShortText = QStringLiteral("Typography gjpqy");
        n.FontName = QStringLiteral("Liberation Sans");
        n.FontSize = points;
        window.SetNote(n);
        // Running events lets the layout take the new font before any size is read.
        QApplication::processEvents();
        auto *line = qobject_cast<QLineEdit *>(shortText->ActiveEdit());
        ASSERT_NE(line, nullptr) << points;  // one line: no scroll bars at all
        EXPECT_GE(line->height(), QFontMetrics(line->font()).height() + 2) << points;
        EXPECT_GE(line->height(), line->sizeHint().height()) << points;
        // bottom() is the last row inside the field, so bottom + 1 is the first row below it, and
        // the body starts 3 rows further down.
        EXPECT_EQ(body->y(), shortText->geometry().bottom() + 1 + 3) << points;
    }
}

// Ctrl+V, Ctrl+P and Ctrl+Shift+V each paste clip into the body, which gives three copies.
TEST_F(NoteWindow, UsualKeysBesideTheOldOnes)
{
    body->SetText(QString());
    body->ActiveEdit()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(body->Text(), QStringLiteral("clipclipclip"));
    // Ctrl+Z undoes one paste and Ctrl+Y redoes it; Ctrl+Z then Ctrl+Shift+Z ends on the same
    // text.
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body->Text(), QStringLiteral("clipclip"));
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(body->Text(), QStringLiteral("clipclipclip"));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(body->Text(), QStringLiteral("clipclipclip"));
    // Every key an item answers to stands in the menu.
    EXPECT_TRUE(window.MenuItem(QStringLiteral("mnuEdit"), 4)->text().contains(QStringLiteral("Ctrl+V")));
    EXPECT_TRUE(window.MenuItem(QStringLiteral("mnuEdit"), 8)->text().contains(QStringLiteral("Ctrl+Y")));

    // In the short text the editing keys work on the short text itself.
    shortText->SetText(QStringLiteral("short"));
    shortText->ActiveEdit()->setFocus();
    // Ctrl+A selects the whole short text, so the paste replaces short with clip while the body
    // keeps its three copies.
    QTest::keyClick(shortText->ActiveEdit(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(qobject_cast<QLineEdit *>(shortText->ActiveEdit())->selectedText(), QStringLiteral("short"));
    QTest::keyClick(shortText->ActiveEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shortText->Text(), QStringLiteral("clip"));
    EXPECT_EQ(body->Text(), QStringLiteral("clipclipclip"));
    // Ctrl+Z here undoes in the short text, not in the body.
    QTest::keyClick(shortText->ActiveEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shortText->Text(), QStringLiteral("short"));

    // Ctrl+W closes the window the ordinary way.
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    // Closing by key still goes through the close request, once.
    EXPECT_EQ(closeRequests, 1);
}

// Matches of the search words ignore case and accents; F3 walks forward from the caret and
// Shift+F3 back.
TEST_F(NoteWindow, F3AndShiftF3WalkTheMatchesOfTheLastSearch)
{
    body->SetText(QStringLiteral("Apple\r\nthe second APPLE\r\nand a Äpfel"));
    window.SetDataHasChanged(false);
    window.SetSearchWords({QStringLiteral("apple")});
    body->ActiveEdit()->setFocus();
    // Caret at 0, so the first F3 finds the match at the very start.
    body->SetSelStart(0);
    QTest::keyClick(body->ActiveEdit(), Qt::Key_F3);
    EXPECT_EQ(body->SelText(), QStringLiteral("Apple"));
    QTest::keyClick(body->ActiveEdit(), Qt::Key_F3);
    EXPECT_EQ(body->SelText(), QStringLiteral("APPLE"));
    QTest::keyClick(body->ActiveEdit(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(body->SelText(), QStringLiteral("Apple"));
    // Accents do not matter.
    window.SetSearchWords({QStringLiteral("apfel")});
    QTest::keyClick(body->ActiveEdit(), Qt::Key_F3);
    EXPECT_EQ(body->SelText(), QString::fromUtf8("Äpfel"));
    // Moving between matches leaves the note unmarked.
    EXPECT_FALSE(window.DataHasChanged());
}

// F1 shows the help file over the note with the caption given; with language 1031 and a
// help.1031.html beside help.html, that page is shown instead.
TEST_F(NoteWindow, F1OpensTheHelpWindowOverTheNote)
{
    QTemporaryDir dir;
    SetHelpFile(TestEnvironment::writeFile(dir.filePath(QStringLiteral("help.html")), "<p>help</p>"));
    SetHelpLanguage(QStringLiteral("1033"), QStringLiteral("Quillbox Help"));
    // F1 pressed in the body opens the single viewer that HelpViewer::instance returns.
    QTest::keyClick(body->ActiveEdit(), Qt::Key_F1);
    HelpViewer *help = HelpViewer::instance();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Quillbox Help"));
    // Over the note, as near its middle as the screen's free area lets it be.
    EXPECT_TRUE(help->frameGeometry().intersects(window.frameGeometry()));
    EXPECT_TRUE(help->screen()->availableGeometry().contains(help->geometry()));
    // A page of the active language is preferred when it is there.
    help->close();
    QApplication::processEvents();
    // Written only after the first page was shown, so the viewer must look for the language page
    // again when help is asked anew.
    TestEnvironment::writeFile(dir.filePath(QStringLiteral("help.1031.html")), "<p>Hilfe</p>");
    SetHelpLanguage(QStringLiteral("1031"), QStringLiteral("Quillbox-Hilfe"));
    ShowHelp();
    ASSERT_NE(HelpViewer::instance(), nullptr);
    EXPECT_TRUE(HelpViewer::instance()->toPlainText().contains(QStringLiteral("Hilfe")));
    EXPECT_EQ(HelpViewer::instance()->windowTitle(), QStringLiteral("Quillbox-Hilfe"));
    HelpViewer::instance()->close();
    // Cleared so later tests get no language page or caption.
    SetHelpLanguage(QString(), QString());
}

// Help asked while the title box is open must be a window of that box, fit the screen's free area
// and close on Escape; asked from a box that then closes, it stays open.
TEST_F(NoteWindow, HelpAskedFromADialogTakesClicksFitsTheScreenAndEscClosesIt)
{
    QTemporaryDir dir;
    SetHelpFile(TestEnvironment::writeFile(dir.filePath(QStringLiteral("help.html")), "<p>help</p>"));
    bool looked = false;
    // All checks run in the handler while the box is still open; looked proves that the handler
    // ran at all.
    whenModal([&](QWidget *dialog) {
        ShowHelp();
        HelpViewer *help = HelpViewer::instance();
        ASSERT_NE(help, nullptr);
        // A window of the dialog's own: the dialog's modality does not block it.
        EXPECT_EQ(help->parentWidget(), dialog);
        EXPECT_TRUE(help->isWindow());
        EXPECT_TRUE(help->isVisible());
        const QRect area = help->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(help->geometry())) << help->geometry().width() << "x" << help->geometry().height();
        QTest::keyClick(help, Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible());
        looked = true;
        // Rejecting the box lets ChangeTitle return.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    window.ChangeTitle();
    EXPECT_TRUE(looked);
    // Asked from a dialog that then closes, the help window stays, on its own.
    whenModal([&](QWidget *dialog) {
        ShowHelp();
        qobject_cast<QDialog *>(dialog)->reject();
    });
    window.ChangeTitle();
    // Events run after the box has closed, before the viewer is checked.
    QApplication::processEvents();
    ASSERT_NE(HelpViewer::instance(), nullptr);
    EXPECT_TRUE(HelpViewer::instance()->isVisible());
    // With the box gone, the viewer is still visible and has no parent.
    EXPECT_EQ(HelpViewer::instance()->parentWidget(), nullptr);
    HelpViewer::instance()->close();
}

TEST_F(NoteWindow, SmallThingsAsAUserExpects)
{
    // The colour dialog is titled as the item that asked for it.
    QString caption;
    // Cancelled at once: only the caption matters here.
    whenModal([&](QWidget *modal) {
        caption = modal->windowTitle();
        qobject_cast<QDialog *>(modal)->reject();
    });
    window.ChooseTextColor();
    EXPECT_EQ(caption, QStringLiteral("Text Colour"));

    // Wrap Lines: on at first, off and on again from the Format menu, the choice announced for keeping.
    QList<bool> announced;
    // Records every wrap choice the window announces.
    QObject::connect(&window, &frmFileInfo::WrapLinesChanged, [&](bool wrap) { announced << wrap; });
    QPlainTextEdit *edit = body->MultilineEdit();
    // Only the two toggles of Format item 10 announce, so announced holds false and then true, and
    // setting the start value adds nothing.
    window.SetWrapLines(true);
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    window.MenuItem(QStringLiteral("mnuFormat"), 10)->trigger();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(window.MenuItem(QStringLiteral("mnuFormat"), 10)->isChecked());
    window.MenuItem(QStringLiteral("mnuFormat"), 10)->trigger();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(announced, (QList<bool>{false, true}));

    // Close is what the item does; Quit Quillbox asks the program to end.
    EXPECT_EQ(window.MenuItem(QStringLiteral("mnuFile"), 8)->text().section(QLatin1Char('\t'), 0, 0),
              QStringLiteral("Cl&ose"));
    int quits = 0;
    QObject::connect(&window, &frmFileInfo::QuitAsked, [&] { ++quits; });
    // Activated again so Ctrl+Q reaches the window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    body->ActiveEdit()->setFocus();
    QTest::keyClick(body->ActiveEdit(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

}

namespace {

// Waits with events running until the dictionary is in; false past the deadline.
bool spellingReady(NoteSpelling *spelling)
{
    // Polls every 20 ms for up to 10000 ms; the dictionary loads while events run.
    QElapsedTimer waited;
    waited.start();
    while (!spelling->isReady() && waited.elapsed() < 10000)
        QTest::qWait(20);
    return spelling->isReady();
}

// Turns each start and length pair of the misspelt list into the word at that place in the edit.
QStringList misspeltWords(NoteSpelling *spelling, QPlainTextEdit *edit)
{
    QStringList words;
    for (const auto &[start, length] : spelling->misspelt())
        words << edit->toPlainText().mid(start, length);
    return words;
}

// bestFor picks an installed dictionary of the same language, so en_GB gets en_US and de_AT gets
// de_DE, and gives no name when none matches; isCorrect accepts capitals only, words with digits
// and addresses.
TEST(Spelling, WordsTheDictionariesKnowAndThoseLeftAlone)
{
    const QStringList installed = Speller::installed(Speller::defaultFolders());
    ASSERT_TRUE(installed.contains(QStringLiteral("en_US"))) << "hunspell-en-us is not installed";
    ASSERT_TRUE(installed.contains(QStringLiteral("de_DE"))) << "hunspell-de-de is not installed";
    EXPECT_EQ(Speller::bestFor(QStringLiteral("en_GB"), {QStringLiteral("de_DE"), QStringLiteral("en_US")}),
              QStringLiteral("en_US"));
    EXPECT_EQ(Speller::bestFor(QStringLiteral("de_AT"), {QStringLiteral("de_DE"), QStringLiteral("en_US")}),
              QStringLiteral("de_DE"));
    EXPECT_EQ(Speller::bestFor(QStringLiteral("fr_FR"), {QStringLiteral("de_DE")}), QString());
    Speller english(QStringLiteral("en_US"), Speller::defaultFolders());
    Speller german(QStringLiteral("de_DE"), Speller::defaultFolders());
    ASSERT_TRUE(english.isValid() && german.isValid());
    const struct
    {
        const char *word;
        const Speller &speller;
        bool correct;
    } cases[] = {
        {"receive", english, true},     {"recieve", english, false}, {"Straße", german, true},
        {"Strasse", german, false},     {"HTTPS", english, true},    {"mp3", english, true},
        {"ann@exmaple.org", english, true}, {"B52s", english, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.speller.isCorrect(QString::fromUtf8(c.word)), c.correct) << c.word;
    EXPECT_TRUE(english.suggestions(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
    EXPECT_TRUE(german.suggestions(QStringLiteral("Strasse")).contains(QString::fromUtf8("Straße")));
    // Even for a nonsense word there are at most 7 suggestions.
    EXPECT_LE(english.suggestions(QStringLiteral("xqzt")).size(), 7);
}

// Checking is turned on with en_US, the installed dictionaries and folders, and a personal word
// file in the temporary folder.
TEST_F(NoteWindow, MisspeltWordsAreMarkedCorrectedAddedAndIgnored)
{
    QTemporaryDir dir;
    const QString words = dir.filePath(QStringLiteral("spelling-words.txt"));
    const QStringList folders = Speller::defaultFolders();
    window.SetSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, words);
    NoteSpelling *spelling = window.Spelling();
    ASSERT_TRUE(spellingReady(spelling));
    QPlainTextEdit *edit = body->MultilineEdit();
    body->SetText(QStringLiteral("I recieve letters from Quillbx. SHOUTING www.exmaple.org and teh end"));
    // checkNow runs the check before the marks are read.
    spelling->checkNow();
    // Only the three misspelt words are marked; SHOUTING and the web address are left alone.
    EXPECT_EQ(misspeltWords(spelling, edit),
              (QStringList{QStringLiteral("recieve"), QStringLiteral("Quillbx"), QStringLiteral("teh")}));
    // A right click on the word: corrections, then Add to Dictionary and Ignore.
    const int at = static_cast<int>(edit->toPlainText().indexOf(QStringLiteral("recieve")));
    QTextCursor onWord(edit->document());
    onWord.setPosition(at + 2);
    QMenu menu;
    const QList<QAction *> entries = spelling->entriesAt(edit->cursorRect(onWord).center(), &menu);
    QStringList texts;
    for (QAction *a : entries)
        texts << a->text();
    ASSERT_TRUE(texts.contains(QStringLiteral("receive"))) << texts.join(QLatin1Char(',')).toStdString();
    // At most 7 corrections, plus the two fixed entries at the end.
    EXPECT_LE(texts.size(), 7 + 2);
    EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{QStringLiteral("&Add to Dictionary"), QStringLiteral("&Ignore")}));
    // A click below the end of the text is on no word.
    QMenu below;
    EXPECT_TRUE(spelling->entriesAt(QPoint(5, edit->viewport()->height() - 5), &below).isEmpty());
    // Choosing it replaces the word, as one step of Undo.
    entries.at(static_cast<int>(texts.indexOf(QStringLiteral("receive"))))->trigger();
    EXPECT_TRUE(body->Text().startsWith(QStringLiteral("I receive letters")));
    // Focus and events first, so that Undo acts on the body.
    body->ActiveEdit()->setFocus();
    QApplication::processEvents();
    window.Undo();
    EXPECT_TRUE(body->Text().startsWith(QStringLiteral("I recieve letters")));
    // Add to Dictionary: known from now on, in the user's word list; Ignore: in this window only.
    spelling->addToDictionary(QStringLiteral("Quillbx"));
    spelling->ignore(QStringLiteral("teh"));
    EXPECT_EQ(misspeltWords(spelling, edit), QStringList{QStringLiteral("recieve")});
    EXPECT_EQ(TestEnvironment::readFile(words), QByteArray("Quillbx\n"));
    // Another note window (another note, the next start) knows the added word, not the ignored one.
    frmFileInfo other;
    other.SetSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, words);
    ASSERT_TRUE(spellingReady(other.Spelling()));
    other.show();
    other.TxtInfoControl(1)->SetText(QStringLiteral("Quillbx teh"));
    other.Spelling()->checkNow();
    EXPECT_EQ(misspeltWords(other.Spelling(), other.TxtInfoControl(1)->MultilineEdit()), QStringList{QStringLiteral("teh")});
    // Turned off, nothing is marked.
    window.SetSpellingOn(false);
    EXPECT_TRUE(spelling->misspelt().isEmpty());
    EXPECT_TRUE(edit->extraSelections().isEmpty());
}

// The one-line field is checked as well: the mark {9, 9} is recieving, which starts after the 9
// characters of "call the " and is 9 long.
TEST_F(NoteWindow, TheShortTextIsCheckedToo)
{
    const QStringList folders = Speller::defaultFolders();
    window.SetSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, QString());
    NoteSpelling *spelling = window.Spelling();
    ASSERT_TRUE(spellingReady(spelling));
    Note note;
    note.Number = 7;
    note.ShortText = QStringLiteral("call the recieving office");
    window.SetNote(note);
    spelling->checkNow();
    EXPECT_EQ(spelling->lineMisspelt(), (QList<QPair<int, int>>{{9, 9}}));
    // Marking changes nothing of the note.
    EXPECT_FALSE(window.DataHasChanged());
    // The wavy line is drawn: red pixels under the word, none under the others.
    QLineEdit *line = shortText->NormalEdit();
    // Grabs the field as an image and counts strongly red pixels in a range of columns.
    const QImage image = line->grab().toImage();
    const auto redIn = [&](int from, int to) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = from; x < to && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        return red;
    };
    const QFontMetrics metrics(line->font());
    // The word's edges come from the font's advances from the start of the text; the red count
    // looks 4 pixels past the word's end and stops 2 pixels before its start.
    const int wordFrom = metrics.horizontalAdvance(QStringLiteral("call the "));
    const int wordTo = metrics.horizontalAdvance(QStringLiteral("call the recieving"));
    EXPECT_GT(redIn(wordFrom, wordTo + 4), 0);
    EXPECT_EQ(redIn(0, wordFrom - 2), 0);
    // A correction from the right click, as one step of the field's Undo.
    QMenu menu;
    // Position 12 lies inside recieving, characters 9 to 17, so the entries are corrections for
    // it.
    const QList<QAction *> entries = spelling->lineEntriesAt(12, &menu);
    QAction *receiving = nullptr;
    for (QAction *a : entries)
        if (a->text() == QStringLiteral("receiving"))
            receiving = a;
    ASSERT_NE(receiving, nullptr);
    receiving->trigger();
    EXPECT_EQ(shortText->Text(), QStringLiteral("call the receiving office"));
    EXPECT_TRUE(spelling->lineMisspelt().isEmpty());
    // The correction is one step of the field's own undo.
    line->undo();
    EXPECT_EQ(shortText->Text(), QStringLiteral("call the recieving office"));
}

// With no dictionary at all, Format item 11 is off, the dictionary menu starts with one disabled
// notice, and a check marks nothing.
TEST_F(NoteWindow, WithoutAnyDictionaryTheMenuSaysSo)
{
    window.SetSpelling(true, QString(), {}, {}, QString());
    QAction *check = window.MenuItem(QStringLiteral("mnuFormat"), 11);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabled());
    auto *dictionaries = window.findChild<QMenu *>(QStringLiteral("mnuDictionary"));
    ASSERT_NE(dictionaries, nullptr);
    ASSERT_FALSE(dictionaries->actions().isEmpty());
    EXPECT_EQ(dictionaries->actions().first()->text(), QStringLiteral("No dictionary is installed"));
    EXPECT_FALSE(dictionaries->actions().first()->isEnabled());
    body->SetText(QStringLiteral("recieve"));
    window.Spelling()->checkNow();
    EXPECT_TRUE(window.Spelling()->misspelt().isEmpty());
}

TEST_F(NoteWindow, PrintingIntoAPdfNamesItAfterTheTitleWithTheTitleInside)
{
    if (PrinterSettings::SystemHasPrinters())
        GTEST_SKIP() << "a printer is installed: printing goes there, not into a PDF file";
    QTemporaryDir dir;
    Note note;
    note.Number = 7;
    // A slash cannot stand in a file name: the proposed name has - in its place, while the PDF's
    // own title keeps it.
    note.Title = QStringLiteral("Trip/plans");
    note.ShortText = QStringLiteral("first line");
    note.Body = QStringLiteral("pack the tent");
    window.SetNote(note);
    QString proposed;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        dialog->selectFile(pdf);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window.PrintNote();
    EXPECT_EQ(proposed, QStringLiteral("Trip-plans.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The test takes the first line of the pdfinfo output as the title line and everything after
    // its first colon as the title.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(10000));
    const QByteArray out = info.readAllStandardOutput();
    const QString title = QString::fromUtf8(out).section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(title.section(QLatin1Char(':'), 1).trimmed(), QStringLiteral("Trip/plans")) << out.toStdString();
}

}
