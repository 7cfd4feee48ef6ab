/*
 * Starts the main window under chosen locales and checks which language its windows, Qt's own
 * dialogs and messages speak. Each test gets a fresh program folder holding a copy of the shipped
 * options file, plus a data folder. The fixture's start() sets the process-wide default locale
 * before building the window, and TearDown puts the saved locale back. Messages go to a responder
 * that records text and style, and modal dialogs are answered through ModalAnswer. Helpers at the
 * end read access keys, menu items and help pages, so menus are checked for clashing keys, missing
 * German texts and items the help pages do not name.
 */
#include "app/FindBar.h"
#include "app/FolderWall.h"
#include "app/MainWindow.h"
#include "controls/DrawnButton.h"
#include "controls/DrawnPanel.h"
#include "dialogs/QueryDialog.h"
#include "dialogs/SystemInformationDialog.h"
#include "engine/Database.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "i18n/LanguageCatalogue.h"
#include "notesdb/NotesIdentity.h"
#include "notewindow/NoteSpelling.h"
#include "notewindow/NoteWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenModal.h"
#include "util/WindowHelpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

class LanguageStartup : public ::testing::Test
{
protected:
    Engine m_engine;
    QTemporaryDir m_programDir;
    QTemporaryDir m_dataDir;
    QString m_program = m_programDir.filePath(QStringLiteral("quillbox"));
    QString m_database = m_dataDir.filePath(QStringLiteral("notes.MDB"));
    QLocale m_savedLocale;
    QStringList m_messages;
    QList<int> m_styles;
    Messages::Responder m_responder;  // where the windows made here send their messages

    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLBOX_SHIPPED_INI), m_programDir.filePath(QStringLiteral("quillbox.INI"))));
        // The owner gets read and write, so the program can store settings such as the chosen
        // language back into this copy.
        QFile::setPermissions(m_programDir.filePath(QStringLiteral("quillbox.INI")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Every message is recorded, and every question is answered with 6. No box is ever shown.
        m_responder = ([this](const QString &text, int style) {
            m_messages << text;
            m_styles << style;
            return 6;
        });
    }
    void TearDown() override
    {
        // QLocale::setDefault is process-wide, so without this the locale of one test would carry
        // into the next.
        QLocale::setDefault(m_savedLocale);
    }

    std::unique_ptr<MainWindow> start(QLocale locale, const QString &commandLine)
    {
        QLocale::setDefault(locale);
        // The window gets the shared engine, the program path in the temporary folder, the command
        // line and the recording responder.
        auto window = std::make_unique<MainWindow>(m_engine, StartupEnvironment{m_program, commandLine, m_responder});
        // EXPECT rather than ASSERT, because a function returning a value cannot hold a fatal
        // assertion.
        EXPECT_TRUE(window->start());
        return window;
    }

    // A notes file made by a first start, given another password afterwards.
    void makeDatabaseWithPassword(const QString &password)
    {
        TestEnvironment::writeFile(m_database, "placeholder");
        // The file is written and removed, so no file stands at the path when the first start
        // creates it.
        QFile::remove(m_database);
        {
            auto first = start(QLocale(QLocale::English, QLocale::UnitedStates), QString());
            first->notes().createDatabase(m_database);
            first->close();
        }
        // The file is reopened with the built-in password in the connect string and given a new
        // one, so later starts must ask for it.
        auto db = m_engine.session().openDatabase(
            m_database, true, false, QStringLiteral(";PWD=") + builtInDatabasePassword() + QLatin1Char(';'));
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->newPassword(builtInDatabasePassword(), password));
    }
};

// Qt's own texts follow the chosen locale: the Cancel button of an input dialog and of Qt's file
// dialog, and the native name of the Control key.
TEST_F(LanguageStartup, QtsOwnDialogsAndKeyNamesSpeakTheChosenLanguage)
{
    const struct
    {
        QLocale locale;
        const char *cancel, *ctrl;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Abbrechen", "Strg"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Cancel", "Ctrl"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        auto window = start(c.locale, QString());
        QInputDialog title;
        title.sizeHint();  // lays the dialog out, buttons and all
        QFileDialog files(nullptr, QString(), QString());
        // Qt's own file dialog is needed here, because a native one has no QDialogButtonBox to
        // find.
        files.setOption(QFileDialog::DontUseNativeDialog);
        for (QWidget *dialog : {static_cast<QWidget *>(&title), static_cast<QWidget *>(&files)}) {
            auto *box = dialog->findChild<QDialogButtonBox *>();
            ASSERT_NE(box, nullptr);
            // The "&" is removed because a translation may mark an access key anywhere in the
            // word.
            EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QString::fromUtf8(c.cancel));
        }
        EXPECT_TRUE(QKeySequence(Qt::CTRL | Qt::Key_V).toString(QKeySequence::NativeText).startsWith(QString::fromUtf8(c.ctrl)));
        window->close();
    }
}

