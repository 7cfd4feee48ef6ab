/*
 * Exercises LanguageCatalogue against options files written into a temporary directory. Each test
 * writes INI text, sets the process default locale and builds a catalogue from that file. It then
 * checks the language list, the active language, numbered resource texts and their escapes, the
 * texts pushed into a window's controls and menus, and what is written back to the file. The
 * window tests share one two-language file and a TestWindow whose controls carry object names and
 * an index property, which the file's keys address.
 */
#include "i18n/LanguageCatalogue.h"
#include "tests/support/TestEnvironment.h"
#include "util/MessageId.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

class Catalogue : public ::testing::Test
{
protected:
    // Declared before m_ini, so the directory exists when m_ini's initializer asks it for a path.
    QTemporaryDir m_dir;
    QString m_ini = m_dir.filePath(QStringLiteral("quillbox.INI"));
    // Taken when the fixture is built, before any test sets a locale. TearDown puts it back
    // because load() changes the default locale for the whole process.
    QLocale m_savedLocale;

    void TearDown() override { QLocale::setDefault(m_savedLocale); }

    // Each call rewrites the same file, so a catalogue built earlier in a test now points at the
    // new text. The locale is set before construction because the active language is expected to
    // follow it from there.
    std::unique_ptr<LanguageCatalogue> load(const QByteArray &text, QLocale::Language language = QLocale::English,
                                           QLocale::Territory territory = QLocale::UnitedStates)
    {
        QLocale::setDefault(QLocale(language, territory));
        TestEnvironment::writeFile(m_ini, text);
        return std::make_unique<LanguageCatalogue>(m_ini);
    }
};

// The shipped options file holds each message's English under its number and
// a German text beside it, and no text it ships goes without a name here.
TEST_F(Catalogue, EveryMessageIsTheShippedTextOfItsNumber)
{
    QFile shipped(QStringLiteral(QUILLBOX_SHIPPED_INI));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray options = shipped.readAll();
    // A default distinct from every expected text, so a number the file lacks fails the comparison
    // instead of passing through a fallback.
    const QString none = QStringLiteral("<none>");
    {
        // Scoped so the English catalogue is destroyed before the file is written again for the
        // German one.
        auto english = load(options);
        for (const MessageId id : allMessages()) {
            SCOPED_TRACE(resourceNumber(id));
            EXPECT_EQ(english->getResourceString(resourceNumber(id), none), englishText(id));
        }
        // One past the highest message number must find nothing, so the file ships no text that
        // lacks a MessageId.
        EXPECT_EQ(english->getResourceString(resourceNumber(allMessages().last()) + 1, none), none);
    }
    // For German, only the presence of a text for every number is checked, not its wording.
    auto german = load(options, QLocale::German, QLocale::Germany);
    for (const MessageId id : allMessages()) {
        SCOPED_TRACE(resourceNumber(id));
        EXPECT_NE(german->getResourceString(resourceNumber(id), none), none);
    }
}

TEST_F(Catalogue, LanguageListAndActiveLanguage)
{
    // Each row holds the file text, the locale, the expected comma-joined ID list and the expected
    // active ID. IDn is read from 1 up to the first missing or non-numeric entry, so rows 2 and 3
    // drop 1040. A repeated ID is listed once (last row), and 1033 is appended only when the file
    // does not list it (rows 6 and 7).
    const struct
    {
        const char *file;
        QLocale::Language language;
        QLocale::Territory territory;
        const char *ids;
        const char *active;
    } cases[] = {
        {"[Languages]\nID1=1031\nID2=1036\nActive=2\n", QLocale::English, QLocale::UnitedStates, "1031,1036,1033", "1036"},
        {"[Languages]\nID1=1031\nID3=1040\n", QLocale::English, QLocale::UnitedStates, "1031,1033", "1031"},
        {"[Languages]\nID1=1031\nID2=abc\nID3=1040\n", QLocale::English, QLocale::UnitedStates, "1031,1033", "1031"},
        {"[LanguageMapping]\nID2055=1031\n", QLocale::German, QLocale::Switzerland, "1033", "1031"},
        {"", QLocale::German, QLocale::Switzerland, "1033", "1033"},
        {"[Languages]\nActive=0\nID1=1031\nID2=1033\n", QLocale::German, QLocale::Germany, "1031,1033", "1031"},
        {"[Languages]\nActive=0\nID1=1031\nID2=1033\n", QLocale::French, QLocale::France, "1031,1033", "1033"},
        {"[Languages]\nActive=9\nID1=1031\nID2=1031\n", QLocale::English, QLocale::UnitedStates, "1031,1033", "1033"},
    };
    // Active is a 1-based position. A missing key gives the first ID, and 0 follows the locale:
    // German/Germany gives 1031 and French/France falls back to 1033. Position 9 is out of range
    // and gives 1033. In the mapping row, the locale's number 2055 maps to an active 1031 that is
    // not listed.
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "file \"" << c.file << "\" under " << QLocale(c.language, c.territory).name().toStdString());
        auto cat = load(c.file, c.language, c.territory);
        EXPECT_EQ(cat->languageIDs().join(QLatin1Char(',')), QString::fromLatin1(c.ids));
        EXPECT_EQ(cat->activeLanguageId(), QString::fromLatin1(c.active));
    }
    // Name1 is trimmed. ID2 has no Name2, so its name is the key name itself, and 1033 answers
    // English.
    auto cat = load("[Languages]\nID1=1031\nName1=  Deutsch \nID2=1036\n");
    EXPECT_EQ(cat->languageName(QStringLiteral("1031")), QStringLiteral("Deutsch"));
    EXPECT_EQ(cat->languageName(QStringLiteral("1036")), QStringLiteral("Name2"));
    EXPECT_EQ(cat->languageName(QStringLiteral("1033")), QStringLiteral("English"));
}

