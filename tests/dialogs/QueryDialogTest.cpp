/*
 * Tests QueryDialog's modal prompts: password rounds, plain and search queries, the symbol list
 * and the selection list, plus loading button and list texts from a language catalogue. The
 * fixture gives the dialog a fixed password source and no catalogue, so the prompts use their
 * built-in English texts. The `answer` helper registers the user's actions through `whenModal`
 * before calling the blocking question. It then checks that the dialog was the modal window while
 * the actions ran and is hidden once the question returns. This order is required because the
 * question does not return until the dialog is closed.
 */
#include "dialogs/QueryDialog.h"
#include "i18n/LanguageCatalogue.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenModal.h"

#include <gtest/gtest.h>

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

#include <functional>

namespace {

class CmnDlg : public ::testing::Test
{
protected:
    QueryDialog m_dlg;
    void SetUp() override
    {
        // Round 0 answers from this source without opening the dialog, as the first test shows.
        m_dlg.setPasswordSource([] { return QStringLiteral("xoblliuq"); });
        m_dlg.prepare(nullptr);
    }

    // Runs the user's part once the dialog is up, then the question itself.
    template <class Question>
    auto answer(std::function<void()> user, Question question)
    {
        bool shown = false;
        // The ModalAnswer is held in a local until the question has returned, so the callback
        // stays registered for the whole modal run.
        const ModalAnswer reply = whenModal([&](QWidget *modal) {
            // Records whether the modal widget was this dialog and whether it was showing at that
            // moment.
            shown = modal == &m_dlg && m_dlg.isVisible();
            user();
        });
        // Blocks until the user's actions close the dialog, then yields the question's return
        // value.
        auto result = question();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(m_dlg.isVisible());
        return result;
    }
};

TEST_F(CmnDlg, FirstPasswordRoundAsksNobody)
{
    // The source's text is wrapped as ";PWD=…;".
    EXPECT_EQ(m_dlg.passwordQuery(0), QStringLiteral(";PWD=xoblliuq;"));
    EXPECT_FALSE(m_dlg.isVisible());
}

// Round 1 and later open the dialog: OK or Return give ";PWD=<typed>;", while an empty entry,
// Cancel or a window-manager close give an empty string.
TEST_F(CmnDlg, PasswordIsTypedMaskedAndAnsweredByOkEnterOrCancel)
{
    QString masked;
    const QString typed = answer(
        [&] {
            QTest::keyClicks(m_dlg.queryEdit, QStringLiteral("s3cret"));
            masked = m_dlg.queryEdit->displayText();
            EXPECT_EQ(m_dlg.queryEdit->echoMode(), QLineEdit::Password);
            EXPECT_EQ(m_dlg.windowTitle(), QStringLiteral("Password"));
            EXPECT_EQ(m_dlg.queryLabel->text(), QStringLiteral("Please enter the password:"));
            QTest::mouseClick(m_dlg.queryButtons[0], Qt::LeftButton);
        },
        [&] { return m_dlg.passwordQuery(1); });
    EXPECT_EQ(typed, QStringLiteral(";PWD=s3cret;"));
    // The displayed text has the same six characters as the typed one but none of them shown.
    EXPECT_NE(masked, QStringLiteral("s3cret"));
    EXPECT_EQ(masked.size(), 6);

    EXPECT_EQ(answer([&] {
                  QTest::keyClicks(m_dlg.queryEdit, QStringLiteral("entered"));
                  QTest::keyClick(m_dlg.queryEdit, Qt::Key_Return);
              },
                     [&] { return m_dlg.passwordQuery(2); }),
              QStringLiteral(";PWD=entered;"));
    EXPECT_EQ(answer([&] { QTest::mouseClick(m_dlg.queryButtons[0], Qt::LeftButton); }, [&] { return m_dlg.passwordQuery(1); }),
              QString());  // empty entry: no password fragment
    EXPECT_EQ(answer([&] {
                  QTest::keyClicks(m_dlg.queryEdit, QStringLiteral("x"));
                  QTest::mouseClick(m_dlg.queryButtons[1], Qt::LeftButton);
              },
                     [&] { return m_dlg.passwordQuery(1); }),
              QString());
    // Cancel marks the dialog as aborted, not just empty.
    EXPECT_TRUE(m_dlg.dialogAborted());
    // Closed through the window manager: the same as Cancel.
    EXPECT_EQ(answer([&] {
                  QTest::keyClicks(m_dlg.queryEdit, QStringLiteral("x"));
                  m_dlg.close();
              },
                     [&] { return m_dlg.passwordQuery(1); }),
              QString());
    EXPECT_TRUE(m_dlg.dialogAborted());
}

// The search query fills the caller's caption and prompt with its own texts and returns the typed
// text; a cancelled plain query leaves the preset, caption and prompt as they were.
TEST_F(CmnDlg, SearchQueryFillsInItsCaptionAndPrompt)
{
    QString text, caption, information;
    bool cancel = true;
    answer(
        [&] {
            EXPECT_EQ(m_dlg.queryEdit->echoMode(), QLineEdit::Normal);
            QTest::keyClicks(m_dlg.queryEdit, QStringLiteral("milk"));
            QTest::keyClick(m_dlg.queryEdit, Qt::Key_Enter);
        },
        [&] {
            m_dlg.queryDialog(text, QueryDialog::SearchQuery, caption, information, cancel);
            return 0;
        });
    EXPECT_FALSE(cancel);
    EXPECT_EQ(text, QStringLiteral("milk"));
    EXPECT_EQ(caption, QStringLiteral("Search"));
    EXPECT_EQ(information, QStringLiteral("Please enter the search text:"));
    // The accepted query clears the edit, so the next query starts empty.
    EXPECT_EQ(m_dlg.queryEdit->text(), QString());  // an accepted query empties the field

    // The window takes the panel's size and sits in the middle of the screen.
    QString preset = QStringLiteral("preset");
    caption = QStringLiteral("Title");
    information = QStringLiteral("Prompt");
    answer(
        [&] {
            EXPECT_EQ(m_dlg.size(), m_dlg.queryPage->size());
            EXPECT_TRUE(m_dlg.queryPage->isVisible());
            EXPECT_FALSE(m_dlg.symbolPage->isVisible());
            // Up to 4 pixels in Manhattan distance are allowed for rounding between frame and
            // screen geometry.
            const QPoint offset = m_dlg.frameGeometry().center() - m_dlg.screen()->geometry().center();
            EXPECT_LE(offset.manhattanLength(), 4);
            EXPECT_EQ(m_dlg.queryEdit->text(), QStringLiteral("preset"));
            QTest::mouseClick(m_dlg.queryButtons[1], Qt::LeftButton);
        },
        [&] {
            m_dlg.queryDialog(preset, QueryDialog::PlainQuery, caption, information, cancel);
            return 0;
        });
    EXPECT_TRUE(cancel);
    EXPECT_EQ(preset, QStringLiteral("preset"));
    EXPECT_EQ(caption, QStringLiteral("Title"));
}

// Codes 162 to 253 inclusive make 253 − 162 + 1 = 92 items; each item's data holds its code, and
// its text holds the character, a label and the number.
TEST_F(CmnDlg, SymbolListOffersCodes162To253)
{
    ASSERT_EQ(m_dlg.symbolBox->count(), 92);
    EXPECT_EQ(m_dlg.symbolBox->itemText(0), QString::fromUtf8("  ¢   Character No. 162"));
    EXPECT_EQ(m_dlg.symbolBox->itemData(91).toInt(), 253);
    bool cancel = true;
    const QString symbol = answer(
        [&] {
            EXPECT_EQ(m_dlg.symbolBox->currentIndex(), 0);
            // Letter keys do not move the selection; only navigation keys do.
            QTest::keyClick(m_dlg.symbolBox, Qt::Key_X);  // typing is ignored
            EXPECT_EQ(m_dlg.symbolBox->currentIndex(), 0);
            // Down moves from code 162 to 163, and Return accepts it.
            QTest::keyClick(m_dlg.symbolBox, Qt::Key_Down);
            QTest::keyClick(m_dlg.symbolBox, Qt::Key_Return);
        },
        [&] { return m_dlg.selectSymbol(cancel); });
    EXPECT_FALSE(cancel);
    EXPECT_EQ(symbol, QString::fromUtf8("£"));
    EXPECT_EQ(m_dlg.selectedListItem(), 163);
    EXPECT_EQ(m_dlg.windowTitle(), QStringLiteral("Symbols"));

    // Escape cancels, and the selected item is reset to −1.
    answer([&] { QTest::keyClick(m_dlg.symbolBox, Qt::Key_Escape); }, [&] { return m_dlg.selectSymbol(cancel); });
    EXPECT_TRUE(cancel);
    EXPECT_EQ(m_dlg.selectedListItem(), -1);
}

// Items carry their number in Qt::UserRole: a nonzero number is returned with a leading space, and
// 0 returns the item's text instead.
TEST_F(CmnDlg, SelectionListAnswersWithItemDataOrTheShownText)
{
    for (const auto &[text, data] : {std::pair{"Groceries", 0}, std::pair{"Books", 7}}) {
        auto *item = new QListWidgetItem(QString::fromLatin1(text), m_dlg.selectionList);
        item->setData(Qt::UserRole, data);
    }
    bool cancel = true;
    const QString chosen = answer(
        [&] {
            // Label 0 follows the current item, and label 1 shows the prompt passed to
            // showSelectionList.
            EXPECT_EQ(m_dlg.listLabels[0]->text(), QStringLiteral("Groceries"));
            EXPECT_EQ(m_dlg.listLabels[1]->text(), QStringLiteral("Pick one"));
            QListWidget *list = m_dlg.selectionList;
            const QRect second = list->visualItemRect(list->item(1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
            EXPECT_EQ(m_dlg.listLabels[0]->text(), QStringLiteral("Books"));
            // A double-click on the item accepts it without a button.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        },
        [&] { return m_dlg.showSelectionList(QStringLiteral("Lists"), QStringLiteral("Pick one"), cancel); });
    EXPECT_FALSE(cancel);
    EXPECT_EQ(chosen, QStringLiteral(" 7"));
    EXPECT_EQ(m_dlg.selectedListItem(), 7);

    // Data 0: the shown text is the answer.
    m_dlg.selectionList->setCurrentRow(0);
    const QString shown = answer([&] { QTest::mouseClick(m_dlg.listButtons[1], Qt::LeftButton); },
                                 [&] { return m_dlg.showSelectionList(QStringLiteral("Lists"), QString(), cancel); });
    EXPECT_EQ(shown, QStringLiteral("Groceries"));
    EXPECT_EQ(m_dlg.selectedListItem(), 0);
}

// Builds a small catalogue in a temporary INI file and checks that a dialog prepared with it takes
// its texts from it where they are present.
TEST_F(CmnDlg, TextsComeFromTheCatalogue)
{
    QTemporaryDir dir;
    QByteArray file = "[Languages]\nID1=1031\n[Language_1031]\n";
    for (int n = 1; n <= 12; ++n)  // resources load up to the first gap
        file += "Resource" + QByteArray::number(n) + "=r\n";
    // Resource13 replaces the label in the symbol items, and the frmCmnDlg|cmdQuery|1 key sets the
    // second query button; the first button, having no entry, keeps "&OK".
    file += "Resource13=Zeichen Nr.\nfrmCmnDlg|cmdQuery|1=&Abbrechen\n";
    const QString ini = TestEnvironment::writeFile(dir.filePath(QStringLiteral("q.INI")), file);
    LanguageCatalogue catalogue(ini);
    QueryDialog german;
    german.prepare(&catalogue);
    EXPECT_EQ(german.queryButtons[1]->text(), QStringLiteral("&Abbrechen"));
    EXPECT_EQ(german.queryButtons[0]->text(), QStringLiteral("&OK"));
    EXPECT_EQ(german.symbolBox->itemText(0), QString::fromUtf8("  ¢   Zeichen Nr. 162"));
}

}