TEST_F(LanguageStartup, LanguageSwitchRetranslatesTheOpenWindowsAndIsKept)
{
    {
        auto first = start(QLocale(QLocale::English, QLocale::UnitedStates), QString());
        first->notes().createDatabase(m_database);
        first->close();
    }
    // The notes file is given on the command line, so this start opens it.
    auto window = start(QLocale(QLocale::English, QLocale::UnitedStates), m_database);
    window->show();
    window->findBar()->open();
    // Clicking the first folder opens its note window, whose menus must follow the switch without
    // being reopened.
    window->folderClick(0);
    NoteWindow *note = window->noteWindow();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->menu(NoteMenu::File)->title(), QStringLiteral("&File"));
    // The menu lists every language of the options file, the active one checked.
    std::unique_ptr<QMenu> menu(window->buildWallMenu());
    QMenu *languages = menu->findChild<QMenu *>(QStringLiteral("mnuLanguage"));
    ASSERT_NE(languages, nullptr);
    QStringList names, checked;
    for (QAction *a : languages->actions()) {
        names << a->text();
        if (a->isChecked())
            checked << a->text();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Deutsch"), QStringLiteral("English")}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("English")});

    // The list is in the options file's order, so the first action switches to German.
    languages->actions().first()->trigger();
    // The choice takes effect once the menu has closed.
    QCoreApplication::processEvents();
    // The open windows speak German at once, without being opened again.
    EXPECT_EQ(note->menu(NoteMenu::File)->title(), QStringLiteral("&Datei"));
    // The spelling dictionary follows the language.
    EXPECT_EQ(note->spelling()->dictionary(), QStringLiteral("de_DE"));
    // The shortcut text of Paste is written again in the new language, as are the texts of labels
    // and messages.
    EXPECT_TRUE(note->action(NoteCommand::Paste)->text().contains(QStringLiteral("Strg+V")));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("lblFind"))->text(), QStringLiteral("&Suchen:"));
    EXPECT_EQ(window->services().text(MessageId::Error), QStringLiteral("Fehler"));
    std::unique_ptr<QMenu> german(window->buildWallMenu());
    EXPECT_EQ(german->actions().first()->text(), QStringLiteral("&Suchen..."));
    // The menus belong to the window: gone before it.
    german.reset();
    menu.reset();
    window->close();
    // The window is gone before the next start, which then reads the stored choice while the
    // locale still says English.
    window.reset();
    // Kept: the next start speaks German whatever the locale says.
    auto again = start(QLocale(QLocale::English, QLocale::UnitedStates), m_database);
    EXPECT_EQ(again->services().text(MessageId::Error), QStringLiteral("Fehler"));
    // The stored choice is not final: setLanguage switches the same window again at once.
    again->setLanguage(QStringLiteral("1033"));
    EXPECT_EQ(again->services().text(MessageId::Error), QStringLiteral("Error"));
    again->close();
}

// The wall's folders are a control array: the language file names each by its index, as every array's element.
TEST_F(LanguageStartup, EachFolderIsNamedByItsIndexInTheLanguageFile)
{
    {
        auto first = start(QLocale(QLocale::English, QLocale::UnitedStates), QString());
        first->notes().createDatabase(m_database);
        first->close();
    }
    auto window = start(QLocale(QLocale::English, QLocale::UnitedStates), m_database);
    // Each folder keeps its own entry under its index; the key without an index stays empty, so
    // elements never share one text.
    ASSERT_NE(window->folder(5), nullptr);
    window->folder(5)->setToolTip(QStringLiteral("the sixth"));
    window->folder(6)->setToolTip(QStringLiteral("the seventh"));
    // Form strings are stored only after this switch, before importEntries reads the window's
    // texts.
    window->catalogue()->setStoreFormStrings(true);
    window->catalogue()->importEntries(window.get());
    EXPECT_EQ(window->catalogue()->formString(QStringLiteral("frmMain|Folder|5|ToolTip")), QStringLiteral("the sixth"));
    EXPECT_EQ(window->catalogue()->formString(QStringLiteral("frmMain|Folder|6|ToolTip")), QStringLiteral("the seventh"));
    EXPECT_EQ(window->catalogue()->formString(QStringLiteral("frmMain|Folder|ToolTip")), QString());
    window->close();
}

