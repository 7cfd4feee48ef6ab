/*
 * Drives a real MainWindow on the Wall fixture, as user alice, through the note window's dealings
 * with the notes file: switching and closing while another process holds the file, conflicts with
 * another user's write, bodies and writer records left by other programs, notes marked in use
 * elsewhere, and termination during questions, dialogs or a blocked write. Other users' writes
 * come from a separate NOTES_WRITER process or from plant, which updates the Notes1 table through
 * sqlite3 directly, so none of them passes through Quillbox's own saving. Questions are answered
 * through m_choice or through a responder that a test installs and a Finally puts back, and their
 * texts are read from m_messages or a local list. Table-driven tests give each case its own note
 * number, so one case's writes do not meet the next.
 */
#include "app/NoteSession.h"
#include "controls/NoteTextEdit.h"
#include "engine/Database.h"
#include "engine/Session.h"
#include "notesdb/NotesFileUsers.h"
#include "notesdb/NotesHost.h"
#include "notesdb/RecoveryStore.h"
#include "platform/core/FileSystem.h"
#include "platform/core/TerminationSignals.h"
#include "tests/app/WallFixture.h"
#include "tests/support/Finally.h"
#include "tests/support/HeldLock.h"
#include "tests/support/WhenModal.h"
#include "util/Clock.h"

#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The wall of alice's Quillbox: the texts a conflict adds name her.
class NoteSessionFlow : public Wall
{
protected:
    // The KeepBoth cases look for this name as "Added by alice" in the merged body.
    NoteSessionFlow() { m_user = QStringLiteral("alice"); }
};

// Another user's edit, made by a second process.
QString editAs(const QString &path, int number, const char *user, const char *field, const QString &text)
{
    // The edit is made by a separate process, so it reaches the file the way another user's write
    // would.
    QProcess editor;
    editor.start(QStringLiteral(NOTES_WRITER), {path, QStringLiteral("edit"), QString::number(number),
                                                QString::fromLatin1(user), QString::fromLatin1(field), text});
    // Waits at most 30 s; a writer that hangs leaves only what it has printed so far, and the
    // callers' checks for "written" then fail.
    editor.waitForFinished(30000);
    return QString::fromLocal8Bit(editor.readAllStandardOutput()).trimmed();
}

TEST_F(NoteSessionFlow, ClickWhileTheFileCannotBeReadKeepsTheNoteShown)
{
    // Folder indexes count from 0 and note numbers from 1: folder 2 shows note 3 and folder 5
    // shows note 6, as the checks below confirm.
    m_window->folderClick(2);
    note().fieldEdit(1)->setText(QStringLiteral("typed into three"));
    // With the engine's lock wait cut to 100 ms, the lock held through the click makes the read of
    // note 6 fail after that short wait.
    m_engine.setLockTimeout(100);
    {
        // Another user writes for longer than a read waits.
        HeldLock writer(m_database, true);
        ASSERT_TRUE(writer.isLocked());
        m_messages.clear();
        // A failed switch writes nothing: stored(3) stays empty below, although note 3 carries an
        // edit.
        m_window->folderClick(5);
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("The note could not be opened")));
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("in use by another user")));
    }
    // The window stays on note 3 with its edit, which was not written anywhere.
    EXPECT_EQ(note().noteNumber(), 3);
    EXPECT_EQ(m_window->activeFolder(), 2);
    // The edit stays pending, ready for the next attempt.
    EXPECT_TRUE(note().dataHasChanged());
    EXPECT_EQ(note().currentNote().body, QStringLiteral("typed into three"));
    EXPECT_EQ(stored(3).body, QString());
    EXPECT_EQ(stored(6).body, QString());
    // Once the file is free again, the click goes through and writes note 3 first.
    m_window->folderClick(5);
    EXPECT_EQ(note().noteNumber(), 6);
    EXPECT_EQ(stored(3).body, QStringLiteral("typed into three"));
}

