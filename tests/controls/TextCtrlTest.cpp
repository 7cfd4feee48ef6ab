/*
 * Exercises the TextCtrl editing control through a shown 300 x 150 fixture. The tests cover typed
 * and pasted input filters, host key handlers, caption layout and scroll bars. They also cover
 * design round trips through a PropertyBag, text file import and export, large texts kept in
 * shared editor blocks, sorting, searching, clipboard and undo. Each test drives the control
 * through its setters and simulated keyboard and mouse events, then reads state back through
 * getters, so positions, rows and columns are checked against the control's CR LF text. The
 * fixture counts Change signals for the tests that check how many edits were reported.
 */
#include "PropertyBag.h"
#include "TestEnvironment.h"
#include "PropertyTableCheck.h"
#include "TextCodec.h"
#include "TextCtrl.h"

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
#include <gtest/gtest.h>

namespace {

// A control of a known size, shown so that layout and scroll bars are real.
class TextControl : public ::testing::Test
{
protected:
    TextCtrl ctl;
    // Counts Change signals through the connection made in SetUp; tests reset it to 0 before
    // counting a single step.
    int changes = 0;
    QTemporaryDir dir;

    void SetUp() override
    {
        // A fixed size lets CaptionArrangement compare the edit's geometry with exact pixel
        // rectangles, and showing the control makes visibility and scroll bars real.
        ctl.resize(300, 150);
        ctl.show();
        QObject::connect(&ctl, &TextCtrl::Change, [this] { ++changes; });
    }
    // Whichever edit widget is active, so key events reach the single-line or the multi-line
    // editor as MultiLine selects.
    QWidget *edit() const { return ctl.ActiveEdit(); }
    void paste(const QString &text)
    {
        // Going through the system clipboard makes the paste path, not SetText, do the filtering.
        QApplication::clipboard()->setText(text);
        ctl.PasteTextFromClipboard();
    }
};

TEST_F(TextControl, DigitsOnlyRefuseTypedLettersAndKeepPastedDigitsInOrder)
{
    ctl.SetAllowedValues(QStringLiteral("0123456789"));
    // The typed a is refused, so only two Change signals arrive, one per accepted digit.
    QTest::keyClicks(edit(), QStringLiteral("1a2"));
    EXPECT_EQ(ctl.Text(), QStringLiteral("12"));
    EXPECT_EQ(changes, 2);

    // Backspace and the cursor keys edit; they are not characters to refuse.
    QTest::keyClick(edit(), Qt::Key_Left);
    // Left puts the caret between 1 and 2, so Backspace removes the 1.
    QTest::keyClick(edit(), Qt::Key_Backspace);
    EXPECT_EQ(ctl.Text(), QStringLiteral("2"));

    ctl.SetText(QString());
    changes = 0;
    // The letters are dropped from between the digits, which keep their order, 1 then 2 then 3.
    paste(QStringLiteral("a1b2c3"));
    EXPECT_EQ(ctl.Text(), QStringLiteral("123"));
    EXPECT_EQ(changes, 1);  // the filter's own change is not reported
}

TEST_F(TextControl, MultiLineKeepsPastedBreaksButRefusesATypedEnter)
{
    ctl.SetAllowedValues(QStringLiteral("0123456789"));
    // The pasted LF survives the digit filter and is stored as CR LF, while the x is dropped.
    paste(QStringLiteral("1x\n2"));
    EXPECT_EQ(ctl.Text(), QStringLiteral("1\r\n2"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(ctl.Text(), QStringLiteral("1\r\n2"));
    // Adding CR to the allowed characters lets Return through, so the text gets a third row.
    ctl.SetAllowedValues(QStringLiteral("0123456789\r"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(ctl.RowsCount(), 3);

    // Characters above 255 are never refused by the change filter.
    ctl.SetAllowedValues(QStringLiteral("0"));
    ctl.SetText(QStringLiteral("0€"));
    EXPECT_EQ(ctl.Text(), QStringLiteral("0€"));
}

TEST_F(TextControl, HostChangesKeysByReference)
{
    // The handlers take the key by reference: changing it to b replaces the typed character, and
    // setting it to 0 swallows the key.
    QObject::connect(&ctl, &TextCtrl::KeyPress, [](int &keyAscii) {
        if (keyAscii == 'a')
            keyAscii = 'b';
        else if (keyAscii == 13)
            keyAscii = 0;
    });
    QObject::connect(&ctl, &TextCtrl::KeyDown, [](int &keyCode, int &) {
        if (keyCode == 38)  // Up
            keyCode = 0;
    });
    QTest::keyClicks(edit(), QStringLiteral("ax"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(ctl.Text(), QStringLiteral("bx"));
    // Position 4 is the end of 1 CR LF 2, on row 2, so an Up handled by the control itself would
    // have moved to row 1.
    ctl.SetText(QStringLiteral("1\r\n2"));
    ctl.SetSelStart(4);
    QTest::keyClick(edit(), Qt::Key_Up);
    EXPECT_EQ(ctl.GetActualRow(), 2);  // the host took the key
}

TEST_F(TextControl, CaptionArrangement)
{
    // Each case sets caption, width and position together, so no case depends on the one before
    // it.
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
    for (const auto &c : cases) {
        ctl.SetCaption(QString::fromLatin1(c.caption));
        ctl.SetCaptionWidth(c.captionWidth);
        ctl.SetCaptionAbove(c.above);
        ctl.ArrangeControls();
        const QLabel *label = ctl.CaptionLabel();
        EXPECT_EQ(label->isVisible(), c.labelShown) << c.name;
        const QRect e = edit()->geometry();
        // A caption of blanks only counts as none: the label is hidden and the edit takes the
        // whole 300 x 150 area.
        if (!c.labelShown) {
            EXPECT_EQ(e, QRect(0, 0, 300, 150)) << c.name;
        } else if (c.above) {
            EXPECT_EQ(label->pos(), QPoint(3, 0)) << c.name;  // 45 twips
            // The edit starts 60 twips below the label, at 15 twips a pixel; a label 17 pixels
            // high gives (255 + 60) / 15 = 21.
            EXPECT_EQ(e.top(), qRound((label->height() * 15 + 60) / 15.0)) << c.name;
            EXPECT_EQ(e.left(), 0) << c.name;
        } else if (c.captionWidth > 0) {
            EXPECT_EQ(e.left(), 100) << c.name;  // 1500 twips
            // With 100 pixels given to the caption, the edit keeps the remaining 300 - 100 = 200.
            EXPECT_EQ(e.width(), 200) << c.name;
            EXPECT_EQ(label->pos(), QPoint(0, 3)) << c.name;
        } else {
            EXPECT_EQ(e.left(), label->width() + 8) << c.name;  // + 120 twips
        }
    }
}

TEST_F(TextControl, ScrollBarsAppearOnlyWhenAllowedAndNeeded)
{
    auto *multi = ctl.MultilineEdit();
    auto bars = [&] {
        // Scroll bar visibility follows layout, so pending events are processed before it is read.
        QApplication::processEvents();
        return std::make_pair(multi->horizontalScrollBar()->isVisible(), multi->verticalScrollBar()->isVisible());
    };
    const QString tall = QStringLiteral("line\r\n").repeated(40);
    const QString wide = QString(400, QLatin1Char('w'));
    // Forty lines and a 400-character last line would need both bars, so the expected pairs show
    // which bars each setting allows.
    ctl.SetScrollBars(2);
    ctl.SetText(tall + wide);
    EXPECT_EQ(bars(), std::make_pair(false, true));  // never the horizontal one
    ctl.SetScrollBars(0);
    EXPECT_EQ(bars(), std::make_pair(false, false));
    ctl.SetScrollBars(3);
    EXPECT_EQ(bars(), std::make_pair(true, true));
    // With both bars allowed but no text, neither is needed, so neither shows.
    ctl.SetText(QString());
    EXPECT_EQ(bars(), std::make_pair(false, false));

    ctl.SetMultiLine(false);
    // A single-line control keeps no scroll bars, and the setting reads back as 0.
    ctl.SetScrollBars(3);
    EXPECT_EQ(ctl.ScrollBars(), 0);
}

TEST_F(TextControl, MouseOverTheLabelIsReportedInTheControlsTwips)
{
    ctl.SetCaption(QStringLiteral("Note"));
    ctl.SetCaptionAbove(true);
    ctl.ArrangeControls();
    float x = -1, y = -1;
    int button = 0;
    // The handler receives button, shift and coordinates by reference; x and y arrive in the
    // control's twips.
    QObject::connect(&ctl, &TextCtrl::MouseDown, [&](int &b, int &, float &mx, float &my) {
        button = b;
        x = mx;
        y = my;
    });
    QTest::mousePress(ctl.CaptionLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(button, 1);
    // The label sits 3 pixels from the control's left, which is 45 twips, and the press is 2
    // pixels into it, which adds 30 at 15 twips a pixel.
    EXPECT_FLOAT_EQ(x, 45 + 30);  // the label's left plus 2 pixels
    EXPECT_FLOAT_EQ(y, 30);
}

TEST_F(TextControl, StandardControlsAtMostOneCommandButton)
{
    QWidget *button = ctl.AddStandardControl(2);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("ctlDynamicalCommandButton"));
    // A second command button is refused, as are kinds 20 and 0, each giving nullptr.
    EXPECT_EQ(ctl.AddStandardControl(2), nullptr);
    EXPECT_EQ(ctl.AddStandardControl(20), nullptr);
    EXPECT_EQ(ctl.AddStandardControl(0), nullptr);
    int clicks = 0;
    QObject::connect(&ctl, &TextCtrl::ButtonClick, [&] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // Kind 3 is still accepted, which makes two dynamic controls in all.
    ASSERT_NE(ctl.AddStandardControl(3), nullptr);
    EXPECT_EQ(ctl.GetControlsCount(), 2);
    // An unknown control class yields nullptr and leaves its error number in LastErrorNumber.
    EXPECT_EQ(ctl.AddControl(QStringLiteral("Qt.NoSuchThing"), QStringLiteral("x")), nullptr);
    EXPECT_EQ(ctl.LastErrorNumber(), 711);
}

TEST_F(TextControl, MultiLineSwitchCarriesTextSelectionAndState)
{
    // Text, caret, Locked and DataChanged are set before the switch, so each can be checked on the
    // other edit afterwards.
    ctl.SetText(QStringLiteral("single"));
    ctl.SetSelStart(3);
    ctl.SetLocked(true);
    ctl.SetDataChanged(true);
    ctl.SetMultiLine(false);
    EXPECT_FALSE(ctl.MultiLine());
    EXPECT_EQ(ctl.Text(), QStringLiteral("single"));
    EXPECT_EQ(ctl.SelStart(), 3);
    EXPECT_TRUE(ctl.Locked());
    EXPECT_TRUE(ctl.DataChanged());
    // The edit that is switched away from is emptied and hidden, in both directions of the switch.
    EXPECT_TRUE(ctl.MultilineEdit()->toPlainText().isEmpty());
    EXPECT_FALSE(ctl.MultilineEdit()->isVisible());
    ctl.SetMultiLine(true);
    EXPECT_EQ(ctl.Text(), QStringLiteral("single"));
    EXPECT_TRUE(ctl.NormalEdit()->text().isEmpty());
}

TEST_F(TextControl, DesignRoundTripThroughThePropertyBag)
{
    ctl.SetCaption(QStringLiteral("Body"));
    ctl.SetCaptionAbove(true);
    ctl.SetScrollBars(2);
    ctl.SetText(QStringLiteral("a\r\nb"));
    ctl.SetBackColor(0x00FFEEDD);
    ctl.SetMaxLength(40);
    QFont font(QStringLiteral("Liberation Serif"), 14);
    ctl.SetFont(font);
    QStringList changed;
    PropertyBag bag;
    ctl.WriteProperties(bag);
    // WriteProperties puts CaptionAbove first, so this pins down the start of the writing order.
    EXPECT_EQ(bag.Keys().first(), QStringLiteral("CaptionAbove"));
    EXPECT_FALSE(bag.Contains(QStringLiteral("ControlID")));   // empty: left out
    EXPECT_FALSE(bag.Contains(QStringLiteral("RightToLeft")));  // false: left out
    EXPECT_TRUE(bag.Contains(QStringLiteral("HideSelection")));

    TextCtrl copy;
    // Any PropertyChanged emitted while the bag is read would be recorded here.
    QObject::connect(&copy, &TextCtrl::PropertyChanged, [&](const QString &key) { changed << key; });
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Caption(), QStringLiteral("Body"));
    EXPECT_TRUE(copy.CaptionAbove());
    EXPECT_EQ(copy.ScrollBars(), 2);
    EXPECT_EQ(copy.Text(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(copy.BackColor(), 0x00FFEEDD);
    EXPECT_EQ(copy.MaxLength(), 40);
    EXPECT_EQ(copy.FontSize(), 14.0f);
    EXPECT_TRUE(changed.isEmpty());  // loading a design is no change of it

    // A setter called after loading does announce, with the property's key as its argument.
    copy.SetControlID(QStringLiteral("x"));
    EXPECT_EQ(changed, QStringList{QStringLiteral("ControlID")});
    // Keys are read ignoring case; a missing key gives the default.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("scrollbars"), 9).toInt(), 2);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Missing"), 9).toInt(), 9);
}

TEST_F(TextControl, FilesRoundTripAndFailuresLeaveThingsAsTheyWere)
{
    const QString file = dir.filePath(QStringLiteral("abc.txt"));
    ctl.SetText(QStringLiteral("abc"));
    // SaveTextFile returns 0 on success and ends the file with CR LF, which LoadFile then brings
    // back as part of the text.
    EXPECT_EQ(ctl.SaveTextFile(file), 0);
    EXPECT_EQ(TestEnvironment::readFile(file), QByteArray("abc\r\n"));
    ctl.SetText(QString());
    ASSERT_TRUE(ctl.LoadFile(file));
    EXPECT_EQ(ctl.Text(), QStringLiteral("abc\r\n"));

    // Saving with a text of its own, UTF-8 without a byte-order mark.
    EXPECT_EQ(ctl.SaveTextFile(file, QStringLiteral("Grüße")), 0);
    EXPECT_EQ(TestEnvironment::readFile(file), QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\n"));

    // The decoding is chosen from the bytes: a file that is not valid UTF-8 is read as
    // Windows-1252, a leading byte-order mark is dropped, and lone LFs become CR LF.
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
    for (const auto &c : loads) {
        TestEnvironment::writeFile(file, c.bytes);
        ASSERT_TRUE(ctl.LoadFile(file)) << c.name;
        EXPECT_EQ(ctl.Text(), c.expected) << c.name;
    }

    ctl.SetText(QStringLiteral("kept"));
    // A missing file and a folder both fail, and the text set before stays as it was.
    EXPECT_FALSE(ctl.LoadFile(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(ctl.LoadFile(dir.path()));
    EXPECT_EQ(ctl.Text(), QStringLiteral("kept"));

    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    // A path through folders that do not exist and a path that is a folder give different negative
    // codes, and neither creates anything.
    EXPECT_EQ(ctl.SaveTextFile(nowhere), -76);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(ctl.SaveTextFile(dir.path()), -75);
    // Hidden files are listed too, so no partial or temporary file may sit next to abc.txt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("abc.txt")});
}

// A big file comes in pieces: what straddles two pieces is read as in one.
TEST_F(TextControl, BigFilesReadInPiecesAsIfWhole)
{
    ctl.SetText(QStringLiteral("before"));
    const qsizetype piece = TextCodec::TextFileReader::kPieceBytes;
    // With piece - 1 filler bytes, the next byte is the last of the first piece: a CR there has
    // its LF in the second piece, and a UTF-8 lead byte has its continuation there.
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
    // A lone CR at the end still becomes CR LF, and bytes that are not UTF-8 anywhere in the file
    // make the whole of it Windows-1252, even when they appear only in the second piece or are a
    // UTF-8 sequence cut short by the end of the file.
    const QString file = dir.filePath(QStringLiteral("big.txt"));
    for (const auto &c : cases) {
        TestEnvironment::writeFile(file, c.bytes);
        ASSERT_TRUE(ctl.LoadFile(file)) << c.name;
        EXPECT_EQ(ctl.Text(), c.expected) << c.name;
    }
    // Still one step to undo: the text before the last import comes back.
    ASSERT_TRUE(ctl.Undo());
    // Cases count from 0: the last load was case 4, so Undo gives back the text that case 3 left.
    EXPECT_EQ(ctl.Text(), cases[3].expected);
}

// A big text keeps several lines to a block of the editor; outside, every line
// break is CR LF and every position, row and column is as in a small text.
TEST_F(TextControl, BigTextLinesSharingBlocksReadAsSeparateLines)
{
    QString big;
    int lines = 0;
    // Twice kGroupFrom characters make the text big enough for lines to be grouped, with an empty
    // line after every seventh.
    while (big.size() < 2 * TextCtrl::kGroupFrom) {
        big += QStringLiteral("line %1 of a big text\r\n").arg(++lines);
        if (lines % 7 == 0)
            big += QStringLiteral("\r\n");  // an empty line now and then
    }
    big += QStringLiteral("last");
    // Rows are CR LF pairs plus one, since the text ends in last without a break.
    const int rows = static_cast<int>(big.count(QStringLiteral("\r\n"))) + 1;
    ASSERT_TRUE(ctl.MultiLine());
    ctl.SetText(big);
    EXPECT_EQ(ctl.Text(), big);
    // Fewer than one editor block per eight rows shows that lines share blocks.
    EXPECT_LT(ctl.MultilineEdit()->document()->blockCount(), rows / 8);
    EXPECT_EQ(ctl.RowsCount(), rows);

    auto rowOf = [&big](int p) { return static_cast<int>(big.left(p).count(QStringLiteral("\r\n"))) + 1; };
    auto columnOf = [&big](int p) {
        // Searching back from p - 2 finds only a break that ends at or before p; in ab CR LF cd,
        // position 4 finds the break at 2, so the line starts at 4 and the column is 1.
        const qsizetype lineEnd = p < 2 ? -1 : big.lastIndexOf(QStringLiteral("\r\n"), p - 2);
        return p - static_cast<int>(lineEnd < 0 ? 0 : lineEnd + 2) + 1;
    };
    const int middleLine = static_cast<int>(big.indexOf(QStringLiteral("line 9000 ")));
    // A caret put between CR and LF moves back before the CR, two positions before the line start,
    // while every other position stays where it was set.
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
    for (const auto &c : cases) {
        ctl.SetSelStart(c.position);
        EXPECT_EQ(ctl.SelStart(), c.expected) << c.name;
        EXPECT_EQ(ctl.GetActualRow(), rowOf(c.expected)) << c.name;
        EXPECT_EQ(ctl.GetActualColumn(), columnOf(c.expected)) << c.name;
    }
    // A selection across lines is given back with its CR LFs.
    ctl.SetSelStart(middleLine);
    ctl.SetSelLength(60);
    // Sixty characters from the line start run past its CR LF into the next line, and SelText
    // returns them with the break unchanged.
    EXPECT_EQ(ctl.SelText(), big.mid(middleLine, 60));

    // A new line typed inside a shared block is one more row, and nothing else moves.
    ctl.SetSelStart(middleLine + 4);
    ctl.SetSelLength(0);
    // Return at middleLine + 4 splits that line after its word line, adding one CR LF pair.
    QTest::keyClick(ctl.MultilineEdit(), Qt::Key_Return);
    EXPECT_EQ(ctl.RowsCount(), rows + 1);
    EXPECT_EQ(ctl.GetActualRow(), rowOf(middleLine) + 1);
    EXPECT_EQ(ctl.Text(), big.left(middleLine + 4) + QStringLiteral("\r\n") + big.mid(middleLine + 4));

    // Three clicks select the line under the mouse, not the lines sharing its block.
    ctl.SetSelStart(middleLine + 10);
    QPlainTextEdit *editor = ctl.MultilineEdit();
    editor->ensureCursorVisible();
    const QPoint at = editor->cursorRect().center();
    // A double click followed by a single click at the same point makes the triple click.
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    const QString now = ctl.Text();
    // After the split, the clicked line starts at middleLine + 6, past the four letters and the
    // inserted CR LF, and the expected selection runs through that line's own CR LF.
    const int lineStart = middleLine + 6, lineEnd = static_cast<int>(now.indexOf(QStringLiteral("\r\n"), lineStart)) + 2;
    EXPECT_EQ(ctl.SelText(), now.mid(lineStart, lineEnd - lineStart));
}

TEST_F(TextControl, SortDropsEmptyLinesAndOrdersByCharacterCode)
{
    ctl.SetText(QStringLiteral("keep\r\npear\r\n\r\nApple\r\napple\r\ntail"));
    // Select the four lines pear, (empty), Apple, apple with their breaks.
    ctl.SetSelStart(6);
    // Position 6 is just after keep CR LF, and 22 characters cover pear (6), the empty line (2),
    // Apple (7) and apple (7) with their breaks.
    ctl.SetSelLength(22);
    ASSERT_EQ(ctl.SelText(), QStringLiteral("pear\r\n\r\nApple\r\napple\r\n"));
    ctl.SortText();
    // The empty line is dropped, A (65) sorts before a (97), and the last sorted line loses its
    // break, so pear runs into tail.
    EXPECT_EQ(ctl.Text(), QStringLiteral("keep\r\nApple\r\napple\r\npeartail"));

    ctl.SetText(QString::fromUtf8("z\r\nä\r\nB\r\na"));
    ctl.SortText();  // nothing selected: the whole text
    // By character code, B comes before a, and ä comes after z.
    EXPECT_EQ(ctl.Text(), QString::fromUtf8("B\r\na\r\nz\r\nä"));

    ctl.SetMultiLine(false);
    ctl.SetText(QStringLiteral("b a"));
    ctl.SortText();
    // Sorting a single-line control leaves its text as it is.
    EXPECT_EQ(ctl.Text(), QStringLiteral("b a"));
}

TEST_F(TextControl, OptimiseSearchRowAndColumn)
{
    ctl.SetText(QStringLiteral("a b  \t\r\n "));
    ctl.OptimizeText();
    // The trailing blanks, the tab, the break and the blank after it are all removed.
    EXPECT_EQ(ctl.Text(), QStringLiteral("a b"));

    ctl.SetText(QStringLiteral("abcx"));
    ctl.SetSelStart(0);
    // The search ignores case and returns a position counted from 1, so X is found at 4, and 0
    // means not found.
    EXPECT_EQ(ctl.SearchText(QStringLiteral("X"), 0), 4);
    EXPECT_EQ(ctl.SearchText(QStringLiteral("a"), 2), 0);  // no wrapping round
    ctl.SetSelStart(1);
    ctl.SetSelLength(2);
    // With bc selected, the search stays inside the selection and counts from its start, so c is
    // at 2 and x, outside it, is not found.
    EXPECT_EQ(ctl.SearchText(QStringLiteral("c"), 0), 2);   // inside the selection "bc"
    EXPECT_EQ(ctl.SearchText(QStringLiteral("x"), 0), 0);

    ctl.SetText(QStringLiteral("first\r\nsecond"));
    ctl.SetSelStart(7);
    EXPECT_EQ(ctl.GetActualRow(), 2);
    // Position 7 is the s after first CR LF: row 2, column 1, both counted from 1.
    EXPECT_EQ(ctl.GetActualColumn(), 1);
    ctl.SetSelLength(3);
    EXPECT_EQ(ctl.GetActualColumn(), 4);  // the end of the selection
    EXPECT_EQ(ctl.RowsCount(), 2);
}

TEST_F(TextControl, ClipboardUndoAndSelection)
{
    ctl.SetText(QStringLiteral("one\r\ntwo"));
    ctl.SetSelStart(0);
    ctl.CopyTextIntoClipboard();  // nothing selected: the whole text
    // Copying with nothing selected takes the whole text, and the clipboard gets a lone LF for
    // each CR LF.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    ctl.SetSelLength(3);
    ctl.CutTextIntoClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one"));
    EXPECT_EQ(ctl.Text(), QStringLiteral("\r\ntwo"));
    EXPECT_TRUE(ctl.Undo());
    EXPECT_EQ(ctl.Text(), QStringLiteral("one\r\ntwo"));
    ctl.SelectAllText();
    // Eight characters, since CR LF counts as two.
    EXPECT_EQ(ctl.SelLength(), 8);
    ctl.ClearText();
    EXPECT_EQ(ctl.Text(), QString());
    TextCtrl fresh;
    // A control that has not been edited has nothing to undo.
    EXPECT_FALSE(fresh.Undo());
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
    for (const auto &c : cases) {
        ctl.SetMultiLine(c.multiLine);
        ctl.SetText(QString());
        ctl.SetMaxLength(c.maxLength);
        ctl.SetAllowedValues(c.allowed);
        edit()->setFocus();
        // Characters past the limit or outside the allowed set are refused as they are typed.
        QTest::keyClicks(edit(), c.typed);
        EXPECT_EQ(ctl.Text(), c.kept) << c.name;
        // Typing in the middle of a full field is refused, not paid for with the last character.
        if (c.maxLength > 0) {
            ctl.SetSelStart(1);
            QTest::keyClicks(edit(), QStringLiteral("Z"));
            EXPECT_EQ(ctl.Text(), c.kept) << c.name;
        }
        // The filtered typing stays on the undo stack, so Undo shortens the text.
        EXPECT_TRUE(ctl.Undo()) << c.name;
        EXPECT_LT(ctl.Text().size(), c.kept.size()) << c.name;
    }
    ctl.SetMaxLength(0);
    ctl.SetAllowedValues(QString());
    ctl.SetMultiLine(true);
}

}

namespace {

TEST_F(TextControl, WordWrapAndRightToLeftTakeEffect)
{
    ctl.SetMultiLine(true);
    ctl.SetWordWrap(true);
    EXPECT_EQ(ctl.MultilineEdit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    ctl.SetWordWrap(false);
    EXPECT_EQ(ctl.MultilineEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // RightToLeft reaches both edits, not only the active one.
    ctl.SetRightToLeft(true);
    EXPECT_EQ(ctl.MultilineEdit()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(ctl.NormalEdit()->layoutDirection(), Qt::RightToLeft);
    // From a design too.
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("WordWrap"), true);
    bag.WriteProperty(QStringLiteral("RightToLeft"), false);
    // Reading a bag applies WordWrap and RightToLeft to the editors just as the setters do.
    ctl.ReadProperties(bag);
    EXPECT_EQ(ctl.MultilineEdit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(ctl.MultilineEdit()->layoutDirection(), Qt::LeftToRight);
}

}

namespace {

TEST(TextCtrlTable, EveryPropertyFollowsItsTable)
{
    QWidget host;
    // Each control gets host as its parent, and the listed integers are the out-of-range values
    // that every Int property receives both through the setter and through a bag.
    CheckPropertyTable<TextCtrl>([&host] { return std::make_unique<TextCtrl>(&host); }, {-1, 8, 99, 100000});
}

}