// Lists the numbers of the Resource lines in each section of the shipped options file. They must
// run 1, 2, 3 and so on, and both languages must have the same count.
TEST(ShippedTexts, EveryLanguageHasEveryResourceWithoutGaps)
{
    // Resources are read up to the first number missing: a gap hides every text after it.
    QFile file(QStringLiteral(QUILLBOX_SHIPPED_INI));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QMap<QString, QList<int>> numbers;
    QString section;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            section = line;
        else if (line.startsWith(QLatin1String("Resource")))
            numbers[section] << line.mid(8, line.indexOf(QLatin1Char('=')) - 8).toInt();
    }
    ASSERT_EQ(numbers.size(), 2);
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        for (int i = 0; i < it.value().size(); ++i)
            EXPECT_EQ(it.value().at(i), i + 1) << it.key().toStdString();
    EXPECT_EQ(numbers.first().size(), numbers.last().size());
}

// German for Germany and Switzerland, English for every other locale, French included.
TEST_F(LanguageStartup, GermanLocaleSpeaksGermanAndOthersEnglish)
{
    const struct
    {
        QLocale locale;
        const char *number, *cancel, *error;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Nr.", "&Abbrechen", "Fehler"},
        {QLocale(QLocale::German, QLocale::Switzerland), "Nr.", "&Abbrechen", "Fehler"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "No.", "&Cancel", "Error"},
        {QLocale(QLocale::French, QLocale::France), "No.", "&Cancel", "Error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Removing the file lets createDatabase make a fresh one for each locale.
        QFile::remove(m_database);
        auto window = start(c.locale, m_database);
        window->notes().createDatabase(m_database);
        // The opened file is used again with its own connect string, so the wall shows the folders
        // just read.
        window->notes().useOpened({m_database, window->notes().opened().connect});
        window->wall()->showFolders(window->notes().readFolders());
        // folder(6) is the seventh folder, and its caption counts from 1.
        EXPECT_EQ(window->folder(6)->caption(), QString::fromUtf8(c.number) + QStringLiteral(" 7"));
        // The second query button is Cancel, whose text carries the access key.
        EXPECT_EQ(window->commonDialog()->queryButtons[1]->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(window->services().text(MessageId::Error), QString::fromUtf8(c.error));
        window->close();
    }
}

TEST_F(LanguageStartup, OtherPasswordIsAskedForInTheDialogUntilItFits)
{
    makeDatabaseWithPassword(QStringLiteral("family"));
    int asked = 0;
    // Each answer waits for the next prompt: twice a wrong password, then the right one.
    std::vector<std::unique_ptr<ModalAnswer>> answers;
    // typeNext is a std::function, so the lambda can refer to itself and queue the answer for the
    // next prompt. answers keeps every ModalAnswer alive until the test ends.
    std::function<void(QWidget *)> typeNext = [&](QWidget *modal) {
        auto *dialog = qobject_cast<QueryDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        ++asked;
        EXPECT_EQ(dialog->queryEdit->echoMode(), QLineEdit::Password);
        // The first two prompts get "wrong" and the third gets the password set by
        // makeDatabaseWithPassword.
        QTest::keyClicks(dialog->queryEdit, asked < 3 ? QStringLiteral("wrong") : QStringLiteral("family"));
        // The first query button confirms; the second is the one tested as Cancel.
        QTest::mouseClick(dialog->queryButtons[0], Qt::LeftButton);
        if (asked < 3)
            answers.push_back(std::make_unique<ModalAnswer>(typeNext, 10000, std::source_location::current()));
    };
    answers.push_back(std::make_unique<ModalAnswer>(typeNext, 10000, std::source_location::current()));
    auto window = start(QLocale(QLocale::English, QLocale::UnitedStates), m_database);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(window->notes().opened().connect, QStringLiteral(";PWD=family;"));
    // 88 folders on the wall, against 1 when the password is cancelled, show that the file really
    // opened.
    EXPECT_EQ(window->wall()->count(), 88);
    // Wrong passwords only ask again; none of them shows a message.
    EXPECT_TRUE(m_messages.isEmpty());
    window->close();
}

TEST_F(LanguageStartup, CancelledPasswordGivesItsMessage)
{
    makeDatabaseWithPassword(QStringLiteral("family"));
    const ModalAnswer answer = whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QueryDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // Cancelling the first prompt must end the start with one message and no further prompt.
        QTest::mouseClick(dialog->queryButtons[1], Qt::LeftButton);
    });
    auto window = start(QLocale(QLocale::German, QLocale::Germany), m_database);
    ASSERT_EQ(m_messages.size(), 1);
    // The German message names the file, then a line break and the reason, with style 16 and a
    // wall of one folder.
    EXPECT_EQ(m_messages[0], m_database + QString::fromUtf8("\r\nwird bereits verwendet!"));
    EXPECT_EQ(m_styles[0], 16);
    EXPECT_EQ(window->wall()->count(), 1);
    window->close();
}