TEST_F(NoteSessionFlow, SwitchingShowsTheDefaultsAndWritesNoUneditedNote)
{
    m_window->folderClick(2);
    // Style toggles count as an edit of note 3, so the switch below stores them, as stored(3)
    // confirms.
    note().toggleBold();
    note().toggleItalic();
    // The window shows a fresh Note's defaults for note 4 instead of carrying note 3's bold and
    // italic over.
    m_window->folderClick(3);  // note 4 has no stored style
    EXPECT_FALSE(note().dataHasChanged());
    const Note four = note().currentNote();
    EXPECT_FALSE(four.bold || four.italic);
    EXPECT_EQ(four.fontName, Note().fontName);
    EXPECT_TRUE(stored(3).bold && stored(3).italic);
    // Neither the switch away from an unedited note nor its closing writes it.
    m_window->folderClick(4);
    note().close();
    // A lastModified of 0 means the row was never written: note 4 was left unedited by the switch,
    // and note 5 was closed unedited.
    EXPECT_EQ(stored(4).lastModified, 0);
    EXPECT_EQ(stored(5).lastModified, 0);
}

TEST_F(NoteSessionFlow, AnotherUsersChangeIsNeverOverwrittenSilently)
{
    const struct
    {
        const char *name;
        int choice;
        bool closes;
        QStringList bodyHas;
        QStringList bodyLacks;
    } cases[] = {
        {"keep both (the default)", NoteSession::KeepBoth, true,
         {QStringLiteral("bob's words"), QStringLiteral("alice's words"), QStringLiteral("Added by alice")}, {}},
        {"use mine", NoteSession::UseMine, true, {QStringLiteral("alice's words")}, {QStringLiteral("bob's words")}},
        {"back to the note", NoteSession::BackToNote, false, {QStringLiteral("bob's words")},
         {QStringLiteral("alice's words")}},
    };
    // The cases use notes 21 to 23, one per case, opened through folders 20 to 22.
    int number = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        m_window->folderClick(number - 1);
        note().fieldEdit(1)->setText(QStringLiteral("alice's words"));
        // Bob writes between alice opening the note and closing it, so her close finds the stored
        // body changed under her edit.
        ASSERT_EQ(editAs(m_database, number, "bob", "body", QStringLiteral("bob's words")), QStringLiteral("written"));
        // This sets the answer the fixture gives to the conflict question; the question's text is
        // then found in m_messages.
        m_choice = c.choice;
        m_messages.clear();
        note().close();
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("bob changed this note")));
        // Only BackToNote leaves the window open; the other two answers store the note and close
        // the window.
        EXPECT_EQ(note().isVisible(), !c.closes);
        const QString body = stored(number).body;
        for (const QString &part : c.bodyHas)
            EXPECT_TRUE(body.contains(part)) << body.toStdString();
        for (const QString &part : c.bodyLacks)
            EXPECT_FALSE(body.contains(part)) << body.toStdString();
        // BackToNote leaves alice's edit pending, so the window is closed again with UseMine
        // before the next case's click can meet that edit.
        if (!c.closes) {
            EXPECT_TRUE(note().dataHasChanged());
            m_choice = NoteSession::UseMine;
            note().close();
        }
    }
}

// Another user's edit of several fields at once.
QString editAs(const QString &path, int number, const char *user, const QList<QPair<QString, QString>> &fields)
{
    // Each pair becomes two arguments after the user, the field and then its text: {body, "bob
    // body"}, {short, "bob tip"} adds body, bob body, short, bob tip.
    QStringList args{path, QStringLiteral("edit"), QString::number(number), QString::fromLatin1(user)};
    for (const auto &f : fields)
        args << f.first << f.second;
    QProcess editor;
    editor.start(QStringLiteral(NOTES_WRITER), args);
    editor.waitForFinished(30000);
    return QString::fromLocal8Bit(editor.readAllStandardOutput()).trimmed();
}

