#include "controls/DrawnButton.h"
#include "controls/NoteTextEdit.h"
#include "notewindow/NoteSpelling.h"
#include "notewindow/NoteWindow.h"
#include "platform/core/Speller.h"
#include "platform/gui/Printer.h"
#include "tests/support/FixedPalette.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenModal.h"
#include "util/HelpViewer.h"
#include "util/WindowHelpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <functional>

namespace {

// Watches the window's close as the note's keeper does: counts it and refuses it when told.
class CloseWatcher : public QObject
{
public:
    int closes = 0;
    bool mayClose = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        ++closes;
        if (mayClose)
            return false;
        event->ignore();
        return true;
    }
};

// The note window on its own; its close is watched by a recorder.
class NoteWindowTest : public ::testing::Test
{
protected:
    CloseWatcher m_watcher;
    QStringList m_messages;
    NoteWindow m_window;
    NoteTextEdit *m_shortText = nullptr;
    NoteTextEdit *m_body = nullptr;

    void SetUp() override
    {
        setMessageHook([this](const QString &text, int) {
            m_messages << text;
            return 6;
        });
        m_window.installEventFilter(&m_watcher);
        Note seven;
        seven.number = 7;
        seven.title = QStringLiteral("No. 7");
        m_window.setNote(seven);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_shortText = m_window.txtInfoControl(0);
        m_body = m_window.txtInfoControl(1);
    }
    void TearDown() override { setMessageHook({}); }

    void answerTitle(const QString &answer, bool accept = true)
    {
        const ModalAnswer reply = whenModal([answer, accept](QWidget *modal) {
            auto *box = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->labelText(), QStringLiteral("Title of the note:"));
            box->setTextValue(answer);
            accept ? box->accept() : box->reject();
        });
        m_window.changeTitle();
    }
};

TEST_F(NoteWindowTest, ChangeTitleCases)
{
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
    for (const auto &c : cases) {
        m_window.setDataHasChanged(false);
        answerTitle(c.answer, c.accept);
        EXPECT_EQ(m_window.title(), c.title) << c.name;
        EXPECT_EQ(m_window.currentNote().title, c.title) << c.name;
        EXPECT_EQ(m_window.dataHasChanged(), c.changed) << c.name;
    }
}

TEST_F(NoteWindowTest, EnterAndArrowsMoveBetweenTheTwoFields)
{
    m_shortText->activeEdit()->setFocus();
    QTest::keyClicks(m_shortText->activeEdit(), QStringLiteral("short"));
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_Return);
    EXPECT_EQ(m_shortText->text(), QStringLiteral("short"));  // nothing inserted
    EXPECT_TRUE(m_body->activeEdit()->hasFocus());
    QTest::keyClicks(m_body->activeEdit(), QStringLiteral("ab"));
    QTest::keyClick(m_body->activeEdit(), Qt::Key_Up);
    EXPECT_TRUE(m_body->activeEdit()->hasFocus());  // the caret was not at the start
    m_body->setSelStart(0);
    QTest::keyClick(m_body->activeEdit(), Qt::Key_Up);
    EXPECT_TRUE(m_shortText->activeEdit()->hasFocus());
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_Down);
    EXPECT_TRUE(m_body->activeEdit()->hasFocus());
    EXPECT_TRUE(m_window.dataHasChanged());
    // The short text holds what its field holds.
    m_shortText->setText(QString(300, QLatin1Char('s')));
    EXPECT_EQ(m_shortText->text().size(), 255);
}

