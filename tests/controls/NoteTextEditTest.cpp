/*
 * Drives a shown NoteTextEdit through real key, mouse and clipboard events and checks the text,
 * signals and geometry it reports. The TextControl fixture owns one control per test, counts its
 * change signal and provides a temporary folder for file tests. edit() returns whichever of the
 * two edits is active, so the same key sequences work in multi-line and one-line mode. Tests cover
 * character and length filters, host key rewriting, caption layout in pixels derived from twips,
 * scroll bars, property-bag round trips, file import and export with encoding detection, big texts
 * kept several lines to an editor block, sorting, searching, clipboard and undo.
 */
#include "controls/NoteTextEdit.h"
#include "controls/PropertyBag.h"
#include "platform/core/TextCodec.h"
#include "tests/controls/PropertyTableCheck.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A control of a known size, shown so that layout and scroll bars are real.
class TextControl : public ::testing::Test
{
protected:
    NoteTextEdit m_ctl;
    int m_changes = 0;
    QTemporaryDir m_dir;

    void SetUp() override
    {
        m_ctl.resize(300, 150);
        m_ctl.show();
        // The counter lets tests check that refused characters and the filter's own corrections
        // raise no change of their own.
        QObject::connect(&m_ctl, &NoteTextEdit::change, [this] { ++m_changes; });
    }
    QWidget *edit() const { return m_ctl.activeEdit(); }
    void paste(const QString &text)
    {
        QApplication::clipboard()->setText(text);
        // The text goes through the system clipboard, so the paste sees it as another program
        // would have put it there.
        m_ctl.pasteTextFromClipboard();
    }
};

TEST_F(TextControl, DigitsOnlyRefuseTypedLettersAndKeepPastedDigitsInOrder)
{
    m_ctl.setAllowedValues(QStringLiteral("0123456789"));
    QTest::keyClicks(edit(), QStringLiteral("1a2"));
    EXPECT_EQ(m_ctl.text(), QStringLiteral("12"));
    // The refused "a" adds no change, so only the two accepted digits count.
    EXPECT_EQ(m_changes, 2);

    // Backspace and the cursor keys edit; they are not characters to refuse.
    QTest::keyClick(edit(), Qt::Key_Left);
    // Left puts the caret between 1 and 2, so Backspace removes the 1.
    QTest::keyClick(edit(), Qt::Key_Backspace);
    EXPECT_EQ(m_ctl.text(), QStringLiteral("2"));

    m_ctl.setText(QString());
    m_changes = 0;
    paste(QStringLiteral("a1b2c3"));
    EXPECT_EQ(m_ctl.text(), QStringLiteral("123"));
    EXPECT_EQ(m_changes, 1);  // the filter's own change is not reported
}

