#pragma once

#include "DBEngine.h"
#include "ModQUILLBOX.h"
#include "Panel.h"
#include "TestEnvironment.h"
#include "frmMain.h"
#include "modWindowFunctions.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A main window started on a fresh notes file of its own.
class Wall : public ::testing::Test
{
protected:
    DBEngine engine;
    QTemporaryDir programDir;
    QString program = programDir.filePath(QStringLiteral("quillbox"));
    QString database = programDir.filePath(QStringLiteral("notes.MDB"));
    std::unique_ptr<frmMain> window;
    QStringList messages;  // every message and question shown
    int choice = 0;        // the answer to a question with buttons of its own

    void SetUp() override
    {
        SetMessageHook([this](const QString &text, int style) {
            messages << text;
            return style == 32 ? choice : 6;
        });
        // Created first, then named on the command line.
        {
            frmMain first(engine, StartupEnvironment{program, QString()});
            first.Notes().CreateDatabase(database);
        }
        window = std::make_unique<frmMain>(engine, StartupEnvironment{program, database});
        ASSERT_TRUE(window->Form_Load());
        window->show();
        // Start-up puts the window back where it was placed once it is mapped; let that happen first.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        SetMessageHook({});
    }

    // Sets the wall's visible width and lays the folders out.
    void wallWidth(int pixels)
    {
        window->resize(pixels, window->height());
        QApplication::processEvents();
        ASSERT_EQ(window->Wall()->viewport()->width(), pixels);
        window->LayoutFolders();
    }
    QPoint at(int index) const { return window->Folder_(index)->pos(); }
    frmFileInfo &note() const { return *window->FileInfoWindow(); }
    // The note as it stands in the notes file, read behind the window's back.
    Note stored(int number) const { return window->Notes().ReadNote(number).note; }
};
