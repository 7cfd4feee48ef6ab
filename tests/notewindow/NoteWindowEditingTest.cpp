/*
 * Drives a NoteWindow through the NoteWindowTest fixture as a user would, with key clicks on the
 * focused editor, menu actions and direct commands. Dialogs are answered by callbacks registered
 * through whenModal before the command that opens them runs. The tests cover the colour and font
 * dialogs, undo and redo of imports, taken versions and look changes, refusal of non-text files,
 * focus moves, short-text sizing, editing shortcuts, F3 search, the help window, wrap lines and
 * quit. Most loops reset the window with setNote at the start of each case, so one case does not
 * see another's changes.
 */
#include "tests/notewindow/NoteWindowFixture.h"

// The note window's look, undo, keys and help.
namespace {

TEST_F(NoteWindowTest, ColourDialogsStartAtTheColourSeenAndCancelChangesNothing)
{
    // A fixed palette makes the colour each dialog opens on predictable; these are the values
    // named in the start field.
    useFixedPalette();
    const struct
    {
        const char *name;
        void (NoteWindow::*command)();
        QColor start;  // what the user sees: window background (255,255,240) or window text (0,0,0)
        bool accept;
    } cases[] = {
        {"background, cancelled", &NoteWindow::chooseBackColor, QColor(255, 255, 240), false},
        {"background, chosen", &NoteWindow::chooseBackColor, QColor(255, 255, 240), true},
        {"text, cancelled", &NoteWindow::chooseTextColor, QColor(0, 0, 0), false},
        {"text, chosen", &NoteWindow::chooseTextColor, QColor(0, 0, 0), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Note fresh;
        fresh.number = 7;
        m_window.setNote(fresh);
        const Note before = m_window.currentNote();
        QColor started;
        // The answer is kept in a named local so it is still alive when the command below opens
        // the dialog.
        const ModalAnswer answer7 = whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QColorDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            started = dialog->currentColor();
            if (c.accept) {
                dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        (m_window.*c.command)();
        // started holds the colour the dialog opened on, read inside the callback while the dialog
        // is up.
        EXPECT_EQ(started, c.start);
        EXPECT_EQ(m_window.dataHasChanged(), c.accept);
        const Note after = m_window.currentNote();
        const bool back = c.command == &NoteWindow::chooseBackColor;
        // The chosen colour 0x11,0x22,0x33 is expected back as 0x332211, with red in the low byte.
        // A cancel keeps the old value, and the other colour is never touched.
        EXPECT_EQ(back ? after.backColor : after.foreColor, c.accept ? 0x332211 : (back ? before.backColor : before.foreColor));
        EXPECT_EQ(back ? after.foreColor : after.backColor, back ? before.foreColor : before.backColor);
    }
}

TEST_F(NoteWindowTest, AnImportIsOneStepUndoBringsTheBodyBack)
{
    QTemporaryDir dir;
    // One undo must return to this hand-written body, however many steps the import takes inside.
    m_body->setText(QStringLiteral("written by hand"));
    const QString file = TestEnvironment::writeFile(dir.filePath(QStringLiteral("in.txt")), "from the file\n");
    ASSERT_TRUE(m_window.importFile(file));
    // The import turns the file's "\n" into "\r\n".
    EXPECT_EQ(m_body->text(), QStringLiteral("from the file\r\n"));
    m_window.undo();
    EXPECT_EQ(m_body->text(), QStringLiteral("written by hand"));
    m_window.redo();
    EXPECT_EQ(m_body->text(), QStringLiteral("from the file\r\n"));
}

// An earlier version taken from a backup replaces the title, the texts and
// the look at once, and one Undo brings back all the window showed.
TEST_F(NoteWindowTest, TakingAnEarlierVersionIsOneStepOfUndoAndRedo)
{
    Note shown;
    shown.number = 7;
    shown.title = QStringLiteral("No. 7");
    shown.shortText = QStringLiteral("today's tip");
    shown.body = QStringLiteral("today's line 1\r\nline 2");
    // Each version is a copy of the shown note with only the named fields changed, so a case
    // differs from it in just those fields.
    const auto version = [&](const std::function<void(Note &)> &change) {
        Note v = shown;
        change(v);
        return v;
    };
    const struct
    {
        const char *name;
        Note taken;
    } cases[] = {
        {"another body", version([](Note &v) { v.body = QStringLiteral("the week before\r\nsecond line"); })},
        {"another title and short text",
         version([](Note &v) {
             v.title = QStringLiteral("Old title");
             v.shortText = QStringLiteral("old tip");
         })},
        {"everything else, look included",
         version([](Note &v) {
             v.title = QStringLiteral("Plan");
             v.shortText = QString();
             v.body = QStringLiteral("plan A");
             v.bold = true;
             v.fontSize = 14;
             v.backColor = 0x3366CC;
         })},
        {"an empty body", version([](Note &v) { v.body = QString(); })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_window.setNote(shown);
        m_body->activeEdit()->setFocus();
        // Typed before: the version goes over it, and Undo brings the typing back.
        QTest::keyClicks(m_body->activeEdit(), QStringLiteral("typed "));
        // Taken after the typing, so before holds "typed ". One Undo must also give back that
        // typing, not just the note as first shown.
        const Note before = m_window.currentNote();
        m_window.takeVersion(c.taken);
        const Note now = m_window.currentNote();
        EXPECT_TRUE(now.sameContent(c.taken)) << now.body.toStdString();
        // The window caption follows the taken title, and after Undo it goes back to the shown
        // title.
        EXPECT_EQ(m_window.windowTitle(), c.taken.title);
        EXPECT_TRUE(m_window.dataHasChanged());
        // Ctrl+Z goes to the focused editor, so the whole version must be undone from the body's
        // own undo key.
        QTest::keyClick(m_body->activeEdit(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(m_window.currentNote().sameContent(before))
            << "one Undo left " << m_window.currentNote().body.toStdString();
        EXPECT_EQ(m_window.windowTitle(), shown.title);
        QTest::keyClick(m_body->activeEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(m_window.currentNote().sameContent(c.taken)) << "Redo did not take it again";
    }
}

TEST_F(NoteWindowTest, EveryChangeOfTheLookIsAStepOfUndoAndRedo)
{
    // Both helpers accept a changed value, so each of their cases really alters the look.
    const auto chooseColour = [this](void (NoteWindow::*command)()) {
        const ModalAnswer answer8 = whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<QColorDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
            dialog->accept();
        });
        (m_window.*command)();
    };
    const auto chooseFont = [this] {
        const ModalAnswer answer9 = whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<QFontDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            QFont font = dialog->currentFont();
            // Six points more than the size the dialog opened on gives a size different from the
            // note's.
            font.setPointSizeF(font.pointSizeF() + 6);
            dialog->setCurrentFont(font);
            dialog->accept();
        });
        m_window.chooseFont();
    };
    const struct
    {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"Ctrl+S, strikethrough", [this] { QTest::keyClick(m_body->activeEdit(), Qt::Key_S, Qt::ControlModifier); }},
        {"bold", [this] { m_window.toggleBold(); }},
        {"italic", [this] { m_window.toggleItalic(); }},
        {"underline", [this] { m_window.toggleUnderline(); }},
        {"font", chooseFont},
        {"background colour", [&] { chooseColour(&NoteWindow::chooseBackColor); }},
        {"text colour", [&] { chooseColour(&NoteWindow::chooseTextColor); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh note with body text, so each undo must return to the same
        // starting point.
        Note fresh;
        fresh.number = 7;
        fresh.body = QStringLiteral("as it was");
        m_window.setNote(fresh);
        m_body->activeEdit()->setFocus();
        const Note before = m_window.currentNote();
        c.change();
        const Note changed = m_window.currentNote();
        // If a change left the note equal, the undo checks below would pass without proving
        // anything.
        EXPECT_FALSE(changed.sameContent(before)) << "nothing changed";
        QTest::keyClick(m_body->activeEdit(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(m_window.currentNote().sameContent(before)) << "Ctrl+Z left it changed";
        QTest::keyClick(m_body->activeEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(m_window.currentNote().sameContent(changed)) << "Redo did not bring it back";
    }
    // Typing and a look change in turn are undone in the order they came.
    Note fresh;
    fresh.number = 7;
    m_window.setNote(fresh);
    m_body->activeEdit()->setFocus();
    QTest::keyClicks(m_body->activeEdit(), QStringLiteral("ab"));
    m_window.toggleBold();
    QTest::keyClick(m_body->activeEdit(), Qt::Key_Return);
    QTest::keyClicks(m_body->activeEdit(), QStringLiteral("cd"));
    // The typing after the bold goes first (in as many steps as the editor keeps), then the bold.
    int undos = 0;
    // The cap of six stops the loop if undo never clears the bold. At least two undos are needed:
    // one or more for the typing after the bold, and one for the bold itself.
    while (m_window.currentNote().bold && undos < 6) {
        m_window.undo();
        ++undos;
    }
    EXPECT_FALSE(m_window.currentNote().bold);
    EXPECT_GE(undos, 2);
    EXPECT_EQ(m_window.currentNote().body, QStringLiteral("ab"));
    // With the bold undone the body is back to "ab", and one more undo removes "ab" in a single
    // step.
    m_window.undo();
    EXPECT_EQ(m_window.currentNote().body, QString());
    // Two redos give back "ab" and then the bold, but not the Return and "cd" typed later.
    m_window.redo();
    m_window.redo();
    EXPECT_TRUE(m_window.currentNote().bold);
    EXPECT_EQ(m_window.currentNote().body, QStringLiteral("ab"));
}

TEST_F(NoteWindowTest, TheFontDialogOpensOnTheNotesFaceAndOkAloneChangesNothing)
{
    Note bold;
    bold.number = 7;
    bold.bold = true;
    m_window.setNote(bold);
    QString family, style;
    const ModalAnswer answer10 = whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFontDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        family = dialog->currentFont().family();
        // QFontInfo tells whether the face the dialog holds is really bold, not merely requested.
        style = QFontInfo(dialog->currentFont()).bold() ? QStringLiteral("bold") : QStringLiteral("normal");
        dialog->accept();
    });
    m_window.chooseFont();
    // QFontInfo gives the family the field actually uses, which is the one the dialog has to open
    // on.
    EXPECT_EQ(family, QFontInfo(m_window.fieldEdit(1)->controlFont()).family());
    EXPECT_EQ(style, QStringLiteral("bold"));
    EXPECT_FALSE(m_window.dataHasChanged());
    EXPECT_TRUE(m_window.currentNote().bold);
    // Note().fontName is the family a new note has by default. Accepting must not write the family
    // the dialog resolved into the note.
    EXPECT_EQ(m_window.currentNote().fontName, Note().fontName);
}

// DejaVu Sans (fonts-dejavu-core) names its upright face "Book" and its
// slanted ones "Oblique", and lists "Oblique" before "Book"; Liberation Sans
// (fonts-liberation2) has "Regular" and "Italic". `fc-list : family style` shows them.
TEST_F(NoteWindowTest, TheFontDialogOpensOnTheFaceShownAsTheFamilyNamesIt)
{
    const struct
    {
        const char *family;
        bool bold, italic;
        const char *face;
    } cases[] = {
        {"DejaVu Sans", false, false, "Book"},          {"DejaVu Sans", true, false, "Bold"},
        {"DejaVu Sans", false, true, "Oblique"},        {"DejaVu Sans", true, true, "Bold Oblique"},
        {"Liberation Sans", false, false, "Regular"},   {"Liberation Sans", true, false, "Bold"},
        {"Liberation Sans", false, true, "Italic"},     {"Liberation Sans", true, true, "Bold Italic"},
    };
    for (const auto &c : cases) {
        const std::string row = std::string(c.family) + " " + c.face;
        SCOPED_TRACE(row);
        // Without both families installed the expected face names cannot appear, so the test stops
        // with a hint.
        ASSERT_TRUE(QFontDatabase::families().contains(QString::fromLatin1(c.family)))
            << "install fonts-dejavu-core and fonts-liberation2";
        Note shown;
        shown.number = 7;
        shown.fontName = QString::fromLatin1(c.family);
        shown.fontSize = 12;
        shown.bold = c.bold;
        shown.italic = c.italic;
        m_window.setNote(shown);
        QString face;
        const ModalAnswer answer = whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFontDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            // The family, style and size lists, in that order.
            const QList<QListView *> lists = dialog->findChildren<QListView *>();
            ASSERT_GE(lists.size(), 2);
            // The second list holds the styles, and its current row is the face the dialog opened
            // on.
            face = lists[1]->currentIndex().data().toString();
            dialog->accept();
        });
        m_window.chooseFont();
        EXPECT_EQ(face, QString::fromLatin1(c.face));
        // OK on what was shown changes nothing.
        EXPECT_FALSE(m_window.dataHasChanged());
        const Note after = m_window.currentNote();
        EXPECT_EQ(after.bold, c.bold);
        EXPECT_EQ(after.italic, c.italic);
        EXPECT_EQ(after.fontName, QString::fromLatin1(c.family));
    }
}

TEST_F(NoteWindowTest, LoadRefusesWhatIsNoTextAndKeepsTheBody)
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
        SCOPED_TRACE(c.name);
        // Each case starts with the body "kept" and no messages, so a refused file must leave
        // exactly one message and the body as it was.
        m_body->setText(QStringLiteral("kept"));
        m_messages.clear();
        const QString file = TestEnvironment::writeFile(dir.filePath(QString::fromLatin1(c.name)), c.bytes);
        // importFile returns true only for the cases marked as text; the body is checked only for
        // the refused ones.
        EXPECT_EQ(m_window.importFile(file), c.text);
        if (!c.text) {
            EXPECT_EQ(m_body->text(), QStringLiteral("kept"));
            ASSERT_EQ(m_messages.size(), 1);
            EXPECT_TRUE(m_messages[0].contains(QStringLiteral("is not a text file")));
        }
    }
}

TEST_F(NoteWindowTest, TabWalksBetweenTheFieldsAndNeverEntersTheShortText)
{
    m_shortText->activeEdit()->setFocus();
    QTest::keyClicks(m_shortText->activeEdit(), QStringLiteral("a"));
    // Tab moves from the short text to the body instead of typing a tab into it, and Shift+Tab
    // comes back with the typed "a" kept.
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_Tab);
    EXPECT_TRUE(m_body->activeEdit()->hasFocus());
    QTest::keyClick(m_body->activeEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(m_shortText->activeEdit()->hasFocus());
    EXPECT_EQ(m_shortText->text(), QStringLiteral("a"));
    // A pasted tab is a blank by the time the note leaves the window.
    m_shortText->setText(QStringLiteral("one\ttwo"));
    EXPECT_EQ(m_window.currentNote().shortText, QStringLiteral("one two"));
}

TEST_F(NoteWindowTest, ShortTextIsAsTallAsItsFontAndNeverScrolls)
{
    // Three sizes, small to large, check that the line grows with its font.
    for (const double points : {8.0, 12.0, 20.0}) {
        Note n;
        n.number = 7;
        n.shortText = QStringLiteral("Typography gjpqy");
        n.fontName = QStringLiteral("Liberation Sans");
        n.fontSize = points;
        m_window.setNote(n);
        // Processing events lets the layout apply the new font before the sizes are read.
        QApplication::processEvents();
        auto *line = qobject_cast<QLineEdit *>(m_shortText->activeEdit());
        ASSERT_NE(line, nullptr) << points;  // one line: no scroll bars at all
        // The line must be at least two pixels taller than the font's height, and no shorter than
        // the size the line edit asks for.
        EXPECT_GE(line->height(), QFontMetrics(line->font()).height() + 2) << points;
        EXPECT_GE(line->height(), line->sizeHint().height()) << points;
        // geometry().bottom() is the last row of the short text, so bottom + 1 is the row just
        // under it, and the body starts 3 pixels below that. For example, a short text at y 0 with
        // height 20 ends at 19, so the body sits at 23.
        EXPECT_EQ(m_body->y(), m_shortText->geometry().bottom() + 1 + 3) << points;
    }
}

TEST_F(NoteWindowTest, UsualKeysBesideTheOldOnes)
{
    m_body->setText(QString());
    m_body->activeEdit()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    // Ctrl+V, Ctrl+P and Ctrl+Shift+V each paste "clip" into the empty body, giving three copies.
    QTest::keyClick(&m_window, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&m_window, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&m_window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclipclip"));
    // Ctrl+Z takes back one paste and Ctrl+Y redoes it; further down, Ctrl+Shift+Z redoes it the
    // same way.
    QTest::keyClick(&m_window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclip"));
    QTest::keyClick(&m_window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclipclip"));
    QTest::keyClick(&m_window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&m_window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclipclip"));
    // Every key an item answers to stands in the menu.
    EXPECT_TRUE(m_window.action(NoteCommand::Paste)->text().contains(QStringLiteral("Ctrl+V")));
    EXPECT_TRUE(m_window.action(NoteCommand::Redo)->text().contains(QStringLiteral("Ctrl+Y")));

    // In the short text the editing keys work on the short text itself.
    m_shortText->setText(QStringLiteral("short"));
    m_shortText->activeEdit()->setFocus();
    // Ctrl+A selects the whole short text, so the following Ctrl+V replaces it with "clip" while
    // the body keeps its three copies.
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(qobject_cast<QLineEdit *>(m_shortText->activeEdit())->selectedText(), QStringLiteral("short"));
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_shortText->text(), QStringLiteral("clip"));
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclipclip"));
    // Undo here works on the short text's own history and gives back "short".
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_shortText->text(), QStringLiteral("short"));

    // Ctrl+W closes the window the ordinary way.
    QTest::keyClick(&m_window, Qt::Key_W, Qt::ControlModifier);
    // The watcher must see exactly one close, the same as closing the window any other way.
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(m_watcher.closes, 1);
}

TEST_F(NoteWindowTest, F3AndShiftF3WalkTheMatchesOfTheLastSearch)
{
    m_body->setText(QStringLiteral("Apple\r\nthe second APPLE\r\nand a Äpfel"));
    // Cleared after the text is set, so the last check shows that walking the matches leaves the
    // note unchanged.
    m_window.setDataHasChanged(false);
    m_window.setSearchWords({QStringLiteral("apple")});
    m_body->activeEdit()->setFocus();
    // The caret starts at the top, so the first F3 finds the first match.
    m_body->setSelStart(0);
    QTest::keyClick(m_body->activeEdit(), Qt::Key_F3);
    // Matching ignores case: "apple" finds "Apple" and then "APPLE", and Shift+F3 goes back to the
    // earlier match.
    EXPECT_EQ(m_body->selText(), QStringLiteral("Apple"));
    QTest::keyClick(m_body->activeEdit(), Qt::Key_F3);
    EXPECT_EQ(m_body->selText(), QStringLiteral("APPLE"));
    QTest::keyClick(m_body->activeEdit(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(m_body->selText(), QStringLiteral("Apple"));
    // Accents do not matter.
    m_window.setSearchWords({QStringLiteral("apfel")});
    QTest::keyClick(m_body->activeEdit(), Qt::Key_F3);
    EXPECT_EQ(m_body->selText(), QString::fromUtf8("Äpfel"));
    EXPECT_FALSE(m_window.dataHasChanged());
}

TEST_F(NoteWindowTest, F1OpensTheHelpWindowOverTheNote)
{
    QTemporaryDir dir;
    // The help file and language are set before F1, which opens the viewer the help object holds.
    m_help.setFile(TestEnvironment::writeFile(dir.filePath(QStringLiteral("help.html")), "<p>help</p>"));
    m_help.setLanguage(QStringLiteral("1033"), QStringLiteral("Quillbox Help"));
    QTest::keyClick(m_body->activeEdit(), Qt::Key_F1);
    HelpViewer *help = m_help.viewer();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Quillbox Help"));
    // Over the note, as near its middle as the screen's free area lets it be.
    EXPECT_TRUE(help->frameGeometry().intersects(m_window.frameGeometry()));
    EXPECT_TRUE(help->screen()->availableGeometry().contains(help->geometry()));
    // A page of the active language is preferred when it is there.
    help->close();
    QApplication::processEvents();
    // A page named with the language id, help.1031.html, must be chosen over help.html once
    // language 1031 is active.
    TestEnvironment::writeFile(dir.filePath(QStringLiteral("help.1031.html")), "<p>Hilfe</p>");
    m_help.setLanguage(QStringLiteral("1031"), QStringLiteral("Quillbox-Hilfe"));
    m_help.show();
    ASSERT_NE(m_help.viewer(), nullptr);
    EXPECT_TRUE(m_help.viewer()->toPlainText().contains(QStringLiteral("Hilfe")));
    EXPECT_EQ(m_help.viewer()->windowTitle(), QStringLiteral("Quillbox-Hilfe"));
    m_help.viewer()->close();
    m_help.setLanguage(QString(), QString());
}

TEST_F(NoteWindowTest, HelpAskedFromADialogTakesClicksFitsTheScreenAndEscClosesIt)
{
    QTemporaryDir dir;
    m_help.setFile(TestEnvironment::writeFile(dir.filePath(QStringLiteral("help.html")), "<p>help</p>"));
    bool looked = false;
    // changeTitle below opens the modal dialog that this callback answers.
    const ModalAnswer answer11 = whenModal([&](QWidget *dialog) {
        m_help.show();
        HelpViewer *help = m_help.viewer();
        ASSERT_NE(help, nullptr);
        // A window of the dialog's own: the dialog's modality does not block it.
        EXPECT_EQ(help->parentWidget(), dialog);
        EXPECT_TRUE(help->isWindow());
        EXPECT_TRUE(help->isVisible());
        const QRect area = help->screen()->availableGeometry();
        // The help must fit inside the screen's free area; the failure message prints its size
        // when it does not.
        EXPECT_TRUE(area.contains(help->geometry())) << help->geometry().width() << "x" << help->geometry().height();
        // Esc hides the help but not the dialog, which is rejected afterwards so that changeTitle
        // returns.
        QTest::keyClick(help, Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible());
        looked = true;
        qobject_cast<QDialog *>(dialog)->reject();
    });
    m_window.changeTitle();
    EXPECT_TRUE(looked);
    // Asked from a dialog that then closes, the help window stays, on its own.
    const ModalAnswer answer12 = whenModal([&](QWidget *dialog) {
        m_help.show();
        qobject_cast<QDialog *>(dialog)->reject();
    });
    m_window.changeTitle();
    // Events are processed so the dialog is gone before the help's parent is checked.
    QApplication::processEvents();
    ASSERT_NE(m_help.viewer(), nullptr);
    EXPECT_TRUE(m_help.viewer()->isVisible());
    EXPECT_EQ(m_help.viewer()->parentWidget(), nullptr);
    m_help.viewer()->close();
}

TEST_F(NoteWindowTest, SmallThingsAsAUserExpects)
{
    // The colour dialog is titled as the item that asked for it.
    QString caption;
    // The dialog is rejected, so no colour changes; only its title is looked at.
    const ModalAnswer answer13 = whenModal([&](QWidget *modal) {
        caption = modal->windowTitle();
        qobject_cast<QDialog *>(modal)->reject();
    });
    m_window.chooseTextColor();
    EXPECT_EQ(caption, QStringLiteral("Text Colour"));

    // Wrap Lines: on at first, off and on again from the Format menu, the choice announced for keeping.
    QList<bool> announced;
    // Connected before any change, so every announcement is caught.
    QObject::connect(&m_window, &NoteWindow::wrapLinesChanged, [&](bool wrap) { announced << wrap; });
    QPlainTextEdit *edit = m_body->multilineEdit();
    // setWrapLines(true) adds nothing to the announced list, which ends up holding only the two
    // triggers: off, then on.
    m_window.setWrapLines(true);
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    m_window.action(NoteCommand::WrapLines)->trigger();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The menu item's check mark follows the wrap mode.
    EXPECT_FALSE(m_window.action(NoteCommand::WrapLines)->isChecked());
    m_window.action(NoteCommand::WrapLines)->trigger();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(announced, (QList<bool>{false, true}));

    // Close is what the item does; Quit Quillbox asks the program to end.
    EXPECT_EQ(m_window.action(NoteCommand::Close)->text().section(QLatin1Char('\t'), 0, 0),
              QStringLiteral("Cl&ose"));
    // The Close label must read "Cl&ose", with & marking its access key. The window is activated
    // and waited for so that Ctrl+Q reaches it, and the shortcut must emit quitAsked exactly once.
    int quits = 0;
    QObject::connect(&m_window, &NoteWindow::quitAsked, [&] { ++quits; });
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    m_body->activeEdit()->setFocus();
    QTest::keyClick(m_body->activeEdit(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

}
