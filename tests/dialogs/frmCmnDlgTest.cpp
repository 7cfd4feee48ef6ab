/*
 * Tests the shared common dialog in its four roles: the password prompt, the text query, the
 * symbol picker and the selection list. Each query call shows the dialog and returns only once the
 * user has answered. `answer()` therefore queues the simulated user on a zero-delay timer, which
 * can only fire after the query call has started running the event loop. It then checks that the
 * dialog was showing while the user acted and is hidden afterwards. Texts come from a
 * `clsInternational` catalogue when one is given to `Form_Load`, and otherwise from English
 * defaults. A dialog registered with `SetShared` also serves the free helpers `QueryText` and
 * `QueryPassword`.
 */
#include "TestEnvironment.h"
#include "clsInternational.h"
#include "frmCmnDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Every test gets a fresh dialog loaded without a catalogue, so the expected titles and prompts
// are the English defaults.
class CmnDlg : public ::testing::Test
{
protected:
    frmCmnDlg dlg;
    void SetUp() override
    {
        // `PasswordQuery(0)` answers from this source without showing anything, and wraps the
        // value as a `;PWD=...;` fragment.
        dlg.SetPasswordSource([] { return QStringLiteral("xoblliuq"); });
        dlg.Form_Load(nullptr);
    }

    // Runs the user's part once the dialog is up, then the question itself.
    template <class Question>
    auto answer(std::function<void()> user, Question question)
    {
        // Captured by reference: `answer()` returns only after `question()` has returned, so these
        // locals outlive the timer callback.
        bool shown = false;
        QTimer::singleShot(0, [&] {
            shown = dlg.isVisible();
            user();
        });
        // Blocks until the user part has closed the dialog, by a button, a key or `close()`.
        auto result = question();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(dlg.isVisible());
        return result;
    }
};

