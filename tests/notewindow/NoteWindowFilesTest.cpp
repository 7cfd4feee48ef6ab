/*
 * Checks how the note window and its helpers treat files that are not what they seem: a 1 GiB file
 * with no data written, a FIFO and a link to /dev/zero given to importFile; a help page that is
 * too large, a pipe or absent; and word lists of the same kinds. Small helpers make these files in
 * a temporary folder. Each case then checks the text the user is told and that the note, help view
 * or spelling stays as it was. Time limits of two seconds and the FIFO release guard stop a file
 * that would be read whole, or would block, from hanging the run.
 */
#include "tests/notewindow/NoteWindowFixture.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QStatusBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files from the user's folders that are not what they claim: a text file to
// load, the help page and the word list are read only when they are regular
// files of a sensible size, and a long load can be stopped.
namespace {

// Creates a named pipe that only the owner can read and write. A failure is recorded but the path
// is still returned, so the case then fails on its own check.
QString makeFifo(const QString &path)
{
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

QString makeSparse(const QString &path, qint64 size)
{
    // Extends the file to size bytes without writing any of them, so a gigabyte takes no time to
    // make.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
    return path;
}

// A real text of about mb megabytes, in lines of words.
QString makeText(const QString &path, int mb)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = "The quick brown fox jumps over the lazy dog again and again.\n";
    // The block grows by whole lines until it is at least 1 MiB, so every line stays complete and
    // the file is mb times the block, slightly over mb MiB.
    QByteArray block;
    while (block.size() < (1 << 20))
        block += line;
    for (int i = 0; i < mb; ++i)
        file.write(block);
    return path;
}

TEST_F(NoteWindowTest, LoadRefusesAFileLargerThanANoteWithItsSize)
{
    QTemporaryDir dir;
    // 1 << 30 bytes, which the user is told is 1.0 GB.
    const QString huge = makeSparse(dir.filePath(QStringLiteral("huge.txt")), qint64(1) << 30);
    const QString fifo = makeFifo(dir.filePath(QStringLiteral("fifo.txt")));
    const QString zero = dir.filePath(QStringLiteral("zero.txt"));
    // On Unix QFile::link makes a symbolic link. Reading through it would never reach an end, so
    // only a check of the file's type can refuse it in time.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const struct
    {
        const char *name;
        QString path;
        QString said;
    } cases[] = {
        {"1 GB", huge, QStringLiteral("is not loaded: its size, 1.0 GB, is more than a note can hold (64.0 MB)")},
        {"a FIFO", fifo, QStringLiteral("is not a text file")},
        {"a link to /dev/zero", zero, QStringLiteral("is not a text file")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a known body and a clear changed flag, so a refused load must
        // leave both untouched.
        m_body->setText(QStringLiteral("kept"));
        m_window.setDataHasChanged(false);
        m_messages.clear();
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(m_window.importFile(c.path));
        EXPECT_LT(took.elapsed(), 2000);  // refused from the file's size, not after reading it
        EXPECT_EQ(m_body->text(), QStringLiteral("kept"));
        EXPECT_FALSE(m_window.dataHasChanged());
        // Exactly one message: the refusal is said once, naming both the file and the reason.
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].contains(c.path)) << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].contains(c.said)) << m_messages[0].toStdString();
    }
}

