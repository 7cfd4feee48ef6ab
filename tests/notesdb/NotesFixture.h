#pragma once

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesIdentity.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "tests/notesdb/TestNotesHost.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TestEnvironment.h"
#include "util/Clock.h"
#include "util/Settings.h"
#include "util/SystemText.h"
#include "util/WindowHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A notes file of its own in a temporary folder, with the messages it showed.
class Notes : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(QStringLiteral("quillbox.MDB"));
    QList<Message> m_messages;
    TestNotesHost m_host{&m_messages};
    Engine m_engine;
    Clock m_clock;  // the notes file's clock, fixed by the tests that step it
    NotesFileUsers m_marks;  // this program's marks, once a test starts them on the file
    NotesDatabase m_notes{m_host, m_engine, notesFor(QStringLiteral("alice"), &m_clock, &m_marks)};

    void SetUp() override
    {
        m_engine.setLockTimeout(500);
    }
    void TearDown() override
    {
    }

    std::unique_ptr<Database> openWithPassword(bool exclusive = false)
    {
        return m_engine.session().openDatabase(m_path, exclusive, !exclusive,
                                                  QStringLiteral(";PWD=") + builtInDatabasePassword() + QLatin1Char(';'));
    }

    // Runs SQL on the file behind the engine's back, as another program would.
    void rawSql(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    Note readNote(int number)
    {
        const NoteRead read = m_notes.readNote(number);
        EXPECT_TRUE(read.ok) << number;
        return read.note;
    }
};
