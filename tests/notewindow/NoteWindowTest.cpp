/*
 * Drives a NoteWindow held by the fixture through GoogleTest cases: title prompts, focus moves
 * between the short text and the body, the Edit and Format menus with their toolbar buttons,
 * text-file import and export, showing a whole note, read-only mode and closing. Most steps first
 * clear the changed flag with setDataHasChanged(false), so each check sees only the step just
 * taken. Dialogs are answered by handing whenModal a function that fills in and accepts the modal
 * widget, arranged before the call that opens it. Failures collect in m_messages, which tests
 * count across several steps, so the order of steps inside a test matters.
 */
#include "tests/notewindow/NoteWindowFixture.h"

// The note window on its own: its fields, menus, file commands and closing.
namespace {

TEST_F(NoteWindowTest, ChangeTitleCases)
{
    // One row per answer to the title prompt: the text offered, whether the prompt is accepted,
    // and the title and changed flag expected afterwards.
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
    // The cases run in order on one window, so each starts from the title the one before it left;
    // the line-break case starts from the 255 t's that "too long" set.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round, so the flag reports only this case's answer.
        m_window.setDataHasChanged(false);
        answerTitle(c.answer, c.accept);
        // The window title and the note's stored title must agree: " No. 7 " trims to the current
        // title and so is no change, 300 t's are cut to 255, and \n, \r\n and \r each become one
        // space, giving "two lines and more".
        EXPECT_EQ(m_window.title(), c.title);
        EXPECT_EQ(m_window.currentNote().title, c.title);
        EXPECT_EQ(m_window.dataHasChanged(), c.changed);
    }
}

TEST_F(NoteWindowTest, EnterAndArrowsMoveBetweenTheTwoFields)
{
    // Return in the short text must move the focus to the body instead of inserting a line break.
    m_shortText->activeEdit()->setFocus();
    QTest::keyClicks(m_shortText->activeEdit(), QStringLiteral("short"));
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_Return);
    EXPECT_EQ(m_shortText->text(), QStringLiteral("short"));  // nothing inserted
    EXPECT_TRUE(m_body->activeEdit()->hasFocus());
    QTest::keyClicks(m_body->activeEdit(), QStringLiteral("ab"));
    // The caret sits after "ab", at 2, so Up stays inside the body; Up only leaves for the short
    // text from position 0.
    QTest::keyClick(m_body->activeEdit(), Qt::Key_Up);
    EXPECT_TRUE(m_body->activeEdit()->hasFocus());  // the caret was not at the start
    m_body->setSelStart(0);
    QTest::keyClick(m_body->activeEdit(), Qt::Key_Up);
    EXPECT_TRUE(m_shortText->activeEdit()->hasFocus());
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_Down);
    EXPECT_TRUE(m_body->activeEdit()->hasFocus());
    // Typing into either field marks the note changed.
    EXPECT_TRUE(m_window.dataHasChanged());
    // The short text holds what its field holds.
    m_shortText->setText(QString(300, QLatin1Char('s')));
    // A 300-character value is cut to 255, the same limit the title prompt keeps.
    EXPECT_EQ(m_shortText->text().size(), 255);
}