// Change Title, answered as a user would; fails when the box never comes.
void retitle(NoteWindow &window, const QString &title)
{
    QTimer answer;
    QElapsedTimer waited;
    waited.start();
    bool answered = false;
    // changeTitle blocks in its modal box, so this 10 ms timer is what fills in and accepts the
    // box from inside that box's loop.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            box->setTextValue(title);
            box->accept();
            answered = true;
        } else if (waited.elapsed() > 10000) {
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
        }
    });
    answer.start(10);
    window.changeTitle();
    answer.stop();
    EXPECT_TRUE(answered) << "the title box never came";
}

TEST_F(NoteSessionFlow, UseMineAndKeepBothKeepEveryFieldOnlyOneSideChanged)
{
    // For alice, "title" goes through retitle, "short" into field 0, and any other name (here
    // "body") into field 1; bob's list is passed to the writer as it stands.
    const QString title = QStringLiteral("title"), shortText = QStringLiteral("short"), body = QStringLiteral("body");
    const struct
    {
        const char *name;
        int choice;
        QList<QPair<QString, QString>> alice;  // typed into the window
        QList<QPair<QString, QString>> bob;    // written meanwhile by the other user
        QString title, shortText;              // stored afterwards
        QStringList bodyHas, bodyLacks;
        // Text for a body clash and Title for a title clash, as it follows "You both changed: ".
        QString bothChanged;                   // named by the question
    } cases[] = {
        {"use mine: bob's short text stays", NoteSession::UseMine, {{body, "alice body"}},
         {{body, "bob body"}, {shortText, "bob tip"}}, "", "bob tip", {"alice body"}, {"bob body"}, "Text"},
        {"use mine: bob's title stays", NoteSession::UseMine, {{body, "alice body"}},
         {{body, "bob body"}, {title, "Bob's title"}}, "Bob's title", "", {"alice body"}, {"bob body"}, "Text"},
        {"use mine: both titles, mine wins", NoteSession::UseMine, {{title, "Alice's title"}},
         {{title, "Bob's title"}, {body, "bob body"}}, "Alice's title", "", {"bob body"}, {}, "Title"},
        {"keep both: my short text in its field", NoteSession::KeepBoth, {{body, "alice body"}, {shortText, "alice tip"}},
         {{body, "bob body"}}, "", "alice tip", {"bob body", "alice body", "Added by alice"}, {"Short text:"}, "Text"},
        {"keep both: my title in its field", NoteSession::KeepBoth, {{body, "alice body"}, {title, "Alice's title"}},
         {{body, "bob body"}, {shortText, "bob tip"}}, "Alice's title", "bob tip", {"bob body", "alice body"},
         {"Title:", "Short text:"}, "Text"},
        {"keep both: both titles, mine below", NoteSession::KeepBoth, {{title, "Alice's title"}},
         {{title, "Bob's title"}}, "Bob's title", "", {"Title: Alice's title"}, {"Short text:"}, "Title"},
    };
    // The cases use notes 41 to 46, opened through folders 40 to 45.
    int number = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        m_window->folderClick(number - 1);
        for (const auto &[field, text] : c.alice) {
            if (field == QLatin1String("title"))
                retitle(note(), text);
            else
                note().fieldEdit(field == QLatin1String("short") ? 0 : 1)->setText(text);
        }
        ASSERT_EQ(editAs(m_database, number, "bob", c.bob), QStringLiteral("written"));
        m_choice = c.choice;
        m_messages.clear();
        note().close();
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("You both changed: ") + c.bothChanged))
            << m_messages[0].toStdString();
        // The moment of bob's write, not only its day.
        EXPECT_TRUE(m_messages[0].contains(m_window->locale().toString(QTime::currentTime(), QLocale::ShortFormat).left(3)))
            << m_messages[0].toStdString();
        const Note after = stored(number);
        // An empty expected title skips the check, whereas an empty expected short text asserts
        // that the field is stored empty.
        if (!c.title.isEmpty()) {
            EXPECT_EQ(after.title, c.title);
        }
        EXPECT_EQ(after.shortText, c.shortText);
        for (const QString &part : c.bodyHas)
            EXPECT_TRUE(after.body.contains(part)) << after.body.toStdString();
        for (const QString &part : c.bodyLacks)
            EXPECT_FALSE(after.body.contains(part)) << after.body.toStdString();
    }
}