TEST_F(TextControl, MultiLineKeepsPastedBreaksButRefusesATypedEnter)
{
    m_ctl.setAllowedValues(QStringLiteral("0123456789"));
    paste(QStringLiteral("1x\n2"));
    // A pasted LF is stored as CR LF and kept, although it is not in the allowed set, while the x
    // is dropped.
    EXPECT_EQ(m_ctl.text(), QStringLiteral("1\r\n2"));
    // A typed Return is a CR, which the digit set refuses until "\r" is added to it.
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(m_ctl.text(), QStringLiteral("1\r\n2"));
    m_ctl.setAllowedValues(QStringLiteral("0123456789\r"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(m_ctl.rowsCount(), 3);

    // Characters above 255 are never refused by the change filter.
    m_ctl.setAllowedValues(QStringLiteral("0"));
    m_ctl.setText(QStringLiteral("0€"));
    EXPECT_EQ(m_ctl.text(), QStringLiteral("0€"));
}

TEST_F(TextControl, HostChangesKeysByReference)
{
    // keyPress hands over the character code by reference: rewriting it changes what is typed, and
    // setting it to 0 swallows the key, here the Return (13).
    QObject::connect(&m_ctl, &NoteTextEdit::keyPress, [](int &keyAscii) {
        if (keyAscii == 'a')
            keyAscii = 'b';
        else if (keyAscii == 13)
            keyAscii = 0;
    });
    QObject::connect(&m_ctl, &NoteTextEdit::keyDown, [](int &keyCode, int &) {
        if (keyCode == 38)  // Up
            keyCode = 0;
    });
    QTest::keyClicks(edit(), QStringLiteral("ax"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(m_ctl.text(), QStringLiteral("bx"));
    m_ctl.setText(QStringLiteral("1\r\n2"));
    // Position 4 is the end of "1\r\n2", on row 2; with Up set to 0 the caret stays there.
    m_ctl.setSelStart(4);
    QTest::keyClick(edit(), Qt::Key_Up);
    EXPECT_EQ(m_ctl.getActualRow(), 2);  // the host took the key
}

TEST_F(TextControl, CaptionArrangement)
{
    const struct
    {
        const char *name;
        const char *caption;
        bool above;
        float captionWidth;
        bool labelShown;
    } cases[] = {
        {"above, blanks only", "   ", true, 0, false},
        {"above, caption", "Note", true, 0, true},
        {"left, fixed width", "Note", false, 1500, true},
        {"left, label width", "Note", false, 0, true},
        {"no caption", "", false, 1500, false},
    };
    // One control serves every case, so each case sets caption, width and position afresh before
    // arranging.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_ctl.setCaption(QString::fromLatin1(c.caption));
        m_ctl.setCaptionWidth(c.captionWidth);
        m_ctl.setCaptionAbove(c.above);
        m_ctl.arrangeControls();
        const QLabel *label = m_ctl.captionLabel();
        EXPECT_EQ(label->isVisible(), c.labelShown);
        const QRect e = edit()->geometry();
        if (!c.labelShown) {
            // A caption of blanks counts as none, and the edit takes the whole 300 by 150 area.
            EXPECT_EQ(e, QRect(0, 0, 300, 150));
        } else if (c.above) {
            EXPECT_EQ(label->pos(), QPoint(3, 0));  // 45 twips
            // The edit sits 60 twips below the label: the label's height at 15 twips per pixel,
            // plus 60, rounded back to pixels.
            EXPECT_EQ(e.top(), qRound((label->height() * 15 + 60) / 15.0));
            EXPECT_EQ(e.left(), 0);
        } else if (c.captionWidth > 0) {
            EXPECT_EQ(e.left(), 100);  // 1500 twips
            EXPECT_EQ(e.width(), 200);
            EXPECT_EQ(label->pos(), QPoint(0, 3));
        } else {
            EXPECT_EQ(e.left(), label->width() + 8);  // + 120 twips
        }
    }
}

TEST_F(TextControl, ScrollBarsAppearOnlyWhenAllowedAndNeeded)
{
    auto *multi = m_ctl.multilineEdit();
    auto bars = [&] {
        // Scroll bar visibility settles only after queued layout events run, so each check
        // processes them first.
        QApplication::processEvents();
        return std::make_pair(multi->horizontalScrollBar()->isVisible(), multi->verticalScrollBar()->isVisible());
    };
    const QString tall = QStringLiteral("line\r\n").repeated(40);
    const QString wide = QString(400, QLatin1Char('w'));
    // Mode 2 shows only the vertical bar even for a 400-character line; mode 3 shows both, and
    // only while the text overflows.
    m_ctl.setScrollBars(2);
    m_ctl.setText(tall + wide);
    EXPECT_EQ(bars(), std::make_pair(false, true));  // never the horizontal one
    m_ctl.setScrollBars(0);
    EXPECT_EQ(bars(), std::make_pair(false, false));
    m_ctl.setScrollBars(3);
    EXPECT_EQ(bars(), std::make_pair(true, true));
    m_ctl.setText(QString());
    EXPECT_EQ(bars(), std::make_pair(false, false));

    m_ctl.setMultiLine(false);
    m_ctl.setScrollBars(3);
    // One-line mode keeps no scroll bars, so the request for 3 reads back as 0.
    EXPECT_EQ(m_ctl.scrollBars(), 0);
}

TEST_F(TextControl, MouseOverTheLabelIsReportedInTheControlsTwips)
{
    m_ctl.setCaption(QStringLiteral("Note"));
    m_ctl.setCaptionAbove(true);
    m_ctl.arrangeControls();
    float x = -1, y = -1;
    int button = 0;
    QObject::connect(&m_ctl, &NoteTextEdit::mouseDown, [&](int &b, int &, float &mx, float &my) {
        button = b;
        x = mx;
        y = my;
    });
    QTest::mousePress(m_ctl.captionLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // The left button reports 1; coordinates are twips of the control: the label stands 45 twips
    // from the left and the press is 2 pixels, 30 twips, inside it, giving 75 and 30.
    EXPECT_EQ(button, 1);
    EXPECT_FLOAT_EQ(x, 45 + 30);  // the label's left plus 2 pixels
    EXPECT_FLOAT_EQ(y, 30);
}

TEST_F(TextControl, StandardControlsAtMostOneCommandButton)
{
    QWidget *button = m_ctl.addStandardControl(2);
    ASSERT_NE(button, nullptr);
    // Type 2 adds a command button with a fixed object name; a second type-2 request and the types
    // 20 and 0 all return null.
    EXPECT_EQ(button->objectName(), QStringLiteral("ctlDynamicalCommandButton"));
    EXPECT_EQ(m_ctl.addStandardControl(2), nullptr);
    EXPECT_EQ(m_ctl.addStandardControl(20), nullptr);
    EXPECT_EQ(m_ctl.addStandardControl(0), nullptr);
    int clicks = 0;
    QObject::connect(&m_ctl, &NoteTextEdit::buttonClick, [&] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    ASSERT_NE(m_ctl.addStandardControl(3), nullptr);
    // The button and the type-3 control make two added controls.
    EXPECT_EQ(m_ctl.getControlsCount(), 2);
    EXPECT_EQ(m_ctl.addControl(QStringLiteral("Qt.NoSuchThing"), QStringLiteral("x")), nullptr);
    // An unknown class name gives null and leaves its code in lastErrorNumber.
    EXPECT_EQ(m_ctl.lastErrorNumber(), 711);
}

TEST_F(TextControl, MultiLineSwitchCarriesTextSelectionAndState)
{
    m_ctl.setText(QStringLiteral("single"));
    m_ctl.setSelStart(3);
    m_ctl.setLocked(true);
    m_ctl.setDataChanged(true);
    // Switching edits carries text, caret, lock and changed flag across and empties the edit that
    // gets hidden.
    m_ctl.setMultiLine(false);
    EXPECT_FALSE(m_ctl.multiLine());
    EXPECT_EQ(m_ctl.text(), QStringLiteral("single"));
    EXPECT_EQ(m_ctl.selStart(), 3);
    EXPECT_TRUE(m_ctl.locked());
    EXPECT_TRUE(m_ctl.dataChanged());
    EXPECT_TRUE(m_ctl.multilineEdit()->toPlainText().isEmpty());
    EXPECT_FALSE(m_ctl.multilineEdit()->isVisible());
    m_ctl.setMultiLine(true);
    EXPECT_EQ(m_ctl.text(), QStringLiteral("single"));
    EXPECT_TRUE(m_ctl.normalEdit()->text().isEmpty());
}

TEST_F(TextControl, DesignRoundTripThroughThePropertyBag)
{
    m_ctl.setCaption(QStringLiteral("Body"));
    m_ctl.setCaptionAbove(true);
    m_ctl.setScrollBars(2);
    m_ctl.setText(QStringLiteral("a\r\nb"));
    m_ctl.setBackColor(0x00FFEEDD);
    m_ctl.setMaxLength(40);
    QFont font(QStringLiteral("Liberation Serif"), 14);
    m_ctl.setControlFont(font);
    QStringList changed;
    PropertyBag bag;
    m_ctl.writeProperties(bag);
    // writeProperties puts CaptionAbove first; keys holding an empty or false value are left out,
    // while HideSelection is written.
    EXPECT_EQ(bag.keys().first(), QStringLiteral("CaptionAbove"));
    EXPECT_FALSE(bag.contains(QStringLiteral("ControlID")));   // empty: left out
    EXPECT_FALSE(bag.contains(QStringLiteral("RightToLeft")));  // false: left out
    EXPECT_TRUE(bag.contains(QStringLiteral("HideSelection")));

    NoteTextEdit copy;
    QObject::connect(&copy, &NoteTextEdit::propertyChanged, [&](const QString &key) { changed << key; });
    // Reading a design sets every property without emitting propertyChanged; only the later
    // setControlId reports its key.
    copy.readProperties(bag);
    EXPECT_EQ(copy.caption(), QStringLiteral("Body"));
    EXPECT_TRUE(copy.captionAbove());
    EXPECT_EQ(copy.scrollBars(), 2);
    EXPECT_EQ(copy.text(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(copy.backColor(), 0x00FFEEDD);
    EXPECT_EQ(copy.maxLength(), 40);
    EXPECT_EQ(copy.fontSize(), 14.0f);
    EXPECT_TRUE(changed.isEmpty());  // loading a design is no change of it

    copy.setControlId(QStringLiteral("x"));
    EXPECT_EQ(changed, QStringList{QStringLiteral("ControlID")});
    // Keys are read ignoring case; a missing key gives the default.
    EXPECT_EQ(bag.readProperty(QStringLiteral("scrollbars"), 9).toInt(), 2);
    EXPECT_EQ(bag.readProperty(QStringLiteral("Missing"), 9).toInt(), 9);
}

TEST_F(TextControl, FilesRoundTripAndFailuresLeaveThingsAsTheyWere)
{
    const QString file = m_dir.filePath(QStringLiteral("abc.txt"));
    m_ctl.setText(QStringLiteral("abc"));
    // 0 means success; the file gains a closing CR LF, which loadFile then keeps as part of the
    // text.
    EXPECT_EQ(m_ctl.saveTextFile(file), 0);
    EXPECT_EQ(TestEnvironment::readFile(file), QByteArray("abc\r\n"));
    m_ctl.setText(QString());
    ASSERT_TRUE(m_ctl.loadFile(file));
    EXPECT_EQ(m_ctl.text(), QStringLiteral("abc\r\n"));

    // Saving with a text of its own, UTF-8 without a byte-order mark.
    EXPECT_EQ(m_ctl.saveTextFile(file, QStringLiteral("Grüße")), 0);
    EXPECT_EQ(TestEnvironment::readFile(file), QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\n"));

    const struct
    {
        const char *name;
        QByteArray bytes;
        QString expected;
    } loads[] = {
        {"Windows-1252", QByteArray("Gr\xFC\xDF" "e \x80\r\nx"), QString::fromUtf8("Grüße €\r\nx")},
        {"UTF-8", QByteArray("Gr\xC3\xBC\xC3\x9F" "e"), QString::fromUtf8("Grüße")},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF" "\xC3\xA4"), QString::fromUtf8("ä")},
        {"LF only", QByteArray("a\nb\n"), QStringLiteral("a\r\nb\r\n")},
        {"long line", QByteArray(100000, 'x'), QString(100000, QLatin1Char('x'))},
    };
    // Bytes that are not valid UTF-8 are read as Windows-1252, so 0x80 becomes the euro sign; a
    // UTF-8 byte-order mark is dropped, bare LFs become CR LF, and a 100000-byte line loads whole.
    for (const auto &c : loads) {
        SCOPED_TRACE(c.name);
        TestEnvironment::writeFile(file, c.bytes);
        ASSERT_TRUE(m_ctl.loadFile(file));
        EXPECT_EQ(m_ctl.text(), c.expected);
    }

    m_ctl.setText(QStringLiteral("kept"));
    // Neither a missing file nor a folder loads, and the text stays "kept".
    EXPECT_FALSE(m_ctl.loadFile(m_dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(m_ctl.loadFile(m_dir.path()));
    EXPECT_EQ(m_ctl.text(), QStringLiteral("kept"));

    const QString nowhere = m_dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    // Failed saves return negative codes: -76 when the folder does not exist, -75 when the path is
    // a folder.
    EXPECT_EQ(m_ctl.saveTextFile(nowhere), -76);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(m_ctl.saveTextFile(m_dir.path()), -75);
    // Listing hidden files too shows that no partial or temporary file is left beside abc.txt.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("abc.txt")});
}

// A big file comes in pieces: what straddles two pieces is read as in one.
TEST_F(TextControl, BigFilesReadInPiecesAsIfWhole)
{
    m_ctl.setText(QStringLiteral("before"));
    const qsizetype piece = TextCodec::TextFileReader::kPieceBytes;
    // After piece - 1 bytes of fill, the next byte is the last of the first piece and everything
    // after it falls in the second, so each case puts its break, sequence or odd byte astride that
    // edge.
    const QByteArray fill(piece - 1, 'a');
    const QString text(piece - 1, QLatin1Char('a'));
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"CR LF across the edge", fill + "\r\nb", text + QStringLiteral("\r\nb")},
        {"CR at the very end", fill + "\r", text + QStringLiteral("\r\n")},
        {"UTF-8 across the edge", fill + "\xC3\xBC!", text + QString::fromUtf8("ü!")},
        {"Windows-1252 only in the second piece", fill + "xy\xE4", text + QString::fromUtf8("xyä")},
        {"cut inside a UTF-8 sequence at the end", fill + "x\xC3", text + QString::fromUtf8("xÃ")},
    };
    const QString file = m_dir.filePath(QStringLiteral("big.txt"));
    // A lone 0xE4 in the second piece decides the encoding for the ASCII first piece as well; a
    // trailing lone 0xC3 is no complete UTF-8 sequence, so the file reads as Windows-1252 and
    // gives "Ã".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::writeFile(file, c.bytes);
        ASSERT_TRUE(m_ctl.loadFile(file));
        EXPECT_EQ(m_ctl.text(), c.expected);
    }
    // Still one step to undo: the text before the last import comes back.
    ASSERT_TRUE(m_ctl.undo());
    EXPECT_EQ(m_ctl.text(), cases[3].expected);
}

// A big text keeps several lines to a block of the editor; outside, every line
// break is CR LF and every position, row and column is as in a small text.
TEST_F(TextControl, BigTextLinesSharingBlocksReadAsSeparateLines)
{
    QString big;
    int lines = 0;
    // A text of at least twice kGroupFrom characters forces line grouping; every seventh line is
    // followed by an empty one, so empty lines share blocks too.
    while (big.size() < 2 * NoteTextEdit::kGroupFrom) {
        big += QStringLiteral("line %1 of a big text\r\n").arg(++lines);
        if (lines % 7 == 0)
            big += QStringLiteral("\r\n");  // an empty line now and then
    }
    big += QStringLiteral("last");
    const int rows = static_cast<int>(big.count(QStringLiteral("\r\n"))) + 1;
    ASSERT_TRUE(m_ctl.multiLine());
    m_ctl.setText(big);
    EXPECT_EQ(m_ctl.text(), big);
    // Fewer than rows / 8 editor blocks proves that lines are grouped, while rowsCount still
    // counts real lines.
    EXPECT_LT(m_ctl.multilineEdit()->document()->blockCount(), rows / 8);
    EXPECT_EQ(m_ctl.rowsCount(), rows);

    // rowOf counts the CR LFs before position p, plus one.
    auto rowOf = [&big](int p) { return static_cast<int>(big.left(p).count(QStringLiteral("\r\n"))) + 1; };
    // columnOf looks for a CR LF starting at p - 2 or earlier, so a break ending right at p makes
    // p column 1: for "first\r\nsecond" and p = 7 it finds 5, the line starts at 7 and the column
    // is 1.
    auto columnOf = [&big](int p) {
        const qsizetype lineEnd = p < 2 ? -1 : big.lastIndexOf(QStringLiteral("\r\n"), p - 2);
        return p - static_cast<int>(lineEnd < 0 ? 0 : lineEnd + 2) + 1;
    };
    const int middleLine = static_cast<int>(big.indexOf(QStringLiteral("line 9000 ")));
    const struct
    {
        const char *name;
        int position;
        int expected;  // where the caret ends up
    } cases[] = {
        {"start", 0, 0},
        {"a line's start deep inside", middleLine, middleLine},
        {"inside that line", middleLine + 5, middleLine + 5},
        {"between CR and LF", middleLine - 1, middleLine - 2},
        {"the last line", static_cast<int>(big.size()) - 2, static_cast<int>(big.size()) - 2},
        {"the end", static_cast<int>(big.size()), static_cast<int>(big.size())},
    };
    // A caret set between CR and LF moves back before the CR, two places left of the next line's
    // start; every other position stays as set.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_ctl.setSelStart(c.position);
        EXPECT_EQ(m_ctl.selStart(), c.expected);
        EXPECT_EQ(m_ctl.getActualRow(), rowOf(c.expected));
        EXPECT_EQ(m_ctl.getActualColumn(), columnOf(c.expected));
    }
    // A selection across lines is given back with its CR LFs.
    m_ctl.setSelStart(middleLine);
    m_ctl.setSelLength(60);
    EXPECT_EQ(m_ctl.selText(), big.mid(middleLine, 60));

    // A new line typed inside a shared block is one more row, and nothing else moves.
    m_ctl.setSelStart(middleLine + 4);
    m_ctl.setSelLength(0);
    // Return at middleLine + 4 inserts one CR LF, so the rest of that line then starts at
    // middleLine + 6.
    QTest::keyClick(m_ctl.multilineEdit(), Qt::Key_Return);
    EXPECT_EQ(m_ctl.rowsCount(), rows + 1);
    EXPECT_EQ(m_ctl.getActualRow(), rowOf(middleLine) + 1);
    EXPECT_EQ(m_ctl.text(), big.left(middleLine + 4) + QStringLiteral("\r\n") + big.mid(middleLine + 4));

    // Three clicks select the line under the mouse, not the lines sharing its block.
    m_ctl.setSelStart(middleLine + 10);
    QPlainTextEdit *editor = m_ctl.multilineEdit();
    editor->ensureCursorVisible();
    const QPoint at = editor->cursorRect().center();
    // A double click followed by one more click at the same point is the triple click; the
    // expected selection runs from the split line's start through its own CR LF.
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    const QString now = m_ctl.text();
    const int lineStart = middleLine + 6, lineEnd = static_cast<int>(now.indexOf(QStringLiteral("\r\n"), lineStart)) + 2;
    EXPECT_EQ(m_ctl.selText(), now.mid(lineStart, lineEnd - lineStart));
}

TEST_F(TextControl, SortDropsEmptyLinesAndOrdersByCharacterCode)
{
    m_ctl.setText(QStringLiteral("keep\r\npear\r\n\r\nApple\r\napple\r\ntail"));
    // Select the four lines pear, (empty), Apple, apple with their breaks.
    m_ctl.setSelStart(6);
    m_ctl.setSelLength(22);
    ASSERT_EQ(m_ctl.selText(), QStringLiteral("pear\r\n\r\nApple\r\napple\r\n"));
    m_ctl.sortText();
    // The empty line is dropped and the rest is ordered by code: 'A' (65), then 'a' (97), then
    // 'p'.
    EXPECT_EQ(m_ctl.text(), QStringLiteral("keep\r\nApple\r\napple\r\npeartail"));

    m_ctl.setText(QString::fromUtf8("z\r\nä\r\nB\r\na"));
    m_ctl.sortText();  // nothing selected: the whole text
    // By code 'B' is 66, 'a' 97, 'z' 122 and 'ä' 228, so ä sorts last rather than next to a.
    EXPECT_EQ(m_ctl.text(), QString::fromUtf8("B\r\na\r\nz\r\nä"));

    m_ctl.setMultiLine(false);
    m_ctl.setText(QStringLiteral("b a"));
    m_ctl.sortText();
    // In one-line mode sortText leaves the text unchanged.
    EXPECT_EQ(m_ctl.text(), QStringLiteral("b a"));
}

TEST_F(TextControl, OptimiseSearchRowAndColumn)
{
    m_ctl.setText(QStringLiteral("a b  \t\r\n "));
    // Trailing blanks, tabs and line breaks go, while the single inner blanks stay.
    m_ctl.optimizeText();
    EXPECT_EQ(m_ctl.text(), QStringLiteral("a b"));

    m_ctl.setText(QStringLiteral("abcx"));
    m_ctl.setSelStart(0);
    // Search ignores case and returns a 1-based position, or 0 when nothing is found: "X" matches
    // the x at index 3, giving 4.
    EXPECT_EQ(m_ctl.searchText(QStringLiteral("X"), 0), 4);
    EXPECT_EQ(m_ctl.searchText(QStringLiteral("a"), 2), 0);  // no wrapping round
    m_ctl.setSelStart(1);
    m_ctl.setSelLength(2);
    // With a selection the search runs within it and counts from its start: "c" is the second
    // character of "bc", and x lies outside, giving 0.
    EXPECT_EQ(m_ctl.searchText(QStringLiteral("c"), 0), 2);   // inside the selection "bc"
    EXPECT_EQ(m_ctl.searchText(QStringLiteral("x"), 0), 0);

    m_ctl.setText(QStringLiteral("first\r\nsecond"));
    m_ctl.setSelStart(7);
    // Position 7 is just after the CR LF, so row 2, column 1; with three characters selected the
    // column is that of the selection's end, 7 + 3 = 10, which is column 4.
    EXPECT_EQ(m_ctl.getActualRow(), 2);
    EXPECT_EQ(m_ctl.getActualColumn(), 1);
    m_ctl.setSelLength(3);
    EXPECT_EQ(m_ctl.getActualColumn(), 4);  // the end of the selection
    EXPECT_EQ(m_ctl.rowsCount(), 2);
}

TEST_F(TextControl, ClipboardUndoAndSelection)
{
    m_ctl.setText(QStringLiteral("one\r\ntwo"));
    m_ctl.setSelStart(0);
    m_ctl.copyTextIntoClipboard();  // nothing selected: the whole text
    // The clipboard gets LF-only breaks, while the control keeps CR LF.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    m_ctl.setSelLength(3);
    m_ctl.cutTextIntoClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one"));
    EXPECT_EQ(m_ctl.text(), QStringLiteral("\r\ntwo"));
    EXPECT_TRUE(m_ctl.undo());
    EXPECT_EQ(m_ctl.text(), QStringLiteral("one\r\ntwo"));
    m_ctl.selectAllText();
    // "one\r\ntwo" holds 8 characters, the CR LF counting as two.
    EXPECT_EQ(m_ctl.selLength(), 8);
    m_ctl.clearText();
    EXPECT_EQ(m_ctl.text(), QString());
    NoteTextEdit fresh;
    // A control with no edits has nothing to undo.
    EXPECT_FALSE(fresh.undo());
}

}

namespace {

TEST_F(TextControl, LengthAndCharacterFiltersKeepTheUndoHistory)
{
    const struct
    {
        const char *name;
        bool multiLine;
        int maxLength;
        QString allowed;
        QString typed;
        QString kept;
    } cases[] = {
        {"multi-line, at most five", true, 5, QString(), QStringLiteral("abcdefg"), QStringLiteral("abcde")},
        {"multi-line, digits only", true, 0, QStringLiteral("0123456789"), QStringLiteral("1a2b3"), QStringLiteral("123")},
        {"one line, at most three", false, 3, QString(), QStringLiteral("abcdef"), QStringLiteral("abc")},
        {"one line, digits only", false, 0, QStringLiteral("0123456789"), QStringLiteral("4x5"), QStringLiteral("45")},
    };
    // The control is shared across cases, so each case sets mode, text and both filters first, and
    // focus goes to the edit of the current mode before typing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_ctl.setMultiLine(c.multiLine);
        m_ctl.setText(QString());
        m_ctl.setMaxLength(c.maxLength);
        m_ctl.setAllowedValues(c.allowed);
        edit()->setFocus();
        QTest::keyClicks(edit(), c.typed);
        EXPECT_EQ(m_ctl.text(), c.kept);
        // Typing in the middle of a full field is refused, not paid for with the last character.
        if (c.maxLength > 0) {
            m_ctl.setSelStart(1);
            QTest::keyClicks(edit(), QStringLiteral("Z"));
            EXPECT_EQ(m_ctl.text(), c.kept);
        }
        // The filters leave the undo history intact: one undo takes back at least the last kept
        // input.
        EXPECT_TRUE(m_ctl.undo());
        EXPECT_LT(m_ctl.text().size(), c.kept.size());
    }
    m_ctl.setMaxLength(0);
    m_ctl.setAllowedValues(QString());
    m_ctl.setMultiLine(true);
}

}

namespace {

TEST_F(TextControl, WordWrapAndRightToLeftTakeEffect)
{
    m_ctl.setMultiLine(true);
    m_ctl.setWordWrap(true);
    // WidgetWidth wraps at the edit's width; NoWrap keeps each line on one row.
    EXPECT_EQ(m_ctl.multilineEdit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    m_ctl.setWordWrap(false);
    EXPECT_EQ(m_ctl.multilineEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    m_ctl.setRightToLeft(true);
    EXPECT_EQ(m_ctl.multilineEdit()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(m_ctl.normalEdit()->layoutDirection(), Qt::RightToLeft);
    // From a design too.
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("WordWrap"), true);
    bag.writeProperty(QStringLiteral("RightToLeft"), false);
    // Properties read from a bag are applied to the edits, not only stored.
    m_ctl.readProperties(bag);
    EXPECT_EQ(m_ctl.multilineEdit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(m_ctl.multilineEdit()->layoutDirection(), Qt::LeftToRight);
}

}

namespace {

TEST(NoteTextEditTable, EveryPropertyFollowsItsTable)
{
    QWidget host;
    // The factory parents each control to host, and the list gives the sample values
    // checkPropertyTable tries.
    checkPropertyTable<NoteTextEdit>([&host] { return std::make_unique<NoteTextEdit>(&host); }, {-1, 8, 99, 100000});
}

}