// The letter after "&" in a menu text, or nothing.
QChar accessKey(const QString &text)
{
    // A "&&" is a literal ampersand and is skipped whole. In "Save &&&As", the pair at 5 and 6 is
    // skipped and "&A" gives 'a'. A trailing "&" yields nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    return {};
}

// Every item of the menu has an access key, and no two share one.
void expectOwnAccessKeys(const QMenu *menu, const QString &where)
{
    QMap<QChar, QString> taken;
    for (const QAction *a : menu->actions()) {
        // Separators carry no text. An item without a key is reported and then left out of the
        // clash check.
        if (a->isSeparator())
            continue;
        const QChar key = accessKey(a->text());
        EXPECT_FALSE(key.isNull()) << where.toStdString() << ": \"" << a->text().toStdString() << "\" has no access key";
        if (key.isNull())
            continue;
        EXPECT_FALSE(taken.contains(key)) << where.toStdString() << ": \"" << a->text().toStdString() << "\" and \""
                                          << taken.value(key).toStdString() << "\" share " << QString(key).toStdString();
        taken.insert(key, a->text());
    }
}

// Checks the wall menu, each note window menu, and the note menus' titles taken together, in both
// languages.
TEST_F(LanguageStartup, EveryMenuHasOneAccessKeyPerItemInEveryLanguage)
{
    {
        auto first = start(QLocale(QLocale::English, QLocale::UnitedStates), QString());
        first->notes().createDatabase(m_database);
        first->close();
    }
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        auto window = start(locale, m_database);
        const QString language = locale.name();
        std::unique_ptr<QMenu> wall(window->buildWallMenu());
        expectOwnAccessKeys(wall.get(), language + QStringLiteral(" wall menu"));
        window->folderClick(0);
        NoteWindow *note = window->noteWindow();
        ASSERT_NE(note, nullptr);
        QMenu bar;
        for (const NoteMenuRow &row : noteMenus()) {
            QMenu *menu = note->menu(row.menu);
            // The titles gathered in bar are checked against one another, so no two note menus
            // share a key.
            bar.addAction(menu->title());
            expectOwnAccessKeys(menu, language + QStringLiteral(" ") + menu->title());
        }
        expectOwnAccessKeys(&bar, language + QStringLiteral(" menu bar"));
        window->close();
    }
}

