/*
 * Shared fixture for note window tests. It builds one NoteWindow showing note 7, routes its
 * messages into a list, gives it a Help and watches its close events. SetUp must run before a test
 * touches the window, since the field pointers are taken only after the window is shown and
 * active. The members are declared in dependency order, so the window is destroyed before the
 * messages and help it was given.
 */
#pragma once

#include "controls/DrawnButton.h"
#include "controls/NoteTextEdit.h"
#include "notewindow/NoteSpelling.h"
#include "notewindow/NoteWindow.h"
#include "platform/core/Speller.h"
#include "platform/gui/Printer.h"
#include "tests/support/FixedPalette.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenModal.h"
#include "util/Help.h"
#include "util/HelpViewer.h"
#include "util/Messages.h"
#include "util/WindowHelpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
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

// Watches the window's close as the note's keeper does: counts it and refuses it when told.
class CloseWatcher : public QObject
{
public:
    // closes counts every close event seen; mayClose decides whether that close goes ahead.
    int closes = 0;
    bool mayClose = true;

protected:
    // Returning false lets an allowed close reach the window. A refused close is ignored and
    // consumed, so the window stays open.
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
    // Records each text instead of showing it; the int argument is not used.
    Messages m_recorded{[this](const QString &text, int) {
        m_messages << text;
        return 6;
    }};
    Help m_help;
    // Declared after m_recorded and m_help, so it is destroyed first, while the objects it points
    // to still exist.
    NoteWindow m_window;
    NoteTextEdit *m_shortText = nullptr;
    NoteTextEdit *m_body = nullptr;

    void SetUp() override
    {
        m_window.setMessages(&m_recorded);
        m_window.setHelp(&m_help);
        m_window.installEventFilter(&m_watcher);
        Note seven;
        seven.number = 7;
        seven.title = QStringLiteral("No. 7");
        m_window.setNote(seven);
        m_window.show();
        m_window.activateWindow();
        // Tests that send keys need the window active, so SetUp stops here if it never becomes
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        // Field 0 is the one-line short text and field 1 the body.
        m_shortText = m_window.fieldEdit(0);
        m_body = m_window.fieldEdit(1);
    }

    // Answers the title box that changeTitle opens: it checks the box's label, sets answer, then
    // accepts or rejects.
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