TEST_F(NoteWindowTest, EditMenuFollowsTheFocusAndItsRules)
{
    m_body->setText(QStringLiteral("hello world"));
    QMenu *edit = m_window.mainMenu(1);
    auto item = [&](int index) { return m_window.menuItem(QStringLiteral("mnuEdit"), index); };

    // In the short text, the menu and the toolbar act on the short text, and agree.
    m_shortText->setText(QStringLiteral("short words"));
    m_shortText->activeEdit()->setFocus();
    EXPECT_TRUE(edit->isEnabled());
    m_shortText->normalEdit()->setSelection(0, 5);
    m_window.prepareMenu(1);
    EXPECT_TRUE(item(3)->isEnabled());
    EXPECT_EQ(m_window.toolbarButton(4)->enabled(), item(2)->isEnabled());
    m_window.toolbarButton(4)->performClick();  // cut
    EXPECT_EQ(m_shortText->text(), QStringLiteral(" words"));
    EXPECT_EQ(m_body->text(), QStringLiteral("hello world"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("short"));
    item(0)->trigger();  // undo, in the short text
    EXPECT_EQ(m_shortText->text(), QStringLiteral("short words"));
    // Nothing selected: Cut, Copy and Delete are off, in the menu and on the toolbar alike.
    m_shortText->normalEdit()->deselect();
    m_window.prepareMenu(1);
    EXPECT_FALSE(item(2)->isEnabled());
    EXPECT_FALSE(m_window.toolbarButton(4)->enabled());
    EXPECT_FALSE(m_window.toolbarButton(7)->enabled());

    m_body->activeEdit()->setFocus();
    EXPECT_TRUE(edit->isEnabled());
    m_body->setSelStart(0);
    m_window.prepareMenu(1);
    EXPECT_FALSE(item(0)->isEnabled());  // undo: nothing typed yet
    EXPECT_EQ(m_window.toolbarButton(3)->enabled(), item(0)->isEnabled());
    EXPECT_FALSE(item(2)->isEnabled());  // cut: nothing selected
    EXPECT_FALSE(item(3)->isEnabled());  // copy
    EXPECT_FALSE(item(5)->isEnabled());  // delete
    EXPECT_TRUE(item(4)->isEnabled());   // paste: the clipboard holds text
    EXPECT_TRUE(item(7)->isEnabled());   // select all, the caret at the start included
    m_body->setSelLength(3);
    m_window.prepareMenu(1);
    EXPECT_TRUE(item(2)->isEnabled());
    EXPECT_TRUE(item(3)->isEnabled());
    EXPECT_TRUE(item(5)->isEnabled());
    QApplication::clipboard()->clear();
    m_body->selectAllText();
    m_window.prepareMenu(1);
    EXPECT_FALSE(item(4)->isEnabled());
    EXPECT_FALSE(item(7)->isEnabled());  // all selected already

    item(5)->trigger();  // delete
    EXPECT_TRUE(m_body->text().isEmpty());
}

TEST_F(NoteWindowTest, FormatCommandsChangeBothFieldsAndMarkTheNote)
{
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
        m_window.setDataHasChanged(false);
        (m_window.*t.command)();
        EXPECT_TRUE(t.on(m_shortText) && t.on(m_body)) << t.name;
        EXPECT_TRUE(m_window.dataHasChanged()) << t.name;
    }
    m_window.prepareMenu(2);
    EXPECT_TRUE(m_window.menuItem(QStringLiteral("mnuFormat"), 2)->isChecked());

    m_window.setDataHasChanged(false);
    const ModalAnswer answer2 = whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        dialog->setProperty("currentColor", QColor(255, 255, 0));
        dialog->accept();
    });
    m_window.chooseBackColor();
    EXPECT_EQ(m_body->backColor(), 0x00FFFF);
    EXPECT_EQ(m_shortText->backColor(), 0x00FFFF);
    EXPECT_TRUE(m_window.dataHasChanged());

    m_window.setDataHasChanged(false);
    const ModalAnswer answer3 = whenModal([](QWidget *modal) {
        QFont chosen(QStringLiteral("Liberation Mono"));
        chosen.setPointSizeF(14);
        modal->setProperty("currentFont", chosen);
        qobject_cast<QDialog *>(modal)->accept();
    });
    m_window.chooseFont();
    EXPECT_EQ(m_body->fontName(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(m_shortText->fontSize(), 14.25f);  // 19 pixels at 96 DPI, as the font description carries it
    EXPECT_TRUE(m_window.dataHasChanged());
}

TEST_F(NoteWindowTest, ImportAndSaveThroughTheFileDialog)
{
    QTemporaryDir dir;
    const QString file = TestEnvironment::writeFile(dir.filePath(QStringLiteral("list.txt")), "eggs\r\nham\r\n");
    m_window.setDataHasChanged(false);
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
    EXPECT_EQ(m_window.lastTextFile(), file);

    const QString saved = dir.filePath(QStringLiteral("copy.txt"));
    // The dialog opens in the folder of the file last imported, proposing the note's title;
    // a name typed without extension under the text filter gets ".txt".
    QString folder, proposed;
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
    EXPECT_FALSE(m_window.importFile(missing));
    EXPECT_FALSE(m_window.importFile(dir.path()));
    EXPECT_EQ(m_body->text(), QStringLiteral("eggs\r\nham\r\n"));
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_TRUE(m_messages.at(0).startsWith(missing));
    EXPECT_TRUE(m_messages.at(1).contains(QStringLiteral("is not a text file")));
    EXPECT_EQ(m_window.lastTextFile(), saved);  // the last file saved; a failed import leaves it

    // A failed export keeps the system's reason, not one rebuilt from an error number.
    const QString nowhere = dir.filePath(QStringLiteral("no such folder/out.txt"));
    const ModalAnswer answer6 = whenModal([nowhere](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        dialog->selectFile(nowhere);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_window.saveTextAs();
    ASSERT_EQ(m_messages.size(), 3);
    EXPECT_TRUE(m_messages.at(2).endsWith(QStringLiteral("could not be written: the file or its folder does not exist")))
        << m_messages.at(2).toStdString();
}

TEST_F(NoteWindowTest, ShowsAWholeNoteAndOffersWhatIsShown)
{
    // A note with every look set, then one with the designed look: nothing of the first stays.
    Note styled;
    styled.number = 3;
    styled.title = QStringLiteral("Three");
    styled.shortText = QStringLiteral("tip");
    styled.body = QStringLiteral("body\r\ntext");
    styled.fontName = QStringLiteral("Liberation Serif");
    styled.fontSize = 14;
    styled.bold = styled.italic = styled.underline = styled.strikethru = true;
    styled.backColor = 0x123456;
    styled.foreColor = 0x00FF00;
    m_window.setNote(styled);
    EXPECT_FALSE(m_window.dataHasChanged());
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Three"));
    const Note shown = m_window.currentNote();
    EXPECT_TRUE(shown.sameContent(styled));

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

    QSignalSpy changed(&m_window, &NoteWindow::noteChanged);
    QTest::keyClicks(m_body->activeEdit(), QStringLiteral("x"));
    EXPECT_TRUE(m_window.dataHasChanged());
    EXPECT_GE(changed.count(), 1);
}

TEST_F(NoteWindowTest, ReadOnlyNoteCanBeReadNotChanged)
{
    m_window.setReadOnly(true);
    EXPECT_TRUE(m_window.windowTitle().contains(QStringLiteral("read-only")));
    EXPECT_TRUE(m_body->locked() && m_shortText->locked());
    QTest::keyClicks(m_body->activeEdit(), QStringLiteral("typed"));
    EXPECT_FALSE(m_window.dataHasChanged());
    m_window.prepareMenu(2);
    EXPECT_FALSE(m_window.menuItem(QStringLiteral("mnuFormat"), 2)->isEnabled());
    EXPECT_FALSE(m_window.menuItem(QStringLiteral("mnuFile"), 0)->isEnabled());
    EXPECT_TRUE(m_window.menuItem(QStringLiteral("mnuFile"), 5)->isEnabled());  // printing stays
    m_window.setReadOnly(false);
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("No. 7"));
}

TEST_F(NoteWindowTest, ClosingAsksWhoeverKeepsTheNote)
{
    m_body->setText(QStringLiteral("precious"));
    EXPECT_TRUE(m_window.dataHasChanged());
    m_watcher.mayClose = false;
    m_window.close();
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_TRUE(m_window.dataHasChanged());
    EXPECT_EQ(m_watcher.closes, 1);
    m_watcher.mayClose = true;
    m_window.close();
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(m_watcher.closes, 2);
}

}

namespace {

TEST_F(NoteWindowTest, ColourDialogsStartAtTheColourSeenAndCancelChangesNothing)
{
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
        Note fresh;
        fresh.number = 7;
        m_window.setNote(fresh);
        const Note before = m_window.currentNote();
        QColor started;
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
        EXPECT_EQ(started, c.start) << c.name;
        EXPECT_EQ(m_window.dataHasChanged(), c.accept) << c.name;
        const Note after = m_window.currentNote();
        const bool back = c.command == &NoteWindow::chooseBackColor;
        EXPECT_EQ(back ? after.backColor : after.foreColor, c.accept ? 0x332211 : (back ? before.backColor : before.foreColor))
            << c.name;
        EXPECT_EQ(back ? after.foreColor : after.backColor, back ? before.foreColor : before.backColor) << c.name;
    }
}

TEST_F(NoteWindowTest, AnImportIsOneStepUndoBringsTheBodyBack)
{
    QTemporaryDir dir;
    m_body->setText(QStringLiteral("written by hand"));
    const QString file = TestEnvironment::writeFile(dir.filePath(QStringLiteral("in.txt")), "from the file\n");
    ASSERT_TRUE(m_window.importFile(file));
    EXPECT_EQ(m_body->text(), QStringLiteral("from the file\r\n"));
    m_window.undo();
    EXPECT_EQ(m_body->text(), QStringLiteral("written by hand"));
    m_window.redo();
    EXPECT_EQ(m_body->text(), QStringLiteral("from the file\r\n"));
}

TEST_F(NoteWindowTest, EveryChangeOfTheLookIsAStepOfUndoAndRedo)
{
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
        Note fresh;
        fresh.number = 7;
        fresh.body = QStringLiteral("as it was");
        m_window.setNote(fresh);
        m_body->activeEdit()->setFocus();
        const Note before = m_window.currentNote();
        c.change();
        const Note changed = m_window.currentNote();
        EXPECT_FALSE(changed.sameContent(before)) << c.name << ": nothing changed";
        QTest::keyClick(m_body->activeEdit(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(m_window.currentNote().sameContent(before)) << c.name << ": Ctrl+Z left it changed";
        QTest::keyClick(m_body->activeEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(m_window.currentNote().sameContent(changed)) << c.name << ": Redo did not bring it back";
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
    while (m_window.currentNote().bold && undos < 6) {
        m_window.undo();
        ++undos;
    }
    EXPECT_FALSE(m_window.currentNote().bold);
    EXPECT_GE(undos, 2);
    EXPECT_EQ(m_window.currentNote().body, QStringLiteral("ab"));
    m_window.undo();
    EXPECT_EQ(m_window.currentNote().body, QString());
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
        style = QFontInfo(dialog->currentFont()).bold() ? QStringLiteral("bold") : QStringLiteral("normal");
        dialog->accept();
    });
    m_window.chooseFont();
    EXPECT_EQ(family, QFontInfo(m_window.txtInfoControl(1)->controlFont()).family());
    EXPECT_EQ(style, QStringLiteral("bold"));
    EXPECT_FALSE(m_window.dataHasChanged());
    EXPECT_TRUE(m_window.currentNote().bold);
    EXPECT_EQ(m_window.currentNote().fontName, Note().fontName);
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
        m_body->setText(QStringLiteral("kept"));
        m_messages.clear();
        const QString file = TestEnvironment::writeFile(dir.filePath(QString::fromLatin1(c.name)), c.bytes);
        EXPECT_EQ(m_window.importFile(file), c.text) << c.name;
        if (!c.text) {
            EXPECT_EQ(m_body->text(), QStringLiteral("kept")) << c.name;
            ASSERT_EQ(m_messages.size(), 1) << c.name;
            EXPECT_TRUE(m_messages[0].contains(QStringLiteral("is not a text file"))) << c.name;
        }
    }
}

TEST_F(NoteWindowTest, TabWalksBetweenTheFieldsAndNeverEntersTheShortText)
{
    m_shortText->activeEdit()->setFocus();
    QTest::keyClicks(m_shortText->activeEdit(), QStringLiteral("a"));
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
    for (const double points : {8.0, 12.0, 20.0}) {
        Note n;
        n.number = 7;
        n.shortText = QStringLiteral("Typography gjpqy");
        n.fontName = QStringLiteral("Liberation Sans");
        n.fontSize = points;
        m_window.setNote(n);
        QApplication::processEvents();
        auto *line = qobject_cast<QLineEdit *>(m_shortText->activeEdit());
        ASSERT_NE(line, nullptr) << points;  // one line: no scroll bars at all
        EXPECT_GE(line->height(), QFontMetrics(line->font()).height() + 2) << points;
        EXPECT_GE(line->height(), line->sizeHint().height()) << points;
        EXPECT_EQ(m_body->y(), m_shortText->geometry().bottom() + 1 + 3) << points;
    }
}

TEST_F(NoteWindowTest, UsualKeysBesideTheOldOnes)
{
    m_body->setText(QString());
    m_body->activeEdit()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    QTest::keyClick(&m_window, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&m_window, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&m_window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclipclip"));
    QTest::keyClick(&m_window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclip"));
    QTest::keyClick(&m_window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclipclip"));
    QTest::keyClick(&m_window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&m_window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclipclip"));
    // Every key an item answers to stands in the menu.
    EXPECT_TRUE(m_window.menuItem(QStringLiteral("mnuEdit"), 4)->text().contains(QStringLiteral("Ctrl+V")));
    EXPECT_TRUE(m_window.menuItem(QStringLiteral("mnuEdit"), 8)->text().contains(QStringLiteral("Ctrl+Y")));

    // In the short text the editing keys work on the short text itself.
    m_shortText->setText(QStringLiteral("short"));
    m_shortText->activeEdit()->setFocus();
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(qobject_cast<QLineEdit *>(m_shortText->activeEdit())->selectedText(), QStringLiteral("short"));
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_shortText->text(), QStringLiteral("clip"));
    EXPECT_EQ(m_body->text(), QStringLiteral("clipclipclip"));
    QTest::keyClick(m_shortText->activeEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_shortText->text(), QStringLiteral("short"));

    // Ctrl+W closes the window the ordinary way.
    QTest::keyClick(&m_window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(m_watcher.closes, 1);
}

TEST_F(NoteWindowTest, F3AndShiftF3WalkTheMatchesOfTheLastSearch)
{
    m_body->setText(QStringLiteral("Apple\r\nthe second APPLE\r\nand a Äpfel"));
    m_window.setDataHasChanged(false);
    m_window.setSearchWords({QStringLiteral("apple")});
    m_body->activeEdit()->setFocus();
    m_body->setSelStart(0);
    QTest::keyClick(m_body->activeEdit(), Qt::Key_F3);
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
    setHelpFile(TestEnvironment::writeFile(dir.filePath(QStringLiteral("help.html")), "<p>help</p>"));
    setHelpLanguage(QStringLiteral("1033"), QStringLiteral("Quillbox Help"));
    QTest::keyClick(m_body->activeEdit(), Qt::Key_F1);
    HelpViewer *help = HelpViewer::instance();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Quillbox Help"));
    // Over the note, as near its middle as the screen's free area lets it be.
    EXPECT_TRUE(help->frameGeometry().intersects(m_window.frameGeometry()));
    EXPECT_TRUE(help->screen()->availableGeometry().contains(help->geometry()));
    // A page of the active language is preferred when it is there.
    help->close();
    QApplication::processEvents();
    TestEnvironment::writeFile(dir.filePath(QStringLiteral("help.1031.html")), "<p>Hilfe</p>");
    setHelpLanguage(QStringLiteral("1031"), QStringLiteral("Quillbox-Hilfe"));
    showHelp();
    ASSERT_NE(HelpViewer::instance(), nullptr);
    EXPECT_TRUE(HelpViewer::instance()->toPlainText().contains(QStringLiteral("Hilfe")));
    EXPECT_EQ(HelpViewer::instance()->windowTitle(), QStringLiteral("Quillbox-Hilfe"));
    HelpViewer::instance()->close();
    setHelpLanguage(QString(), QString());
}

TEST_F(NoteWindowTest, HelpAskedFromADialogTakesClicksFitsTheScreenAndEscClosesIt)
{
    QTemporaryDir dir;
    setHelpFile(TestEnvironment::writeFile(dir.filePath(QStringLiteral("help.html")), "<p>help</p>"));
    bool looked = false;
    const ModalAnswer answer11 = whenModal([&](QWidget *dialog) {
        showHelp();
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
        qobject_cast<QDialog *>(dialog)->reject();
    });
    m_window.changeTitle();
    EXPECT_TRUE(looked);
    // Asked from a dialog that then closes, the help window stays, on its own.
    const ModalAnswer answer12 = whenModal([&](QWidget *dialog) {
        showHelp();
        qobject_cast<QDialog *>(dialog)->reject();
    });
    m_window.changeTitle();
    QApplication::processEvents();
    ASSERT_NE(HelpViewer::instance(), nullptr);
    EXPECT_TRUE(HelpViewer::instance()->isVisible());
    EXPECT_EQ(HelpViewer::instance()->parentWidget(), nullptr);
    HelpViewer::instance()->close();
}

TEST_F(NoteWindowTest, SmallThingsAsAUserExpects)
{
    // The colour dialog is titled as the item that asked for it.
    QString caption;
    const ModalAnswer answer13 = whenModal([&](QWidget *modal) {
        caption = modal->windowTitle();
        qobject_cast<QDialog *>(modal)->reject();
    });
    m_window.chooseTextColor();
    EXPECT_EQ(caption, QStringLiteral("Text Colour"));

    // Wrap Lines: on at first, off and on again from the Format menu, the choice announced for keeping.
    QList<bool> announced;
    QObject::connect(&m_window, &NoteWindow::wrapLinesChanged, [&](bool wrap) { announced << wrap; });
    QPlainTextEdit *edit = m_body->multilineEdit();
    m_window.setWrapLines(true);
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    m_window.menuItem(QStringLiteral("mnuFormat"), 10)->trigger();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(m_window.menuItem(QStringLiteral("mnuFormat"), 10)->isChecked());
    m_window.menuItem(QStringLiteral("mnuFormat"), 10)->trigger();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(announced, (QList<bool>{false, true}));

    // Close is what the item does; Quit Quillbox asks the program to end.
    EXPECT_EQ(m_window.menuItem(QStringLiteral("mnuFile"), 8)->text().section(QLatin1Char('\t'), 0, 0),
              QStringLiteral("Cl&ose"));
    int quits = 0;
    QObject::connect(&m_window, &NoteWindow::quitAsked, [&] { ++quits; });
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    m_body->activeEdit()->setFocus();
    QTest::keyClick(m_body->activeEdit(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

}

namespace {

// Waits with events running until the dictionary is in; false past the deadline.
bool spellingReady(NoteSpelling *spelling)
{
    QElapsedTimer waited;
    waited.start();
    while (!spelling->isReady() && waited.elapsed() < 10000)
        QTest::qWait(20);
    return spelling->isReady();
}

QStringList misspeltWords(NoteSpelling *spelling, QPlainTextEdit *edit)
{
    QStringList words;
    for (const auto &[start, length] : spelling->misspelt())
        words << edit->toPlainText().mid(start, length);
    return words;
}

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
    EXPECT_LE(english.suggestions(QStringLiteral("xqzt")).size(), 7);
}

TEST_F(NoteWindowTest, MisspeltWordsAreMarkedCorrectedAddedAndIgnored)
{
    QTemporaryDir dir;
    const QString words = dir.filePath(QStringLiteral("spelling-words.txt"));
    const QStringList folders = Speller::defaultFolders();
    m_window.setSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, words);
    NoteSpelling *spelling = m_window.spelling();
    ASSERT_TRUE(spellingReady(spelling));
    QPlainTextEdit *edit = m_body->multilineEdit();
    m_body->setText(QStringLiteral("I recieve letters from Quillbx. SHOUTING www.exmaple.org and teh end"));
    spelling->checkNow();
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
    EXPECT_LE(texts.size(), 7 + 2);
    EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{QStringLiteral("&Add to Dictionary"), QStringLiteral("&Ignore")}));
    // A click below the end of the text is on no word.
    QMenu below;
    EXPECT_TRUE(spelling->entriesAt(QPoint(5, edit->viewport()->height() - 5), &below).isEmpty());
    // Choosing it replaces the word, as one step of Undo.
    entries.at(static_cast<int>(texts.indexOf(QStringLiteral("receive"))))->trigger();
    EXPECT_TRUE(m_body->text().startsWith(QStringLiteral("I receive letters")));
    m_body->activeEdit()->setFocus();
    QApplication::processEvents();
    m_window.undo();
    EXPECT_TRUE(m_body->text().startsWith(QStringLiteral("I recieve letters")));
    // Add to Dictionary: known from now on, in the user's word list; Ignore: in this window only.
    spelling->addToDictionary(QStringLiteral("Quillbx"));
    spelling->ignore(QStringLiteral("teh"));
    EXPECT_EQ(misspeltWords(spelling, edit), QStringList{QStringLiteral("recieve")});
    EXPECT_EQ(TestEnvironment::readFile(words), QByteArray("Quillbx\n"));
    // Another note window (another note, the next start) knows the added word, not the ignored one.
    NoteWindow other;
    other.setSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, words);
    ASSERT_TRUE(spellingReady(other.spelling()));
    other.show();
    other.txtInfoControl(1)->setText(QStringLiteral("Quillbx teh"));
    other.spelling()->checkNow();
    EXPECT_EQ(misspeltWords(other.spelling(), other.txtInfoControl(1)->multilineEdit()), QStringList{QStringLiteral("teh")});
    // Turned off, nothing is marked.
    m_window.setSpellingOn(false);
    EXPECT_TRUE(spelling->misspelt().isEmpty());
    EXPECT_TRUE(edit->extraSelections().isEmpty());
}

TEST_F(NoteWindowTest, TheShortTextIsCheckedToo)
{
    const QStringList folders = Speller::defaultFolders();
    m_window.setSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, QString());
    NoteSpelling *spelling = m_window.spelling();
    ASSERT_TRUE(spellingReady(spelling));
    Note note;
    note.number = 7;
    note.shortText = QStringLiteral("call the recieving office");
    m_window.setNote(note);
    spelling->checkNow();
    EXPECT_EQ(spelling->lineMisspelt(), (QList<QPair<int, int>>{{9, 9}}));
    // Marking changes nothing of the note.
    EXPECT_FALSE(m_window.dataHasChanged());
    // The wavy line is drawn: red pixels under the word, none under the others.
    QLineEdit *line = m_shortText->normalEdit();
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
    const int wordFrom = metrics.horizontalAdvance(QStringLiteral("call the "));
    const int wordTo = metrics.horizontalAdvance(QStringLiteral("call the recieving"));
    EXPECT_GT(redIn(wordFrom, wordTo + 4), 0);
    EXPECT_EQ(redIn(0, wordFrom - 2), 0);
    // A correction from the right click, as one step of the field's Undo.
    QMenu menu;
    const QList<QAction *> entries = spelling->lineEntriesAt(12, &menu);
    QAction *receiving = nullptr;
    for (QAction *a : entries)
        if (a->text() == QStringLiteral("receiving"))
            receiving = a;
    ASSERT_NE(receiving, nullptr);
    receiving->trigger();
    EXPECT_EQ(m_shortText->text(), QStringLiteral("call the receiving office"));
    EXPECT_TRUE(spelling->lineMisspelt().isEmpty());
    line->undo();
    EXPECT_EQ(m_shortText->text(), QStringLiteral("call the recieving office"));
}

TEST_F(NoteWindowTest, WithoutAnyDictionaryTheMenuSaysSo)
{
    m_window.setSpelling(true, QString(), {}, {}, QString());
    QAction *check = m_window.menuItem(QStringLiteral("mnuFormat"), 11);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabled());
    auto *dictionaries = m_window.findChild<QMenu *>(QStringLiteral("mnuDictionary"));
    ASSERT_NE(dictionaries, nullptr);
    ASSERT_FALSE(dictionaries->actions().isEmpty());
    EXPECT_EQ(dictionaries->actions().first()->text(), QStringLiteral("No dictionary is installed"));
    EXPECT_FALSE(dictionaries->actions().first()->isEnabled());
    m_body->setText(QStringLiteral("recieve"));
    m_window.spelling()->checkNow();
    EXPECT_TRUE(m_window.spelling()->misspelt().isEmpty());
}

TEST_F(NoteWindowTest, PrintingIntoAPdfNamesItAfterTheTitleWithTheTitleInside)
{
    if (PrinterSettings::systemHasPrinters())
        GTEST_SKIP() << "a printer is installed: printing goes there, not into a PDF file";
    QTemporaryDir dir;
    Note note;
    note.number = 7;
    note.title = QStringLiteral("Trip/plans");
    note.shortText = QStringLiteral("first line");
    note.body = QStringLiteral("pack the tent");
    m_window.setNote(note);
    QString proposed;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const ModalAnswer answer14 = whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        dialog->selectFile(pdf);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_window.printNote();
    EXPECT_EQ(proposed, QStringLiteral("Trip-plans.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(10000));
    const QByteArray out = info.readAllStandardOutput();
    const QString title = QString::fromUtf8(out).section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(title.section(QLatin1Char(':'), 1).trimmed(), QStringLiteral("Trip/plans")) << out.toStdString();
}

}
