#pragma once

#include "app/Backups.h"
#include "app/FindBar.h"
#include "app/FolderWall.h"
#include "app/MainWindow.h"
#include "app/NoteSession.h"
#include "controls/DrawnPanel.h"
#include "engine/Engine.h"
#include "notesdb/NotesIdentity.h"
#include "notewindow/NoteWindow.h"
#include "tests/support/TestEnvironment.h"
#include "util/Clock.h"
#include "util/WindowHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// A main window of a program in a temporary folder, started by the test on the notes it names.
class WallWindow : public ::testing::Test
{
protected:
    Engine m_engine;
    QTemporaryDir m_programDir;
    QString m_program = m_programDir.filePath(QStringLiteral("quillbox"));
    QString m_user = loginName();  // this program's user, as every write and mark names them
    std::unique_ptr<MainWindow> m_window;
    QStringList m_messages;  // every message and question shown
    int m_choice = 0;        // the answer to a question with buttons of its own
    Messages::Responder m_responder = [this](const QString &text, int style) {  // where the windows made here send them
        m_messages << text;
        return style == 32 ? m_choice : 6;
    };

    // Starts the window as the command line would, with the server connections the program's start
    // began when given; false when start-up gave up.
    [[nodiscard]] bool start(const QString &commandLine, NotesServerConnecting *connecting = nullptr)
    {
        StartupEnvironment environment{m_program, commandLine, m_responder, m_user};
        environment.serverConnecting = connecting;
        m_window = std::make_unique<MainWindow>(m_engine, std::move(environment));
        if (!m_window->start())
            return false;
        m_window->show();
        // Start-up puts the window back where it was placed once it is mapped; let that happen first.
        QApplication::processEvents();
        return true;
    }
    void TearDown() override
    {
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    // Sets the wall's visible width and lays the folders out.
    void wallWidth(int pixels)
    {
        m_window->resize(pixels, m_window->height());
        QApplication::processEvents();
        ASSERT_EQ(m_window->wall()->viewport()->width(), pixels);
        m_window->wall()->layoutFolders();
    }
    QPoint at(int index) const { return m_window->folder(index)->pos(); }
    NoteWindow &note() const { return *m_window->noteWindow(); }
    // The note as it stands in the notes file, read behind the window's back.
    Note stored(int number) const { return m_window->notes().readNote(number).note; }
    // Backs the notes file up as made at that time of a fixed day; the backup's path.
    QString backUp(QTime at)
    {
        m_window->services().clock().fix(QDateTime(QDate(2027, 3, 4), at));
        QString made;
        EXPECT_TRUE(m_window->noteBackups().backUpNow({}, nullptr, &made));
        m_window->services().clock().fix(QDateTime());
        return made;
    }
    // Waits, with events running, until done() holds; false when the deadline passed first.
    static bool waitFor(const std::function<bool()> &done, int deadlineMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > deadlineMs)
                return false;
            QTest::qWait(20);
        }
        return true;
    }
};

// A main window started on a fresh notes file of its own.
class Wall : public WallWindow
{
protected:
    QString m_database = m_programDir.filePath(QStringLiteral("notes.MDB"));

    void SetUp() override
    {
        // Created first, then named on the command line.
        {
            MainWindow first(m_engine, StartupEnvironment{m_program, QString(), m_responder});
            first.notes().createDatabase(m_database);
        }
        ASSERT_TRUE(start(m_database));
    }
};