TEST_F(NoteWindowTest, EditMenuFollowsTheFocusAndItsRules)
{
    m_body->setText(QStringLiteral("hello world"));
    QMenu *edit = m_window.menu(NoteMenu::Edit);
    // Looks up the window's action for a command; the Edit menu lists these same action objects.
    auto item = [&](NoteCommand command) { return m_window.action(command); };
    // Redo stands right after Undo.
    ASSERT_GE(edit->actions().size(), 2);
    EXPECT_EQ(edit->actions().at(0), item(NoteCommand::Undo));
    EXPECT_EQ(edit->actions().at(1), item(NoteCommand::Redo));

    // In the short text, the menu and the toolbar act on the short text, and agree.
    m_shortText->setText(QStringLiteral("short words"));
    m_shortText->activeEdit()->setFocus();
    EXPECT_TRUE(edit->isEnabled());
    // Selects "short", the first five characters of "short words".
    m_shortText->normalEdit()->setSelection(0, 5);
    m_window.prepareMenu(NoteMenu::Edit);
    EXPECT_TRUE(item(NoteCommand::Copy)->isEnabled());
    // The toolbar button and the menu item are expected to agree once prepareMenu has refreshed
    // them.
    EXPECT_EQ(m_window.toolbarButton(NoteCommand::Cut)->enabled(), item(NoteCommand::Cut)->isEnabled());
    m_window.toolbarButton(NoteCommand::Cut)->performClick();
    EXPECT_EQ(m_shortText->text(), QStringLiteral(" words"));
    EXPECT_EQ(m_body->text(), QStringLiteral("hello world"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("short"));
    // Undo goes to the focused field, bringing back "short words".
    item(NoteCommand::Undo)->trigger();  // in the short text
    EXPECT_EQ(m_shortText->text(), QStringLiteral("short words"));
    // Nothing selected: Cut, Copy and Delete are off, in the menu and on the toolbar alike.
    m_shortText->normalEdit()->deselect();
    m_window.prepareMenu(NoteMenu::Edit);
    EXPECT_FALSE(item(NoteCommand::Cut)->isEnabled());
    EXPECT_FALSE(m_window.toolbarButton(NoteCommand::Cut)->enabled());
    EXPECT_FALSE(m_window.toolbarButton(NoteCommand::Delete)->enabled());

    // With the focus in the body, the same items now follow the body's state.
    m_body->activeEdit()->setFocus();
    EXPECT_TRUE(edit->isEnabled());
    m_body->setSelStart(0);
    m_window.prepareMenu(NoteMenu::Edit);
    // Text set through setText at the start of the test gives Undo no step.
    EXPECT_FALSE(item(NoteCommand::Undo)->isEnabled());  // nothing typed yet
    EXPECT_EQ(m_window.toolbarButton(NoteCommand::Undo)->enabled(), item(NoteCommand::Undo)->isEnabled());
    EXPECT_FALSE(item(NoteCommand::Cut)->isEnabled());  // nothing selected
    EXPECT_FALSE(item(NoteCommand::Copy)->isEnabled());
    EXPECT_FALSE(item(NoteCommand::Delete)->isEnabled());
    // The clipboard holds "short" from the earlier Cut; without that step this check would depend
    // on whatever the clipboard held before the test.
    EXPECT_TRUE(item(NoteCommand::Paste)->isEnabled());  // the clipboard holds text
    EXPECT_TRUE(item(NoteCommand::SelectAll)->isEnabled());  // the caret at the start included
    // Selects "hel", the first three characters, which turns Cut, Copy and Delete on.
    m_body->setSelLength(3);
    m_window.prepareMenu(NoteMenu::Edit);
    EXPECT_TRUE(item(NoteCommand::Cut)->isEnabled());
    EXPECT_TRUE(item(NoteCommand::Copy)->isEnabled());
    EXPECT_TRUE(item(NoteCommand::Delete)->isEnabled());
    // Emptying the clipboard turns Paste off, and selecting everything turns Select All off.
    QApplication::clipboard()->clear();
    m_body->selectAllText();
    m_window.prepareMenu(NoteMenu::Edit);
    EXPECT_FALSE(item(NoteCommand::Paste)->isEnabled());
    EXPECT_FALSE(item(NoteCommand::SelectAll)->isEnabled());  // all selected already

    // Delete with the whole text selected leaves the body empty.
    item(NoteCommand::Delete)->trigger();
    EXPECT_TRUE(m_body->text().isEmpty());
}

TEST_F(NoteWindowTest, FormatCommandsChangeBothFieldsAndMarkTheNote)
{
    // Each row pairs a window toggle, called through a member-function pointer, with a check of
    // the matching font flag on one field.
    const struct
    {
        const char *name;
        void (NoteWindow::*command)();
        std::function<bool(const NoteTextEdit *)> on;
    } toggles[] = {
        {"bold", &NoteWindow::toggleBold, [](const NoteTextEdit *c) { return c->fontBold(); }},
        {"italic", &NoteWindow::toggleItalic, [](const NoteTextEdit *c) { return c->fontItalic(); }},
        {"underline", &NoteWindow::toggleUnderline, [](const NoteTextEdit *c) { return c->fontUnderline(); }},
        {"strikethru", &NoteWindow::toggleStrikethru, [](const NoteTextEdit *c) { return c->fontStrikethru(); }},
    };
    for (const auto &t : toggles) {
        SCOPED_TRACE(t.name);
        // Each toggle is applied once and must leave its style on in both fields and mark the
        // note.
        m_window.setDataHasChanged(false);
        (m_window.*t.command)();
        EXPECT_TRUE(t.on(m_shortText) && t.on(m_body));
        EXPECT_TRUE(m_window.dataHasChanged());
    }
    // Bold is on after the loop, so the prepared Format menu shows Bold checked.
    m_window.prepareMenu(NoteMenu::Format);
    EXPECT_TRUE(m_window.action(NoteCommand::Bold)->isChecked());

    m_window.setDataHasChanged(false);
    // The colour dialog is answered before chooseBackColor opens it: yellow is set as its
    // currentColor and the dialog is accepted.
    const ModalAnswer answer2 = whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        dialog->setProperty("currentColor", QColor(255, 255, 0));
        dialog->accept();
    });
    m_window.chooseBackColor();
    // Yellow, red 255, green 255, blue 0, is stored as 0x00FFFF, so blue sits in the high byte;
    // both fields take the colour.
    EXPECT_EQ(m_body->backColor(), 0x00FFFF);
    EXPECT_EQ(m_shortText->backColor(), 0x00FFFF);
    EXPECT_TRUE(m_window.dataHasChanged());

    m_window.setDataHasChanged(false);
    // The font dialog is answered the same way, with 14-point Liberation Mono.
    const ModalAnswer answer3 = whenModal([](QWidget *modal) {
        QFont chosen(QStringLiteral("Liberation Mono"));
        chosen.setPointSizeF(14);
        modal->setProperty("currentFont", chosen);
        qobject_cast<QDialog *>(modal)->accept();
    });
    m_window.chooseFont();
    EXPECT_EQ(m_body->fontName(), QStringLiteral("Liberation Mono"));
    // 14 points at 96 DPI is 18.67 pixels, rounded to 19, and 19 × 72 / 96 gives back 14.25.
    EXPECT_EQ(m_shortText->fontSize(), 14.25f);  // 19 pixels at 96 DPI, as the font description carries it
    EXPECT_TRUE(m_window.dataHasChanged());
}