// Sets a field of a note behind Quillbox's back, as another tool or an
// earlier version writes it: exactly as given, and without a writer's name
// or moment unless given too.
void plant(const QString &path, int number, const char *assignments, const QStringList &values)
{
    sqlite3 *db = nullptr;
    // The file is opened through a connection of its own that bypasses Quillbox, so LastModifiedBy
    // and LastModified change only when assignments set them.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // For example, number 51 with "Memo=?" gives "UPDATE Notes1 SET Memo=? WHERE Number=51"; each
    // ? takes the next entry of values.
    const QByteArray sql = QByteArray("UPDATE Notes1 SET ") + assignments + " WHERE Number=" + QByteArray::number(number);
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The UTF-8 copies stay alive in this list until the step, because SQLITE_STATIC tells SQLite
    // that the bound bytes remain valid without being copied.
    QList<QByteArray> utf8;
    for (const QString &v : values)
        utf8 << v.toUtf8();
    for (int i = 0; i < utf8.size(); ++i)
        sqlite3_bind_text(statement, i + 1, utf8[i].constData(), static_cast<int>(utf8[i].size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Types at the start of the body, through its editor.
void typeIntoBody(NoteWindow &window, const QString &typed)
{
    // The keys go to the active editor widget through its own key handling rather than setText;
    // the callers then find the typed text at the very start of the body.
    QWidget *body = window.fieldEdit(1)->activeEdit();
    body->setFocus();
    QTest::keyClicks(body, typed);
}

TEST_F(NoteSessionFlow, BodiesAnotherToolStoredAreWrittenAfterAnEditWithoutAQuestion)
{
    const struct
    {
        const char *name;
        QString body;
    } cases[] = {
        {"ends in a blank", QStringLiteral("first line\r\nlast line ")},
        {"ends in a tab", QStringLiteral("first line\r\nlast line\t")},
        {"ends in CR LF", QStringLiteral("first line\r\nlast line\r\n")},
        {"ends in a lone CR", QStringLiteral("first line\rlast line\r")},
    };
    // A question would be wrong: it is recorded and goes back to the note.
    QStringList asked;
    // Any question is recorded and answered BackToNote, which would also leave the window open and
    // fail the visibility check.
    m_window->services().messages().setResponder([&asked](const QString &text, int) {
        asked << text;
        return static_cast<int>(NoteSession::BackToNote);
    });
    // Puts the fixture's responder back when the test ends, however it ends.
    const Finally answerAsBefore([this] { m_window->services().messages().setResponder(m_responder); });
    int number = 50;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        // The body is written raw before the note opens, so Quillbox loads exactly what another
        // tool left, trailing character included.
        plant(m_database, number, "Memo=?", {c.body});
        m_window->folderClick(number - 1);
        typeIntoBody(note(), QStringLiteral("typed "));
        asked.clear();
        note().close();
        EXPECT_EQ(asked, QStringList());
        EXPECT_FALSE(m_window->noteWindow() && note().isVisible());
        const QString body = stored(number).body;
        // The typed text followed directly by the planted first line shows that the edit was
        // stored on top of the planted body, not beside it.
        EXPECT_TRUE(body.startsWith(QStringLiteral("typed first line"))) << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("last line"))) << body.toStdString();
    }
}

