/*
 * Tests spelling and printing. Speller is first checked on its own against the installed hunspell
 * dictionaries. The NoteWindow fixture then drives NoteSpelling through setSpelling, checkNow and
 * the right-click entries, checking which words are marked in the body and in the short text. It
 * also checks that Add to Dictionary writes the user's list while Ignore stays within one window,
 * and that spelling switched off loads and paints nothing. The last tests print into a PDF when no
 * printer is installed, and check that each print command reports a missing print module.
 */
#include "tests/notewindow/NoteWindowFixture.h"

// Spelling in both fields, and printing into a PDF.
namespace {

// Waits with events running until the dictionary is in; false past the deadline.
bool spellingReady(NoteSpelling *spelling)
{
    QElapsedTimer waited;
    waited.start();
    // Events run during each 20 ms wait so that a load finishing through the event loop can
    // complete; ten seconds is the limit.
    while (!spelling->isReady() && waited.elapsed() < 10000)
        QTest::qWait(20);
    return spelling->isReady();
}

QStringList misspeltWords(NoteSpelling *spelling, QPlainTextEdit *edit)
{
    QStringList words;
    for (const auto &[start, length] : spelling->misspelt())
        words << edit->toPlainText().mid(start, length);
    return words;
}

TEST(Spelling, WordsTheDictionariesKnowAndThoseLeftAlone)
{
    const QStringList installed = Speller::installed(Speller::defaultFolders());
    // Both dictionaries must be installed on the test machine; otherwise the test stops here and
    // names the missing package.
    ASSERT_TRUE(installed.contains(QStringLiteral("en_US"))) << "hunspell-en-us is not installed";
    ASSERT_TRUE(installed.contains(QStringLiteral("de_DE"))) << "hunspell-de-de is not installed";
    // bestFor falls back to another country of the same language: en_GB gets en_US and de_AT gets
    // de_DE. fr_FR, with no French dictionary offered, gets an empty string.
    EXPECT_EQ(Speller::bestFor(QStringLiteral("en_GB"), {QStringLiteral("de_DE"), QStringLiteral("en_US")}),
              QStringLiteral("en_US"));
    EXPECT_EQ(Speller::bestFor(QStringLiteral("de_AT"), {QStringLiteral("de_DE"), QStringLiteral("en_US")}),
              QStringLiteral("de_DE"));
    EXPECT_EQ(Speller::bestFor(QStringLiteral("fr_FR"), {QStringLiteral("de_DE")}), QString());
    Speller english(QStringLiteral("en_US"), Speller::defaultFolders());
    Speller german(QStringLiteral("de_DE"), Speller::defaultFolders());
    ASSERT_TRUE(english.isValid() && german.isValid());
    const struct
    {
        const char *word;
        const Speller &speller;
        bool correct;
    } cases[] = {
        {"receive", english, true},     {"recieve", english, false}, {"Straße", german, true},
        {"Strasse", german, false},     {"HTTPS", english, true},    {"mp3", english, true},
        {"ann@exmaple.org", english, true}, {"B52s", english, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.speller.isCorrect(QString::fromUtf8(c.word)), c.correct);
    }
    EXPECT_TRUE(english.suggestions(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
    EXPECT_TRUE(german.suggestions(QStringLiteral("Strasse")).contains(QString::fromUtf8("Straße")));
    // A nonsense word gets at most seven suggestions, the same bound the menu test allows.
    EXPECT_LE(english.suggestions(QStringLiteral("xqzt")).size(), 7);
}

TEST_F(NoteWindowTest, MisspeltWordsAreMarkedCorrectedAddedAndIgnored)
{
    QTemporaryDir dir;
    // The word list does not exist yet; adding a word creates it.
    const QString words = dir.filePath(QStringLiteral("spelling-words.txt"));
    const QStringList folders = Speller::defaultFolders();
    m_window.setSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, words);
    NoteSpelling *spelling = m_window.spelling();
    ASSERT_TRUE(spellingReady(spelling));
    QPlainTextEdit *edit = m_body->multilineEdit();
    m_body->setText(QStringLiteral("I recieve letters from Quillbx. SHOUTING www.exmaple.org and teh end"));
    spelling->checkNow();
    // SHOUTING and the web address are left alone, so only three words are marked, in text order.
    EXPECT_EQ(misspeltWords(spelling, edit),
              (QStringList{QStringLiteral("recieve"), QStringLiteral("Quillbx"), QStringLiteral("teh")}));
    // A right click on the word: corrections, then Add to Dictionary and Ignore.
    const int at = static_cast<int>(edit->toPlainText().indexOf(QStringLiteral("recieve")));
    QTextCursor onWord(edit->document());
    // Two characters into the word, so the point taken below lies inside it and not on its edge.
    onWord.setPosition(at + 2);
    QMenu menu;
    // cursorRect gives viewport coordinates, and its centre is where the right click lands.
    const QList<QAction *> entries = spelling->entriesAt(edit->cursorRect(onWord).center(), &menu);
    QStringList texts;
    for (QAction *a : entries)
        texts << a->text();
    ASSERT_TRUE(texts.contains(QStringLiteral("receive"))) << texts.join(QLatin1Char(',')).toStdString();
    // At most seven corrections, followed by the two fixed entries at the end.
    EXPECT_LE(texts.size(), 7 + 2);
    EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{QStringLiteral("&Add to Dictionary"), QStringLiteral("&Ignore")}));
    // A click below the end of the text is on no word.
    QMenu below;
    // Five pixels above the viewport's bottom, below the single line of text, where no word is.
    EXPECT_TRUE(spelling->entriesAt(QPoint(5, edit->viewport()->height() - 5), &below).isEmpty());
    // Choosing it replaces the word, as one step of Undo.
    entries.at(static_cast<int>(texts.indexOf(QStringLiteral("receive"))))->trigger();
    EXPECT_TRUE(m_body->text().startsWith(QStringLiteral("I receive letters")));
    // Focus returns to the edit so the window's Undo acts on this field; one Undo must restore the
    // whole word.
    m_body->activeEdit()->setFocus();
    QApplication::processEvents();
    m_window.undo();
    EXPECT_TRUE(m_body->text().startsWith(QStringLiteral("I recieve letters")));
    // Add to Dictionary: known from now on, in the user's word list; Ignore: in this window only.
    spelling->addToDictionary(QStringLiteral("Quillbx"));
    spelling->ignore(QStringLiteral("teh"));
    EXPECT_EQ(misspeltWords(spelling, edit), QStringList{QStringLiteral("recieve")});
    // Only the added word is written, followed by a newline; the ignored word is not written.
    EXPECT_EQ(TestEnvironment::readFile(words), QByteArray("Quillbx\n"));
    // Another note window (another note, the next start) knows the added word, not the ignored one.
    NoteWindow other;
    other.setSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, words);
    ASSERT_TRUE(spellingReady(other.spelling()));
    other.show();
    other.fieldEdit(1)->setText(QStringLiteral("Quillbx teh"));
    other.spelling()->checkNow();
    EXPECT_EQ(misspeltWords(other.spelling(), other.fieldEdit(1)->multilineEdit()), QStringList{QStringLiteral("teh")});
    // Turned off, nothing is marked.
    m_window.setSpellingOn(false);
    EXPECT_TRUE(spelling->misspelt().isEmpty());
    EXPECT_TRUE(edit->extraSelections().isEmpty());
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Adds one for each paint event and passes every event on unfiltered.
        paints += event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(NoteWindowTest, SpellingOffLoadsNoDictionaryAndNeverTouchesTheText)
{
    const QStringList folders = Speller::defaultFolders();
    // A shared cache of loaded dictionaries, keyed by language. It stays empty as long as nothing
    // is loaded.
    const auto dictionaries = std::make_shared<QHash<QString, std::shared_ptr<Speller>>>();
    m_window.setSpelling(false, QStringLiteral("en_US"), Speller::installed(folders), folders, QString(), dictionaries);
    NoteSpelling *spelling = m_window.spelling();
    EXPECT_FALSE(spelling->isLoading());
    QPlainTextEdit *edit = m_body->multilineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("teh recieve"));
    QTest::keyClicks(m_shortText->normalEdit(), QStringLiteral("teh"));
    // Typing with spelling off must not even schedule a check.
    EXPECT_FALSE(spelling->isCheckDue()) << "a check was scheduled with spelling off";
    // Paints caused by the typing are flushed here, so the counters below see only what checkNow
    // causes.
    QApplication::processEvents();
    // A check asked for anyway repaints neither field.
    PaintCounter body, line;
    edit->viewport()->installEventFilter(&body);
    m_shortText->normalEdit()->installEventFilter(&line);
    spelling->checkNow();
    QApplication::processEvents();
    EXPECT_EQ(body.paints, 0);
    EXPECT_EQ(line.paints, 0);
    EXPECT_FALSE(spelling->isLoading());
    EXPECT_TRUE(dictionaries->isEmpty()) << "a dictionary was loaded with spelling off";

    // Switched on, the dictionary loads and the words are marked.
    m_window.setSpellingOn(true);
    ASSERT_TRUE(spellingReady(spelling));
    EXPECT_TRUE(dictionaries->contains(QStringLiteral("en_US")));
    spelling->checkNow();
    EXPECT_EQ(misspeltWords(spelling, edit), (QStringList{QStringLiteral("teh"), QStringLiteral("recieve")}));
    // "teh" was typed into the short text, so it is marked at position 0 with length 3.
    EXPECT_EQ(spelling->lineMisspelt(), (QList<QPair<int, int>>{{0, 3}}));
    // Off again: the marks go, once.
    m_window.setSpellingOn(false);
    EXPECT_TRUE(edit->extraSelections().isEmpty());
    EXPECT_TRUE(spelling->lineMisspelt().isEmpty());
}