TEST_F(NoteWindowTest, ImportAndSaveThroughTheFileDialog)
{
    QTemporaryDir dir;
    // The file is written with CRLF line ends, and the body keeps them as read.
    const QString file = TestEnvironment::writeFile(dir.filePath(QStringLiteral("list.txt")), "eggs\r\nham\r\n");
    m_window.setDataHasChanged(false);
    // The file dialog is steered as a user would: the name is typed into its fileNameEdit line
    // edit and Return is pressed.
    const ModalAnswer answer4 = whenModal([&dir](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        dialog->setDirectory(dir.path());
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(QStringLiteral("list.txt"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    m_window.importTextFile();
    EXPECT_EQ(m_body->text(), QStringLiteral("eggs\r\nham\r\n"));
    EXPECT_TRUE(m_window.dataHasChanged());
    // A successful import records its path as the last text file, and the next Save As starts in
    // that file's folder.
    EXPECT_EQ(m_window.lastTextFile(), file);

    const QString saved = dir.filePath(QStringLiteral("copy.txt"));
    // The dialog opens in the folder of the file last imported, proposing the note's title;
    // a name typed without extension under the text filter gets ".txt".
    QString folder, proposed;
    // Records the folder and file name the dialog opened with, then types "copy", which is
    // expected to be saved as copy.txt.
    const ModalAnswer answer5 = whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        folder = dialog->directory().absolutePath();
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(QStringLiteral("copy"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    m_window.saveTextAs();
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(proposed, QStringLiteral("No. 7.txt"));
    // LF line ends and one final newline, as Linux programs expect.
    EXPECT_EQ(TestEnvironment::readFile(saved), QByteArray("eggs\nham\n"));

    // A failed import names the file and its reason, and keeps the body.
    const QString missing = dir.filePath(QStringLiteral("gone.txt"));
    // One missing file and one folder: each import fails, leaves the body alone and adds one
    // message.
    EXPECT_FALSE(m_window.importFile(missing));
    EXPECT_FALSE(m_window.importFile(dir.path()));
    EXPECT_EQ(m_body->text(), QStringLiteral("eggs\r\nham\r\n"));
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_TRUE(m_messages.at(0).startsWith(missing));
    EXPECT_TRUE(m_messages.at(1).contains(QStringLiteral("is not a text file")));
    EXPECT_EQ(m_window.lastTextFile(), saved);  // the last file saved; a failed import leaves it

    // A failed export keeps the system's reason, not one rebuilt from an error number.
    const QString nowhere = dir.filePath(QStringLiteral("no such folder/out.txt"));
    // selectFile with a full path followed by accept skips typing, so a path inside a folder that
    // does not exist reaches the save.
    const ModalAnswer answer6 = whenModal([nowhere](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        dialog->selectFile(nowhere);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_window.saveTextAs();
    // The export error is the third message, after the two left by the failed imports.
    ASSERT_EQ(m_messages.size(), 3);
    EXPECT_TRUE(m_messages.at(2).endsWith(QStringLiteral("could not be written: the file or its folder does not exist")))
        << m_messages.at(2).toStdString();
}

TEST_F(NoteWindowTest, SaveAsWritesLfLineEndsAndExactlyOneFinalNewline)
{
    // Each row gives a body and the exact bytes the saved file must hold; for "eggs\rham" the lone
    // CR becomes LF and a final LF is added.
    const struct
    {
        const char *name;
        QString body;
        QByteArray file;
    } cases[] = {
        {"no final line end", QStringLiteral("eggs\r\nham"), "eggs\nham\n"},
        {"one final line end", QStringLiteral("eggs\r\nham\r\n"), "eggs\nham\n"},
        {"one line, no line end", QStringLiteral("eggs"), "eggs\n"},
        {"lone CRs", QStringLiteral("eggs\rham"), "eggs\nham\n"},
    };
    QTemporaryDir dir;
    // n gives each case its own file, saved1.txt to saved4.txt, so a file left by an earlier case
    // cannot satisfy a later check.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_body->setText(c.body);
        const QString saved = dir.filePath(QStringLiteral("saved%1.txt").arg(++n));
        const ModalAnswer answer = whenModal([saved](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // ASSERT_NE in a void lambda ends only the lambda, not the test.
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(saved);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        m_window.saveTextAs();
        EXPECT_EQ(TestEnvironment::readFile(saved), c.file);
    }
    // None of the saves in the loop may report an error.
    EXPECT_EQ(m_messages, QStringList());
}

TEST_F(NoteWindowTest, ShowsAWholeNoteAndOffersWhatIsShown)
{
    // A note with every look set, then one with the designed look: nothing of the first stays.
    Note styled;
    // Every field differs from the designed look, so anything that survives into the next note
    // shows up.
    styled.number = 3;
    styled.title = QStringLiteral("Three");
    styled.shortText = QStringLiteral("tip");
    styled.body = QStringLiteral("body\r\ntext");
    styled.fontName = QStringLiteral("Liberation Serif");
    styled.fontSize = 14;
    styled.bold = styled.italic = styled.underline = styled.strikethru = true;
    styled.backColor = 0x123456;
    styled.foreColor = 0x00FF00;
    // setNote loads a note without marking it changed, and the window title follows the note's
    // title.
    m_window.setNote(styled);
    EXPECT_FALSE(m_window.dataHasChanged());
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Three"));
    const Note shown = m_window.currentNote();
    // sameContent compares the note read back from the fields with the one given.
    EXPECT_TRUE(shown.sameContent(styled));

    // Only number and title are set; every other field keeps its default.
    const Note plain = [] {
        Note n;
        n.number = 4;
        n.title = QStringLiteral("Four");
        return n;
    }();
    m_window.setNote(plain);
    EXPECT_TRUE(m_window.currentNote().sameContent(plain));
    EXPECT_FALSE(m_body->fontBold() || m_body->fontItalic() || m_shortText->fontBold());
    EXPECT_FALSE(m_window.dataHasChanged());

    // The check is for at least one signal, since a single key may emit noteChanged more than
    // once.
    QSignalSpy changed(&m_window, &NoteWindow::noteChanged);
    QTest::keyClicks(m_body->activeEdit(), QStringLiteral("x"));
    EXPECT_TRUE(m_window.dataHasChanged());
    EXPECT_GE(changed.count(), 1);
}

TEST_F(NoteWindowTest, ReadOnlyNoteCanBeReadNotChanged)
{
    // Read-only mode marks the window title and locks both fields.
    m_window.setReadOnly(true);
    EXPECT_TRUE(m_window.windowTitle().contains(QStringLiteral("read-only")));
    EXPECT_TRUE(m_body->locked() && m_shortText->locked());
    // Typing into locked fields does not mark the note changed.
    QTest::keyClicks(m_body->activeEdit(), QStringLiteral("typed"));
    EXPECT_FALSE(m_window.dataHasChanged());
    m_window.prepareMenu(NoteMenu::Format);
    EXPECT_FALSE(m_window.action(NoteCommand::Bold)->isEnabled());
    EXPECT_FALSE(m_window.action(NoteCommand::ChangeTitle)->isEnabled());
    // Reading, printing and how the note is shown stay.
    EXPECT_TRUE(m_window.action(NoteCommand::Print)->isEnabled());
    EXPECT_TRUE(m_window.action(NoteCommand::WrapLines)->isEnabled());
    // Save As stays on while Load is off.
    EXPECT_TRUE(m_window.toolbarButton(NoteCommand::SaveAs)->enabled());
    EXPECT_FALSE(m_window.toolbarButton(NoteCommand::Load)->enabled());
    m_window.setReadOnly(false);
    // Leaving read-only brings back the plain title.
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("No. 7"));
}

TEST_F(NoteWindowTest, ClosingAsksWhoeverKeepsTheNote)
{
    m_body->setText(QStringLiteral("precious"));
    EXPECT_TRUE(m_window.dataHasChanged());
    // With mayClose false the watcher refuses the close: the window stays visible and keeps its
    // unsaved text.
    m_watcher.mayClose = false;
    m_window.close();
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_TRUE(m_window.dataHasChanged());
    // closes counts the times the watcher was asked, one per close attempt.
    EXPECT_EQ(m_watcher.closes, 1);
    m_watcher.mayClose = true;
    // Allowed now, the same close hides the window.
    m_window.close();
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(m_watcher.closes, 2);
}

}