// The shipped file numbers its texts past one hundred; each of them is found.
TEST_F(Catalogue, ResourcesAreReadPastOneHundred)
{
    // Keys run unbroken from 1 to 250, so only reading past 100 is under test here, not the gap
    // rule.
    QByteArray file = "[Languages]\nID1=1031\n[Language_1031]\n";
    for (int n = 1; n <= 250; ++n)
        file += "Resource" + QByteArray::number(n) + "=Text " + QByteArray::number(n) + "\n";
    auto cat = load(file);
    // Samples each side of 100 and the last one; the English default would show if reading stopped
    // early.
    for (int n : {1, 100, 101, 122, 250})
        EXPECT_EQ(cat->getResourceString(n, QStringLiteral("English")), QStringLiteral("Text %1").arg(n)) << n;
}

TEST_F(Catalogue, ResourcesStopAtTheFirstGapAndUnescape)
{
    // Resource6 to Resource8 are missing, so reading stops after 5 and Resource9 is never taken.
    auto cat = load("[Languages]\nID1=1031\n[Language_1031]\n"
                    "Resource1=Fehler\nResource2=Line1<CRLF>Line2<TAB>End\nResource3=a<cr>b\nResource4=x\nResource5=y\n"
                    "Resource9=neun\n");
    // Asked first, past the gap: the texts before it are no different for being asked later.
    EXPECT_EQ(cat->getResourceString(9, QStringLiteral("Not enough")), QStringLiteral("Not enough"));
    EXPECT_EQ(cat->getResourceString(5, QString()), QStringLiteral("y"));
    EXPECT_EQ(cat->getResourceString(1, QStringLiteral("Error")), QStringLiteral("Fehler"));
    // <CRLF> and <TAB> become the control characters they name.
    EXPECT_EQ(cat->getResourceString(2, QString()), QStringLiteral("Line1\r\nLine2\tEnd"));
    EXPECT_EQ(cat->getResourceString(3, QString()), QStringLiteral("a<cr>b"));  // escapes are case-sensitive
    EXPECT_EQ(cat->getResourceString(9, QStringLiteral("Not enough")), QStringLiteral("Not enough"));
    // Numbers start at 1, so 0 gives the default.
    EXPECT_EQ(cat->getResourceString(0, QStringLiteral("zero")), QStringLiteral("zero"));
    // An absent number returns the default, and the default is unescaped like a text from the
    // file.
    EXPECT_EQ(cat->getResourceString(17, QStringLiteral("Pass<TAB>word")), QStringLiteral("Pass\tword"));
    // <NULL> becomes a single NUL character; unescapeText is called without a catalogue.
    EXPECT_EQ(LanguageCatalogue::unescapeText(QStringLiteral("<NULL>")), QString(QChar(0)));
    EXPECT_EQ(LanguageCatalogue::unescapeText(QStringLiteral("<CR><LF>")), QStringLiteral("\r\n"));
}