TEST_F(NoteSessionFlow, AChangeByAProgramThatRecordsNoWriterIsAskedOnceInTrueWords)
{
    const struct
    {
        const char *name;
        int answer;
        // A NULL name, a LastModified of 0, or both, written together with the second body, stand
        // for a program that records no writer.
        const char *assignments;  // what the other program wrote besides the body
        QString says;
    } cases[] = {
        {"keep both, neither who nor when", NoteSession::KeepBoth, "LastModifiedBy=NULL, LastModified=0, RenewedSubmission=0",
         QStringLiteral("records neither who wrote it nor when")},
        {"use mine, neither who nor when", NoteSession::UseMine, "LastModifiedBy=NULL, LastModified=0, RenewedSubmission=0",
         QStringLiteral("records neither who wrote it nor when")},
        {"keep both, the day but no name", NoteSession::KeepBoth,
         "LastModifiedBy=NULL, LastModified=20270304, RenewedSubmission=0", QStringLiteral("does not record who wrote it")},
        {"use mine, a name but no day", NoteSession::UseMine, "LastModifiedBy='bob', LastModified=0, RenewedSubmission=0",
         QStringLiteral("bob changed this note while you were editing it")},
    };
    int number = 60;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        // The first plant is the body alice opens; the second, made after her typing, is the
        // change her close must notice.
        plant(m_database, number, "Memo=?", {QStringLiteral("stored by another program ")});
        m_window->folderClick(number - 1);
        typeIntoBody(note(), QStringLiteral("alice "));
        plant(m_database, number, (QByteArray("Memo=?, ") + c.assignments).constData(),
              {QStringLiteral("rewritten by another program ")});
        // Answers as told, and goes back to the note should the question come again.
        QStringList asked;
        m_window->services().messages().setResponder([&](const QString &text, int) {
            asked << text;
            // Only the first question gets the case's answer; a second one would get BackToNote
            // and keep the window open, which the checks below catch.
            return asked.size() == 1 ? c.answer : static_cast<int>(NoteSession::BackToNote);
        });
        const Finally answerAsBefore([this] { m_window->services().messages().setResponder(m_responder); });
        note().close();
        ASSERT_EQ(asked.size(), 1) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(asked[0].contains(c.says)) << asked[0].toStdString();
        // No stand-in for a name or a moment the record does not hold.
        EXPECT_FALSE(asked[0].contains(QStringLiteral("? "))) << asked[0].toStdString();
        EXPECT_FALSE(m_window->noteWindow() && note().isVisible());
        const QString body = stored(number).body;
        // With either answer, alice's typing stays in front of the body she opened.
        EXPECT_TRUE(body.contains(QStringLiteral("alice stored by another program"))) << body.toStdString();
    }
}

// Waits for a line a second process prints; false at the deadline or its end.
bool waitForLine(QProcess &process, const QByteArray &wanted, int deadlineMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < deadlineMs) {
        // Only whole lines are compared, trimmed of their line end; lines other than wanted are
        // consumed and dropped.
        while (process.canReadLine())
            if (process.readLine().trimmed() == wanted)
                return true;
        // This check comes after the lines are drained, so a line printed just before the process
        // ended is still found.
        if (process.state() == QProcess::NotRunning)
            return false;
        // Waits only for what remains of the deadline, and at least 1 ms: with a 30000 ms deadline
        // and 29999 ms gone, it waits 1 ms, so the call never gets 0 or less.
        process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadlineMs - waited.elapsed())));
    }
    return false;
}

// Reads a body through a read-only connection of its own, for use once the fixture's window is
// gone; it returns an empty string when the file cannot be opened or the note has no row.
QString storedBody(const QString &path, int number)
{
    sqlite3 *db = nullptr;
    QString body;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = "SELECT Memo FROM Notes1 WHERE Number=" + QByteArray::number(number);
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            body = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return body;
}