TEST_F(CmnDlg, FirstPasswordRoundAsksNobody)
{
    // Round 0 never shows the dialog; it only reads the source set in `SetUp`.
    EXPECT_EQ(dlg.PasswordQuery(0), QStringLiteral(";PWD=xoblliuq;"));
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(CmnDlg, PasswordIsTypedMaskedAndAnsweredByOkEnterOrCancel)
{
    QString masked;
    const QString typed = answer(
        [&] {
            QTest::keyClicks(dlg.txtQuery, QStringLiteral("s3cret"));
            // The shown text is the mask, one character per typed character: six for "s3cret".
            masked = dlg.txtQuery->displayText();
            EXPECT_EQ(dlg.txtQuery->echoMode(), QLineEdit::Password);
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Password"));
            EXPECT_EQ(dlg.lblQuery->text(), QStringLiteral("Please enter the password:"));
            // `cmdQuery[0]` is the OK button. The catalogue test shows it keeps the default "&OK"
            // label.
            QTest::mouseClick(dlg.cmdQuery[0], Qt::LeftButton);
        },
        [&] { return dlg.PasswordQuery(1); });
    EXPECT_EQ(typed, QStringLiteral(";PWD=s3cret;"));
    EXPECT_NE(masked, QStringLiteral("s3cret"));
    EXPECT_EQ(masked.size(), 6);

    EXPECT_EQ(answer([&] {
                  QTest::keyClicks(dlg.txtQuery, QStringLiteral("entered"));
                  // Return in the line edit accepts the entry just as OK does.
                  QTest::keyClick(dlg.txtQuery, Qt::Key_Return);
              },
                     [&] { return dlg.PasswordQuery(2); }),
              QStringLiteral(";PWD=entered;"));
    // The field starts empty here because an accepted query clears it. An empty accepted entry
    // returns an empty string, not ";PWD=;".
    EXPECT_EQ(answer([&] { QTest::mouseClick(dlg.cmdQuery[0], Qt::LeftButton); }, [&] { return dlg.PasswordQuery(1); }),
              QString());  // empty entry: no password fragment
    EXPECT_EQ(answer([&] {
                  QTest::keyClicks(dlg.txtQuery, QStringLiteral("x"));
                  // `cmdQuery[1]` is Cancel: the typed "x" is discarded, and `DialogAborted`
                  // reports the cancel afterwards.
                  QTest::mouseClick(dlg.cmdQuery[1], Qt::LeftButton);
              },
                     [&] { return dlg.PasswordQuery(1); }),
              QString());
    EXPECT_TRUE(dlg.DialogAborted());
    // Closed through the window manager: the same as Cancel.
    EXPECT_EQ(answer([&] {
                  QTest::keyClicks(dlg.txtQuery, QStringLiteral("x"));
                  dlg.close();
              },
                     [&] { return dlg.PasswordQuery(1); }),
              QString());
    EXPECT_TRUE(dlg.DialogAborted());
}

TEST_F(CmnDlg, SearchQueryFillsInItsCaptionAndPrompt)
{
    QString text, caption, information;
    // Starts as true so that the test can see the dialog clearing it on acceptance.
    bool cancel = true;
    answer(
        [&] {
            EXPECT_EQ(dlg.txtQuery->echoMode(), QLineEdit::Normal);
            QTest::keyClicks(dlg.txtQuery, QStringLiteral("milk"));
            // `Key_Enter`, the keypad key, is accepted as well as `Key_Return`.
            QTest::keyClick(dlg.txtQuery, Qt::Key_Enter);
        },
        [&] {
            // `text` is both input and output. For `SearchQuery`, the dialog also writes its own
            // caption and prompt back into `caption` and `information`.
            dlg.QueryDialog(text, frmCmnDlg::SearchQuery, caption, information, cancel);
            return 0;
        });
    EXPECT_FALSE(cancel);
    EXPECT_EQ(text, QStringLiteral("milk"));
    EXPECT_EQ(caption, QStringLiteral("Search"));
    EXPECT_EQ(information, QStringLiteral("Please enter the search text:"));
    EXPECT_EQ(dlg.txtQuery->text(), QString());  // an accepted query empties the field

    // The window takes the panel's size and sits in the middle of the screen.
    QString preset = QStringLiteral("preset");
    // For `PlainQuery`, the caller's caption and prompt are shown as given and come back
    // unchanged.
    caption = QStringLiteral("Title");
    information = QStringLiteral("Prompt");
    answer(
        [&] {
            // The query panel is shown and the symbol panel hidden, and the window takes the
            // panel's size.
            EXPECT_EQ(dlg.size(), dlg.picQuery->size());
            EXPECT_TRUE(dlg.picQuery->isVisible());
            EXPECT_FALSE(dlg.picSymbols->isVisible());
            const QPoint offset = dlg.frameGeometry().center() - dlg.screen()->geometry().center();
            // A Manhattan distance of up to 4 pixels between the two centres is tolerated for
            // rounding in the frame.
            EXPECT_LE(offset.manhattanLength(), 4);
            EXPECT_EQ(dlg.txtQuery->text(), QStringLiteral("preset"));
            QTest::mouseClick(dlg.cmdQuery[1], Qt::LeftButton);
        },
        [&] {
            // `preset` fills the field beforehand. Cancel must leave it untouched, and `cancel`
            // becomes true.
            dlg.QueryDialog(preset, frmCmnDlg::PlainQuery, caption, information, cancel);
            return 0;
        });
    EXPECT_TRUE(cancel);
    EXPECT_EQ(preset, QStringLiteral("preset"));
    EXPECT_EQ(caption, QStringLiteral("Title"));
}

TEST_F(CmnDlg, SymbolListOffersCodes162To253)
{
    // Codes 162 to 253 inclusive give 253 - 162 + 1 = 92 entries. Each entry's text is two blanks,
    // the character, three blanks, a label and the code, and its data is the code.
    ASSERT_EQ(dlg.cmbSymbols->count(), 92);
    EXPECT_EQ(dlg.cmbSymbols->itemText(0), QString::fromUtf8("  ¢   Character No. 162"));
    EXPECT_EQ(dlg.cmbSymbols->itemData(91).toInt(), 253);
    bool cancel = true;
    const QString symbol = answer(
        [&] {
            EXPECT_EQ(dlg.cmbSymbols->currentIndex(), 0);
            QTest::keyClick(dlg.cmbSymbols, Qt::Key_X);  // typing is ignored
            EXPECT_EQ(dlg.cmbSymbols->currentIndex(), 0);
            // Down moves from index 0 (code 162) to index 1 (code 163), so the answer is "£" and
            // `SelectedListItem` is 163.
            QTest::keyClick(dlg.cmbSymbols, Qt::Key_Down);
            QTest::keyClick(dlg.cmbSymbols, Qt::Key_Return);
        },
        [&] { return dlg.SelectSymbol(cancel); });
    EXPECT_FALSE(cancel);
    EXPECT_EQ(symbol, QString::fromUtf8("£"));
    EXPECT_EQ(dlg.SelectedListItem(), 163);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Symbols"));

    // Escape cancels the picker, and `SelectedListItem` falls back to -1.
    answer([&] { QTest::keyClick(dlg.cmbSymbols, Qt::Key_Escape); }, [&] { return dlg.SelectSymbol(cancel); });
    EXPECT_TRUE(cancel);
    EXPECT_EQ(dlg.SelectedListItem(), -1);
}

TEST_F(CmnDlg, SelectionListAnswersWithItemDataOrTheShownText)
{
    // `Qt::UserRole` holds each item's data. A non-zero value becomes the answer, while 0 makes
    // the shown text the answer.
    for (const auto &[text, data] : {std::pair{"Groceries", 0}, std::pair{"Books", 7}}) {
        auto *item = new QListWidgetItem(QString::fromLatin1(text), dlg.lstSelectionList);
        item->setData(Qt::UserRole, data);
    }
    bool cancel = true;
    const QString chosen = answer(
        [&] {
            // Label 0 mirrors the current item's text and label 1 shows the prompt passed to
            // `ShowSelectionList`.
            EXPECT_EQ(dlg.lblSelectionList[0]->text(), QStringLiteral("Groceries"));
            EXPECT_EQ(dlg.lblSelectionList[1]->text(), QStringLiteral("Pick one"));
            QListWidget *list = dlg.lstSelectionList;
            const QRect second = list->visualItemRect(list->item(1));
            // A single click only moves the current row, which updates label 0. The double-click
            // then accepts.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
            EXPECT_EQ(dlg.lblSelectionList[0]->text(), QStringLiteral("Books"));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        },
        [&] { return dlg.ShowSelectionList(QStringLiteral("Lists"), QStringLiteral("Pick one"), cancel); });
    EXPECT_FALSE(cancel);
    // Data 7 comes back as text with a leading blank, while `SelectedListItem` gives the plain
    // number.
    EXPECT_EQ(chosen, QStringLiteral(" 7"));
    EXPECT_EQ(dlg.SelectedListItem(), 7);

    // Data 0: the shown text is the answer.
    dlg.lstSelectionList->setCurrentRow(0);
    // In this panel `cmdSelectionList[1]` accepts the current row, which was set to 0 just before.
    // An empty prompt is allowed.
    const QString shown = answer([&] { QTest::mouseClick(dlg.cmdSelectionList[1], Qt::LeftButton); },
                                 [&] { return dlg.ShowSelectionList(QStringLiteral("Lists"), QString(), cancel); });
    EXPECT_EQ(shown, QStringLiteral("Groceries"));
    EXPECT_EQ(dlg.SelectedListItem(), 0);
}

TEST_F(CmnDlg, TextsComeFromTheCatalogue)
{
    QTemporaryDir dir;
    QByteArray file = "[Languages]\nID1=1031\n[Language_1031]\n";
    // Resources 1 to 12 only fill the gap so that Resource13, the label used in symbol entries, is
    // reached and loaded.
    for (int n = 1; n <= 12; ++n)  // resources load up to the first gap
        file += "Resource" + QByteArray::number(n) + "=r\n";
    // The `frmCmnDlg|cmdQuery|1` key overrides the Cancel caption. The OK caption has no entry and
    // keeps its default.
    file += "Resource13=Zeichen Nr.\nfrmCmnDlg|cmdQuery|1=&Abbrechen\n";
    const QString ini = TestEnvironment::writeFile(dir.filePath(QStringLiteral("q.INI")), file);
    clsInternational catalogue(ini);
    // A separate dialog, so the fixture's uncatalogued one stays as it was.
    frmCmnDlg german;
    german.Form_Load(&catalogue);
    EXPECT_EQ(german.cmdQuery[1]->text(), QStringLiteral("&Abbrechen"));
    EXPECT_EQ(german.cmdQuery[0]->text(), QStringLiteral("&OK"));
    // The catalogue's Resource13 replaces "Character No." in each symbol entry, while the layout
    // and code stay.
    EXPECT_EQ(german.cmbSymbols->itemText(0), QString::fromUtf8("  ¢   Zeichen Nr. 162"));
}

TEST_F(CmnDlg, HelpersUseTheSharedDialog)
{
    // Routes the free helper functions to the fixture's dialog.
    frmCmnDlg::SetShared(&dlg);
    bool cancel = false;
    QString text, caption, information;
    answer([&] { QTest::mouseClick(dlg.cmdQuery[1], Qt::LeftButton); },
           [&] {
               QueryText(text, frmCmnDlg::SearchQuery, caption, information, cancel);
               return 0;
           });
    EXPECT_TRUE(cancel);
    // The helper follows the same round-0 rule and never shows the dialog.
    EXPECT_EQ(QueryPassword(0), QStringLiteral(";PWD=xoblliuq;"));
    // Unregisters the dialog before the fixture destroys it, so no later caller finds a pointer to
    // a freed dialog.
    frmCmnDlg::SetShared(nullptr);
}

}