TEST_F(NoteWindowTest, ALongLoadShowsItsProgressAndCancelOrQuitLeaveTheBody)
{
    QTemporaryDir dir;
    // About 12 MiB of plain text, so the load lasts long enough for a progress dialog to appear.
    const QString big = makeText(dir.filePath(QStringLiteral("big.txt")), 12);
    QSignalSpy quits(&m_window, &NoteWindow::quitAsked);
    // Left alone, it loads whole, and the dialog said how far it was.
    {
        m_body->setText(QStringLiteral("kept"));
        int seenMaximum = 0;
        // The callback is given the modal widget that the import opens. It records the dialog's
        // maximum so the test can see the progress had a known end.
        const ModalAnswer watch = whenModal([&seenMaximum](QWidget *modal) {
            auto *progress = qobject_cast<QProgressDialog *>(modal);
            ASSERT_NE(progress, nullptr);
            EXPECT_EQ(progress->objectName(), QStringLiteral("LoadProgress"));
            EXPECT_TRUE(progress->labelText().contains(QStringLiteral("big.txt")));
            seenMaximum = progress->maximum();
        });
        EXPECT_TRUE(m_window.importFile(big));
        EXPECT_GT(seenMaximum, 0);
        // QTextDocument counts one extra character for its final paragraph separator. The text is
        // ASCII and each newline is one character, so what remains equals the file's byte count.
        EXPECT_EQ(m_body->multilineEdit()->document()->characterCount() - 1, QFileInfo(big).size());
        EXPECT_TRUE(m_window.dataHasChanged());
    }
    // Escape cancels; Ctrl+Q cancels and asks to end Quillbox.
    const struct
    {
        const char *name;
        QKeySequence key;
        int quits;
    } cases[] = {{"Escape", QKeySequence(Qt::Key_Escape), 0}, {"Ctrl+Q", QKeySequence(Qt::CTRL | Qt::Key_Q), 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_body->setText(QStringLiteral("kept"));
        m_window.setDataHasChanged(false);
        m_messages.clear();
        quits.clear();
        const ModalAnswer cancel = whenModal([&c](QWidget *modal) {
            ASSERT_NE(qobject_cast<QProgressDialog *>(modal), nullptr);
            // Pressed where the user is: in the dialog, the active window.
            modal->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            QTest::keySequence(modal, c.key);
        });
        // A cancelled load reports failure and leaves no message, since the user stopped it.
        EXPECT_FALSE(m_window.importFile(big));
        EXPECT_EQ(m_body->text(), QStringLiteral("kept"));
        EXPECT_FALSE(m_window.dataHasChanged());
        EXPECT_TRUE(m_messages.isEmpty());
        // Ctrl+Q must raise the signal within five seconds. For Escape, a short 50 ms wait must
        // pass without it.
        EXPECT_TRUE(quits.wait(c.quits ? 5000 : 50) == (c.quits > 0));
    }
}

TEST_F(NoteWindowTest, AHelpPageThatIsNoFileOrTooLargeIsNamedInsteadOfShown)
{
    QTemporaryDir dir;
    // The page holds kMostBytes characters plus its tags, so it is just over the limit the viewer
    // allows.
    const QString large = TestEnvironment::writeFile(
        dir.filePath(QStringLiteral("large.html")),
        "<html><body><p>" + QByteArray(HelpViewer::kMostBytes, 'x') + "</p></body></html>");
    const QString fifo = makeFifo(dir.filePath(QStringLiteral("fifo.html")));
    const QString good =
        TestEnvironment::writeFile(dir.filePath(QStringLiteral("good.html")), "<html><body><p>Help text</p></body></html>");
    const struct
    {
        const char *name;
        QString path;
        QString shown;
    } cases[] = {
        {"too large", large, QStringLiteral("is not shown: its size, 1.0 MB, is more than the 1.0 MB allowed")},
        {"a FIFO", fifo, QStringLiteral("is not shown: it is not a file but a folder, a pipe or a device")},
        {"missing", dir.filePath(QStringLiteral("gone.html")), QStringLiteral("is not shown: it is not there")},
        {"a page", good, QStringLiteral("Help text")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new Help for each case, so no page shown earlier can stand in for the one being
        // checked.
        Help help;
        help.setFile(c.path);
        QElapsedTimer took;
        took.start();
        help.show();
        // Two seconds bounds the FIFO case, where a reader would otherwise wait for a writer.
        EXPECT_LT(took.elapsed(), 2000);
        ASSERT_NE(help.viewer(), nullptr);
        const QString text = help.viewer()->toPlainText();
        EXPECT_TRUE(text.contains(c.shown)) << text.left(200).toStdString();
        // Only refused pages name their path; a page that is shown shows its own text.
        if (c.path != good) {
            EXPECT_TRUE(text.contains(c.path));
        }
    }
}

// Waits with events running until the dictionary is in; false past the deadline.
bool dictionaryIn(NoteSpelling *spelling)
{
    QElapsedTimer waited;
    waited.start();
    // Events run during each 20 ms wait so that the load can finish; ten seconds is the limit.
    while (!spelling->isReady() && waited.elapsed() < 10000)
        QTest::qWait(20);
    return spelling->isReady();
}

TEST(WordList, OneThatIsNoFileOrTooLargeIsNotReadAndTheWindowSaysSo)
{
    // No fixture here; each case below builds its own NoteWindow.
    QTemporaryDir dir;
    const QString fifo = makeFifo(dir.filePath(QStringLiteral("fifo-words.txt")));
    const QString zero = dir.filePath(QStringLiteral("zero-words.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // The word first: a list read whole despite its size would know it.
    const QString large = TestEnvironment::writeFile(dir.filePath(QStringLiteral("large-words.txt")),
                                                     "Quillbx\n" + QByteArray(NoteSpelling::kMostWordsBytes, 'a'));
    const QString good = TestEnvironment::writeFile(dir.filePath(QStringLiteral("words.txt")), "Quillbx\n");
    const QStringList folders = Speller::defaultFolders();
    const struct
    {
        const char *name;
        QString path;
        QString notice;  // empty: the list is read
    } cases[] = {
        {"a FIFO", fifo, QStringLiteral("is not used: it is not a file but a folder, a pipe or a device.")},
        {"a link to /dev/zero", zero, QStringLiteral("is not used: it is not a file but a folder, a pipe or a device.")},
        {"too large", large, QStringLiteral("is not used: its size, 4.0 MB, is more than the 4.0 MB allowed.")},
        {"a word list", good, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so no word list read by an earlier case can make the word
        // known.
        NoteWindow window;
        window.setSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, c.path);
        const bool ready = dictionaryIn(window.spelling());
        if (!ready && c.path == fifo) {
            // Let a blocked reader go, so that the failure does not hang the program.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        ASSERT_TRUE(ready);
        // Lets the window handle what the load queued, such as its status message, before the
        // checks.
        QApplication::processEvents();
        QPlainTextEdit *edit = window.fieldEdit(1)->multilineEdit();
        edit->setPlainText(QStringLiteral("Quillbx"));
        window.spelling()->checkNow();
        // The word is known only if the list was read, so nothing is misspelt exactly when no
        // notice is expected.
        EXPECT_EQ(window.spelling()->misspelt().isEmpty(), c.notice.isEmpty());
        const QString notice = window.statusBar()->currentMessage();
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
        } else {
            EXPECT_TRUE(notice.contains(c.path)) << notice.toStdString();
            EXPECT_TRUE(notice.contains(c.notice)) << notice.toStdString();
        }
    }
}

}