TEST_F(NoteSessionFlow, TerminationWhileTheConflictQuestionIsOpenEndsWithTheTextSafe)
{
    const int number = 70;
    // The trailing blank makes this a body stored by another tool, as in the test of such bodies
    // above.
    plant(m_database, number, "Memo=?", {QStringLiteral("as another tool left it ")});
    // Taken before the reset, while m_window still exists to name its data folder.
    const QString recovery = m_window->dataFolder() + QStringLiteral("/recovery");
    // The Quillbox that types takes the single-instance place.
    m_window.reset();
    QProcess typer;
    // The lines awaited below, "copied" and then "asking" after "close" is written to its input,
    // set the pace of the steps with the typing Quillbox.
    typer.start(QStringLiteral(NOTE_TYPER), {m_program, m_database, QString::number(number), QStringLiteral("typed"),
                                             QStringLiteral("close")});
    // Kills a typer that is still running, on any way out of the test, including a failed
    // assertion.
    const Finally stop([&typer] {
        if (typer.state() != QProcess::NotRunning) {
            typer.kill();
            typer.waitForFinished(5000);
        }
    });
    ASSERT_TRUE(waitForLine(typer, "copied", 30000)) << "the typing Quillbox never made its copy";
    // Meanwhile another user rewrites the body, again with a trailing blank.
    plant(m_database, number, "Memo=?, LastModifiedBy='bob'", {QStringLiteral("bob's words ")});
    typer.write("close\n");
    ASSERT_TRUE(waitForLine(typer, "asking", 30000)) << "no question came";
    ::kill(static_cast<pid_t>(typer.processId()), SIGTERM);
    EXPECT_TRUE(typer.waitForFinished(5000)) << "still running 5 s after SIGTERM";
    // The typing is in the notes file, or in a recovery copy the next start offers.
    const QString body = storedBody(m_database, number);
    bool inACopy = false;
    // The copy may be in either folder, so both the recovery folder under the data folder and the
    // fallback folder are searched.
    for (const QString &folder : {recovery, RecoveryStore::fallbackFolder()})
        for (const QFileInfo &copy : QDir(folder).entryInfoList(QDir::Files))
            inACopy = inACopy || TestEnvironment::readFile(copy.filePath()).contains("typedas another tool");
    EXPECT_TRUE(body.contains(QStringLiteral("typedas another tool left it")) || inACopy) << body.toStdString();
    // Bob's body must survive in the file, whatever became of the typing.
    EXPECT_TRUE(body.contains(QStringLiteral("bob's words"))) << body.toStdString();
}

TEST_F(NoteSessionFlow, ClosingWhileAnotherProcessHoldsTheFileKeepsTheWindowOpenWithTheChanges)
{
    m_window->folderClick(11);
    note().fieldEdit(1)->setText(QStringLiteral("typed while the file is held"));
    // The short lock wait makes the held lock fail the write quickly.
    m_engine.setLockTimeout(100);
    {
        HeldLock other(m_database, false);
        ASSERT_TRUE(other.isLocked());
        m_messages.clear();
        // The write fails, so the close leaves the window open with the edit and reports the
        // failure once.
        note().close();
        ASSERT_NE(m_window->noteWindow(), nullptr);
        EXPECT_TRUE(note().isVisible());
        EXPECT_TRUE(note().dataHasChanged());
        EXPECT_EQ(note().currentNote().body, QStringLiteral("typed while the file is held"));
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("could not be saved"))) << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("in use by another user"))) << m_messages[0].toStdString();
    }
    // Once the other process lets go, closing writes it.
    note().close();
    EXPECT_FALSE(m_window->noteWindow() && note().isVisible());
    EXPECT_EQ(stored(12).body, QStringLiteral("typed while the file is held"));
}

TEST_F(NoteSessionFlow, OnlyTheShortTextChangedHereKeepsTheBodyRewrittenThere)
{
    m_window->folderClick(7);
    note().fieldEdit(0)->setText(QStringLiteral("alice's tip"));
    ASSERT_EQ(editAs(m_database, 8, "bob", "body", QStringLiteral("bob's new body")), QStringLiteral("written"));
    m_messages.clear();
    // Alice changed only the short text and bob only the body, and no field changed on both sides,
    // so the close merges them without asking.
    note().close();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(stored(8).body, QStringLiteral("bob's new body"));
    EXPECT_EQ(stored(8).shortText, QStringLiteral("alice's tip"));
    // The folder's tooltip shows the note's short text.
    EXPECT_EQ(m_window->folder(7)->toolTip(), QStringLiteral("alice's tip"));
}