// A small window with the kinds of controls the catalogue translates.
struct TestWindow
{
    // Declared first, so the window exists before the widgets below take it as their parent and
    // are owned by it.
    QMainWindow window;
    QLabel *label = new QLabel(QStringLiteral("Name:"), &window);
    QLineEdit *edit = new QLineEdit(QStringLiteral("typed"), &window);
    QPushButton *ok = new QPushButton(QStringLiteral("&OK"), &window);
    QPushButton *cancel = new QPushButton(QStringLiteral("&Cancel"), &window);
    // The File menu holds, in order, the open action, a separator and the language entry.
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    QAction *open = file->addAction(QStringLiteral("&Open"));
    QAction *separator = file->addSeparator();
    QAction *lang = file->addAction(QStringLiteral("Language"));

    TestWindow()
    {
        // Object names and index properties make up the keys in kTwoLanguages: the form name, then
        // the control name, then an index where several controls share a name.
        window.setObjectName(QStringLiteral("frmTest"));
        window.setWindowTitle(QStringLiteral("Test window"));
        label->setObjectName(QStringLiteral("lblName"));
        label->setToolTip(QStringLiteral("the name"));
        edit->setObjectName(QStringLiteral("txtName"));
        ok->setObjectName(QStringLiteral("cmdButton"));
        ok->setProperty("index", 0);
        // Both buttons share one name and differ only by index, so frmTest|cmdButton|0 reaches OK
        // alone.
        cancel->setObjectName(QStringLiteral("cmdButton"));
        cancel->setProperty("index", 1);
        open->setObjectName(QStringLiteral("mnuFile"));
        open->setProperty("index", 0);
        // The separator is mnuFile element 1, so frmTest|mnuFile|1 addresses it.
        separator->setObjectName(QStringLiteral("mnuFile"));
        separator->setProperty("index", 1);
        lang->setObjectName(QStringLiteral("mnuLanguage"));
        lang->setProperty("index", 0);
        // Hidden at design time; the import is expected to show it because Menu1 names it.
        lang->setVisible(false);
    }
};

// Active=1 selects 1031. Menu1 and Menu2 bind the two languages to mnuLanguage elements 0 and 1,
// and TestWindow has only element 0. The 1031 section also carries keys that must change nothing:
// an unindexed cmdButton, a text for the separator and a control the window lacks. The 1036
// section translates only Resource1 and Cancel.
const QByteArray kTwoLanguages =
    "[Languages]\nActive=1\nID1=1031\nMenu1=frmTest|mnuLanguage|0\nID2=1036\nMenu2=frmTest|mnuLanguage|1\n"
    "[Language_1031]\nResource1=Fehler\nfrmTest=Testfenster <TAB>\nfrmTest|lblName=Name (de):\nfrmTest|lblName|ToolTip=der Name\n"
    "frmTest|txtName=getippt\nfrmTest|cmdButton|0=&OK (de)\nfrmTest|cmdButton=Nie\nfrmTest|mnuFile|0=&Öffnen\n"
    "frmTest|mnuFile|1=nie\nfrmTest|lblUnknown=x\n"
    "[Language_1036]\nResource1=Erreur\nfrmTest|cmdButton|1=&Annuler\n";