TEST_F(NoteWindowTest, TheShortTextIsCheckedToo)
{
    const QStringList folders = Speller::defaultFolders();
    // No word list file is given, so only the dictionary decides.
    m_window.setSpelling(true, QStringLiteral("en_US"), Speller::installed(folders), folders, QString());
    NoteSpelling *spelling = m_window.spelling();
    ASSERT_TRUE(spellingReady(spelling));
    Note note;
    note.number = 7;
    note.shortText = QStringLiteral("call the recieving office");
    m_window.setNote(note);
    spelling->checkNow();
    // "call the " is nine characters and "recieving" nine more, so the pair is (9, 9).
    EXPECT_EQ(spelling->lineMisspelt(), (QList<QPair<int, int>>{{9, 9}}));
    // Marking changes nothing of the note.
    EXPECT_FALSE(m_window.dataHasChanged());
    // The wavy line is drawn: red pixels under the word, none under the others.
    QLineEdit *line = m_shortText->normalEdit();
    const QImage image = line->grab().toImage();
    const auto redIn = [&](int from, int to) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = from; x < to && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as red when its red channel is over 150 and both other channels
                // are under 100.
                red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        return red;
    };
    const QFontMetrics metrics(line->font());
    const int wordFrom = metrics.horizontalAdvance(QStringLiteral("call the "));
    const int wordTo = metrics.horizontalAdvance(QStringLiteral("call the recieving"));
    // The four pixels past the word's end allow for the wave reaching beyond the last letter. The
    // span before the word, stopping two pixels short of it, must have none.
    EXPECT_GT(redIn(wordFrom, wordTo + 4), 0);
    EXPECT_EQ(redIn(0, wordFrom - 2), 0);
    // A correction from the right click, as one step of the field's Undo.
    QMenu menu;
    // Position 12 lies inside "recieving", which spans characters 9 to 17.
    const QList<QAction *> entries = spelling->lineEntriesAt(12, &menu);
    QAction *receiving = nullptr;
    for (QAction *a : entries)
        if (a->text() == QStringLiteral("receiving"))
            receiving = a;
    ASSERT_NE(receiving, nullptr);
    receiving->trigger();
    EXPECT_EQ(m_shortText->text(), QStringLiteral("call the receiving office"));
    // After the correction, no word is left to mark.
    EXPECT_TRUE(spelling->lineMisspelt().isEmpty());
    // QLineEdit's own undo takes back the correction in one step.
    line->undo();
    EXPECT_EQ(m_shortText->text(), QStringLiteral("call the recieving office"));
}