TEST_F(NoteSessionFlow, NoteOpenElsewhereSaysWhoHasItWithoutAsking)
{
    // Bob's settings share this fixed clock below, so both sides read the same moment.
    m_window->services().clock().fix(QDateTime(QDate(2027, 5, 6), QTime(14, 30)));
    // A minimal host: English texts, no messages shown and no password.
    class Host : public NotesHost
    {
    public:
        QString getResourceString(MessageId id) const override { return englishText(id); }
        void showMessage(const QString &, bool, MessageId) override {}
        QString passwordQuery(int) override { return {}; }
    } host;
    NotesFileUsers bobsMarks;
    NotesSettings bobs;
    bobs.userName = QStringLiteral("bob");
    bobs.clock = &m_window->services().clock();
    bobs.users = &bobsMarks;
    // A second NotesDatabase on the same engine and opened file, with in-use marks of its own,
    // stands in for bob's Quillbox.
    NotesDatabase bob(host, m_engine, bobs);
    bob.useOpened(m_window->notes().opened());
    bobsMarks.start(m_window->notes().fileName(), bob.userName());
    // As used here, markInUse gives in .by the user who already has the note and is unset when
    // nobody does; note 5 is free, so bob takes it.
    EXPECT_FALSE(bob.markInUse(5, true).isSet());
    m_messages.clear();
    // Folder 4 is note 5, which bob now holds: the window opens it without a question and names
    // bob in its status bar.
    m_window->folderClick(4);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(note().statusBar()->isVisible());
    EXPECT_TRUE(note().statusBar()->currentMessage().contains(QStringLiteral("bob"))) << note().statusBar()->currentMessage().toStdString();
    // This user's own mark is there for bob to see, and it goes with the window.
    m_window->folderClick(5);
    EXPECT_FALSE(note().statusBar()->isVisible());
    // Opening note 6 put alice's mark on it, and bob's call now reports that mark.
    EXPECT_EQ(bob.markInUse(6, true).by, m_window->notes().userName());
    note().close();
    // Closing the window removed alice's mark.
    EXPECT_FALSE(bob.markInUse(6, true).isSet());
}

// The data folder replaced by a file: nothing can be made in it, not even by root.
void blockDataFolder()
{
    const QString data = TestEnvironment::userRoot() + QStringLiteral("/data/quillbox");
    QDir(data).removeRecursively();
    TestEnvironment::writeFile(data, "not a folder");
}

void unblockDataFolder()
{
    const QString data = TestEnvironment::userRoot() + QStringLiteral("/data/quillbox");
    // Puts the folder back in place.
    QFile::remove(data);
    QDir().mkpath(data);
}

TEST_F(NoteSessionFlow, QuitWithANoteThatCanBeStoredNowhereStaysOpen)
{
    m_window->folderClick(1);
    note().fieldEdit(1)->setText(QStringLiteral("keep me"));
    m_engine.setLockTimeout(100);
    // With the lock held and the data folder blocked, neither the notes file nor a recovery copy
    // can be written.
    HeldLock other(m_database, false);
    ASSERT_TRUE(other.isLocked());
    blockDataFolder();
    m_messages.clear();
    // The main window refuses to close while the note's edit can be stored nowhere.
    m_window->close();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(note().isVisible());
    EXPECT_TRUE(note().dataHasChanged());
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_TRUE(m_messages.last().contains(QStringLiteral("Quillbox stays open"))) << m_messages.last().toStdString();
    EXPECT_TRUE(m_messages.last().contains(QStringLiteral("in use by another user"))) << m_messages.last().toStdString();
    // A write that failed leaves the folder as it was.
    EXPECT_EQ(m_window->folder(1)->caption(), QStringLiteral("No. 2"));
    unblockDataFolder();
}