TEST_F(Catalogue, WindowTextsByNameIndexAndToolTip)
{
    auto cat = load(kTwoLanguages);
    TestWindow w;
    cat->importEntries(&w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Testfenster <TAB>"));  // window texts stay literal
    EXPECT_EQ(w.label->text(), QStringLiteral("Name (de):"));
    EXPECT_EQ(w.label->toolTip(), QStringLiteral("der Name"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("getippt"));
    EXPECT_EQ(w.ok->text(), QStringLiteral("&OK (de)"));
    EXPECT_EQ(w.cancel->text(), QStringLiteral("&Cancel"));  // the key without index fits no element
    EXPECT_EQ(w.open->text(), QStringLiteral("&Öffnen"));
    // The separator keeps its role and shows no text, although the file holds one for its key.
    EXPECT_TRUE(w.separator->isSeparator());
    EXPECT_EQ(w.separator->text(), QString());

    // Language menus: element 0 exists, element 1 is made; both carry their ID.
    EXPECT_TRUE(w.lang->isVisible());
    EXPECT_EQ(w.lang->property("tag").toString(), QStringLiteral("1031"));
    EXPECT_TRUE(w.lang->isChecked());
    // The made element is found among the File menu's actions by name and index, which shows it
    // joins the same menu as element 0.
    QAction *french = nullptr;
    for (QAction *a : w.file->actions())
        if (a->objectName() == QLatin1String("mnuLanguage") && a->property("index").toInt() == 1)
            french = a;
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->property("tag").toString(), QStringLiteral("1036"));
    EXPECT_FALSE(french->isChecked());
}

TEST_F(Catalogue, SwitchingLanguageBringsBackDesignTextsWhereTheNewOneIsSilent)
{
    auto cat = load(kTwoLanguages);
    TestWindow w;
    cat->importEntries(&w.window);
    EXPECT_EQ(cat->getResourceString(1, QStringLiteral("Error")), QStringLiteral("Fehler"));
    // The switch reapplies the window: texts the 1036 section lacks return to their design values
    // instead of keeping the German ones.
    cat->setActiveLanguageId(QStringLiteral("1036"));
    EXPECT_EQ(cat->getResourceString(1, QStringLiteral("Error")), QStringLiteral("Erreur"));
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Test window"));
    EXPECT_EQ(w.label->text(), QStringLiteral("Name:"));
    EXPECT_EQ(w.label->toolTip(), QStringLiteral("the name"));
    EXPECT_EQ(w.ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(w.cancel->text(), QStringLiteral("&Annuler"));
    EXPECT_EQ(w.open->text(), QStringLiteral("&Open"));

    // This file has no 1033 section, so Cancel returns to its design text and Resource1 to the
    // caller's default.
    cat->setActiveLanguageId(QStringLiteral("1033"));
    EXPECT_EQ(w.cancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(cat->getResourceString(1, QStringLiteral("Error")), QStringLiteral("Error"));

    // An unlisted language changes nothing.
    cat->setActiveLanguageId(QStringLiteral("1040"));
    EXPECT_EQ(cat->activeLanguageId(), QStringLiteral("1033"));
}

TEST_F(Catalogue, FormStringsAreKeptOnlyWhileAskedFor)
{
    auto cat = load(kTwoLanguages);
    TestWindow w;
    cat->importEntries(&w.window);
    // Storing is off at first, so the import kept nothing.
    EXPECT_EQ(cat->formString(QStringLiteral("frmTest|lblName")), QString());
    cat->setStoreFormStrings(true);
    // Imported again because strings are kept only by imports done while storing is on.
    cat->importEntries(&w.window);
    EXPECT_EQ(cat->formString(QStringLiteral("frmTest|lblName")), QStringLiteral("Name (de):"));
    cat->setActiveLanguageId(QStringLiteral("1036"));
    // Emptied by the change, then filled again by the refresh with what now shows.
    EXPECT_EQ(cat->formString(QStringLiteral("frmTest|lblName")), QStringLiteral("Name:"));
}

TEST_F(Catalogue, SelectionIsSavedOnlyWhenAskedAndLanguageNamesComeFromTheLocale)
{
    {
        // Each load rewrites kTwoLanguages, so the second block starts again from Active=1.
        auto cat = load(kTwoLanguages);
        cat->setActiveLanguageId(QStringLiteral("1036"));
    }
    // Active=2 is 1036's position in the list; without setSaveLanguageSelection the switch leaves
    // the file as written.
    EXPECT_FALSE(TestEnvironment::readFile(m_ini).contains("Active=2"));
    {
        auto cat = load(kTwoLanguages);
        cat->setSaveLanguageSelection(true);
        cat->setActiveLanguageId(QStringLiteral("1036"));
    }
    EXPECT_TRUE(TestEnvironment::readFile(m_ini).contains("Active=2"));

    auto cat = load("", QLocale::German, QLocale::Switzerland);
    int lcid = 0;
    // An lcid of 0 asks about the current locale; the call writes that locale's number, 2055, back
    // into it.
    EXPECT_EQ(cat->getLanguageName(lcid), QStringLiteral("German"));
    EXPECT_EQ(lcid, 2055);
    lcid = 1036;
    EXPECT_EQ(cat->getLanguageName(lcid), QStringLiteral("French"));
    EXPECT_EQ(cat->getDefaultLcid(), QStringLiteral("2055"));
}

TEST_F(Catalogue, MissingFileLeavesEverythingEnglish)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Built directly, so no file is written; the German locale alone adds no language.
    LanguageCatalogue cat(m_dir.filePath(QStringLiteral("missing.INI")));
    EXPECT_EQ(cat.languageIDs(), QStringList{QStringLiteral("1033")});
    EXPECT_EQ(cat.activeLanguageId(), QStringLiteral("1033"));
    TestWindow w;
    cat.importEntries(&w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Test window"));
    EXPECT_EQ(cat.getResourceString(7, QStringLiteral("is writeprotected!")), QStringLiteral("is writeprotected!"));
}

}