// A help page as its reader sees it: the text without its markup, on one line.
QString helpPageText(const QString &fileName)
{
    // The help page is read from the folder of the shipped options file.
    QFile file(QFileInfo(QStringLiteral(QUILLBOX_SHIPPED_INI)).dir().filePath(fileName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    QTextDocument page;
    page.setHtml(QString::fromUtf8(file.readAll()));
    // QTextDocument strips the markup, and simplified joins words broken over lines, so a name
    // split in the HTML still matches.
    return page.toPlainText().simplified();
}

// The words of a menu item as a page names them: no access key, no dots, no keys after a tab.
QString itemWords(const QString &text)
{
    QString words = text.section(QLatin1Char('\t'), 0, 0);
    // Removes each "&" not followed by another. "&&" therefore leaves one "&", and "&Save
    // As...\tCtrl+S" becomes "Save As".
    words.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (words.endsWith(QLatin1String("...")))
        words.chop(3);
    return words.trimmed();
}

// Every item of the wall's menu and of the note window (menus, items, toolbar) and every caption
// of a dialog, by where it stands, with its text.
QMap<QString, QString> shownItems(MainWindow &window)
{
    // Keys name places, not texts, such as "wall|0", "menu|File", "menu File|2", "toolbar|<key>"
    // and "info|title", so the same key points to the same item in both languages.
    QMap<QString, QString> items;
    const auto addMenu = [&items](const QMenu *menu, const QString &where) {
        int n = 0;
        // n counts only non-separator items, so indexes match as long as both languages have the
        // same items.
        for (const QAction *a : menu->actions())
            if (!a->isSeparator())
                items.insert(where + QLatin1Char('|') + QString::number(n++), a->text());
    };
    std::unique_ptr<QMenu> wall(window.buildWallMenu());
    addMenu(wall.get(), QStringLiteral("wall"));
    window.folderClick(0);
    NoteWindow *note = window.noteWindow();
    EXPECT_NE(note, nullptr);
    // Without a note window, only the wall items are returned.
    if (!note)
        return items;
    for (const NoteMenuRow &row : noteMenus()) {
        const QString name = QString::fromLatin1(row.name);
        items.insert(QStringLiteral("menu|") + name, note->menu(row.menu)->title());
        addMenu(note->menu(row.menu), QStringLiteral("menu ") + name);
    }
    for (const NoteToolbarRow &row : noteToolbar())
        items.insert(QStringLiteral("toolbar|") + QString::number(row.key), note->toolbarButton(row.command)->toolTip());
    SystemInformationDialog info(&window);
    info.fill(QString(), QString(), window.catalogue());
    for (const QLabel *label : info.findChildren<QLabel *>())
        if (label->property("index").toInt() == 0 && label->objectName().startsWith(QLatin1String("lbl"))
            && label->text().endsWith(QLatin1Char(':')))
            items.insert(QStringLiteral("info|") + label->objectName(), label->text());
    items.insert(QStringLiteral("info|title"), info.windowTitle());
    return items;
}

TEST_F(LanguageStartup, EveryItemHasItsGermanTextAndEachHelpPageNamesEveryMenuItem)
{
    {
        auto first = start(QLocale(QLocale::English, QLocale::UnitedStates), QString());
        first->notes().createDatabase(m_database);
        first->close();
    }
    const auto itemsIn = [this](const QLocale &locale) {
        auto window = start(locale, m_database);
        const QMap<QString, QString> items = shownItems(*window);
        window->close();
        return items;
    };
    const QMap<QString, QString> englishItems = itemsIn(QLocale(QLocale::English, QLocale::UnitedStates));
    const QMap<QString, QString> germanItems = itemsIn(QLocale(QLocale::German, QLocale::Germany));
    // The keys are joined into strings so a failure prints both lists side by side.
    ASSERT_EQ(germanItems.keys().join(QLatin1Char(' ')).toStdString(), englishItems.keys().join(QLatin1Char(' ')).toStdString());
    // Words both languages write alike.
    const QStringList same = {QStringLiteral("&Format"), QStringLiteral("&Information")};
    for (auto it = englishItems.cbegin(); it != englishItems.cend(); ++it) {
        if (!same.contains(it.value())) {
            EXPECT_NE(germanItems.value(it.key()), it.value()) << it.key().toStdString() << " has no German text";
        }
    }
    const struct
    {
        const char *page;
        // The page table holds references to the two maps, which live until the test ends.
        const QMap<QString, QString> &items;
    } pages[] = {{"quillbox.html", englishItems}, {"quillbox.1031.html", germanItems}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.page);
        const QString text = helpPageText(QString::fromLatin1(p.page));
        for (auto it = p.items.cbegin(); it != p.items.cend(); ++it) {
            // Dialog captions are not looked for in the help pages; all other items are matched by
            // their words, ignoring case.
            if (!it.key().startsWith(QLatin1String("info|"))) {
                EXPECT_TRUE(text.contains(itemWords(it.value()), Qt::CaseInsensitive))
                    << p.page << " does not name \"" << itemWords(it.value()).toStdString() << "\"";
            }
        }
    }
}

}