TEST_F(NoteSessionFlow, TerminationRescuesANoteStoredNowhereIntoTheTemporaryFolder)
{
    QTemporaryDir temp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const Finally restoreTmp([oldTmp] { qputenv("TMPDIR", oldTmp); });
    // Points the temporary folder at a directory this test owns; the Finally puts TMPDIR back on
    // any exit.
    qputenv("TMPDIR", temp.path().toUtf8());
    m_window->folderClick(1);
    note().fieldEdit(1)->setText(QStringLiteral("rescue me"));
    m_engine.setLockTimeout(100);
    HeldLock other(m_database, false);
    ASSERT_TRUE(other.isLocked());
    blockDataFolder();
    // The state is as blocked as in the quit test, but a termination must still end the program
    // and save the edit elsewhere.
    m_window->requestTermination();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, 5000));
    // A recovery copy in a folder of the user's own in the temporary folder, readable by the owner only.
    const QString folder = RecoveryStore::fallbackFolder();
    EXPECT_TRUE(folder.startsWith(temp.path()));
    // Folder 1 holds note 2, so the copy's name ends in "-02.recovery".
    const QStringList kept = QDir(folder).entryList({QStringLiteral("*-02.recovery")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(TestEnvironment::readFile(QDir(folder).filePath(kept.first())).contains("rescue me"));
    EXPECT_EQ(FileSystem::permissions(QDir(folder).filePath(kept.first())), 0600);
    EXPECT_EQ(FileSystem::permissions(folder), 0700);
    unblockDataFolder();
}

TEST_F(NoteSessionFlow, TerminationUnderEveryDialogOfTheNoteWindowClosesTheOrdinaryWay)
{
    const struct
    {
        const char *name;
        std::function<void(NoteWindow &)> open;
    } cases[] = {
        {"message", [](NoteWindow &w) { w.importFile(QStringLiteral("/nonexistent/file.txt")); }},
        {"change title", [](NoteWindow &w) { w.changeTitle(); }},
        {"font", [](NoteWindow &w) { w.chooseFont(); }},
        {"load", [](NoteWindow &w) { w.importTextFile(); }},
        {"save as", [](NoteWindow &w) { w.saveTextAs(); }},
        {"back colour", [](NoteWindow &w) { w.chooseBackColor(); }},
        {"system configuration", [](NoteWindow &w) { w.systemInformation(); }},
    };
    // Real boxes: a termination must end them too.
    m_responder = nullptr;
    m_window->services().messages().setResponder(nullptr);
    // Once each window is connected below, a SIGTERM raised in this process arrives as
    // terminationRequested and calls requestTermination.
    TerminationSignals termination;
    int number = 30;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        // Each case ends with the window destroyed, so a new one is made here; the first case uses
        // the fixture's window.
        if (!m_window) {
            m_window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, m_database, m_responder});
            ASSERT_TRUE(m_window->start());
            m_window->show();
        }
        // Connected anew for each window, because the previous one was destroyed at the end of its
        // case.
        QObject::connect(&termination, &TerminationSignals::terminationRequested, m_window.get(),
                         &MainWindow::requestTermination);
        m_window->folderClick(number - 1);
        note().fieldEdit(1)->setText(QStringLiteral("written under ") + QString::fromLatin1(c.name));
        bool sawDialog = false;
        // Runs as soon as a modal widget appears and raises SIGTERM in this process while the
        // dialog is open.
        const ModalAnswer answer = whenModal([&](QWidget *) {
            sawDialog = true;
            ::kill(::getpid(), SIGTERM);
        });
        // As in the program: the command runs from the main loop, its dialog in a loop of its own.
        QEventLoop main;
        // Queued, so the command runs inside main rather than before main starts.
        QTimer::singleShot(0, &note(), [&] { c.open(note()); });
        QTimer closed;
        // Polls every 10 ms and ends the loop once the window has hidden; the single shot below
        // caps the wait at 10 s.
        QObject::connect(&closed, &QTimer::timeout, [&] {
            if (!m_window->isVisible())
                main.quit();
        });
        closed.start(10);
        QTimer::singleShot(10000, &main, &QEventLoop::quit);
        main.exec();
        EXPECT_TRUE(sawDialog);
        EXPECT_FALSE(m_window->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The text entered before the dialog is stored, even though the close came from a
        // termination.
        EXPECT_EQ(stored(number).body, QStringLiteral("written under ") + QString::fromLatin1(c.name));
        // Lets pending events run before the window is destroyed.
        QApplication::processEvents();
        m_window.reset();
    }
}

}