TEST_F(NoteWindowTest, WithoutAnyDictionaryTheMenuSaysSo)
{
    // No language, no dictionaries and no folders.
    m_window.setSpelling(true, QString(), {}, {}, QString());
    QAction *check = m_window.action(NoteCommand::CheckSpelling);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabled());
    auto *dictionaries = m_window.findChild<QMenu *>(QStringLiteral("mnuDictionary"));
    ASSERT_NE(dictionaries, nullptr);
    ASSERT_FALSE(dictionaries->actions().isEmpty());
    EXPECT_EQ(dictionaries->actions().first()->text(), QStringLiteral("No dictionary is installed"));
    // The only entry is disabled, so nothing in the menu can be chosen.
    EXPECT_FALSE(dictionaries->actions().first()->isEnabled());
    // Opening the Format menu leaves it off.
    m_window.prepareMenu(NoteMenu::Format);
    EXPECT_FALSE(check->isEnabled());
    m_body->setText(QStringLiteral("recieve"));
    m_window.spelling()->checkNow();
    EXPECT_TRUE(m_window.spelling()->misspelt().isEmpty());
}

TEST_F(NoteWindowTest, PrintingIntoAPdfNamesItAfterTheTitleWithTheTitleInside)
{
    const PrintModule::Loaded loaded = PrintModule::load(PrintModule::besideProgram());
    ASSERT_TRUE(loaded.module) << loaded.why.toStdString();
    // With a printer present, the print command goes there, so this test runs only without one.
    if (loaded.module->systemHasPrinters())
        GTEST_SKIP() << "a printer is installed: printing goes there, not into a PDF file";
    QTemporaryDir dir;
    Note note;
    note.number = 7;
    // A slash cannot appear in a file name, so the proposed name has a dash in its place.
    note.title = QStringLiteral("Trip/plans");
    note.shortText = QStringLiteral("first line");
    note.body = QStringLiteral("pack the tent");
    m_window.setNote(note);
    QString proposed;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const ModalAnswer answer14 = whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // fileNameEdit is the name field of the Qt file dialog; it is read before the path is
        // replaced.
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        dialog->selectFile(pdf);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_window.printNote();
    EXPECT_EQ(proposed, QStringLiteral("Trip-plans.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess info;
    // Needs pdfinfo on the PATH. The first line of its output holds the document's title.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(10000));
    const QByteArray out = info.readAllStandardOutput();
    const QString title = QString::fromUtf8(out).section(QLatin1Char('\n'), 0, 0);
    // section takes everything from the first colon to the end, so a title containing colons stays
    // whole. The title inside the PDF keeps its slash.
    EXPECT_EQ(title.section(QLatin1Char(':'), 1).trimmed(), QStringLiteral("Trip/plans")) << out.toStdString();
}

}

namespace {

TEST_F(NoteWindowTest, WithoutItsPrintingModuleEachPrintCommandSaysWhyAndTheNoteStays)
{
    QTemporaryDir dir;
    // A module path inside an empty temporary folder, so loading it fails.
    const QString missing = dir.filePath(QStringLiteral("quillbox-print.so"));
    m_window.setPrintModuleFile(missing);
    Note note;
    note.number = 4;
    note.body = QStringLiteral("keep me");
    m_window.setNote(note);
    const struct
    {
        const char *name;
        // A pointer to a NoteWindow member function, called through the window in the loop below.
        void (NoteWindow::*command)();
    } commands[] = {{"print", &NoteWindow::printNote}, {"printer setup", &NoteWindow::printerSetup}};
    for (const auto &row : commands) {
        SCOPED_TRACE(row.name);
        m_messages.clear();
        (m_window.*row.command)();
        ASSERT_EQ(m_messages.size(), 1);
        // The message starts with the fixed sentence and a CRLF, followed by the loader's reason.
        EXPECT_TRUE(m_messages.at(0).startsWith(
            QStringLiteral("Printing is not possible: the part of Quillbox that prints could not be loaded.\r\n")))
            << m_messages.at(0).toStdString();
        // The dynamic linker's reason names the file.
        EXPECT_TRUE(m_messages.at(0).contains(missing)) << m_messages.at(0).toStdString();
        // A failed print leaves the note and its changed flag as they were.
        EXPECT_EQ(m_body->text(), QStringLiteral("keep me"));
        EXPECT_FALSE(m_window.dataHasChanged());
    }
}

} // namespace
