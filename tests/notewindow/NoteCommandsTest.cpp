/*
 * Checks the note window's command tables against the shipped options file. One test requires a
 * distinct stored key for every menu and command row. The parameterised test loads a copy of the
 * file in German or English and lets the catalogue fill a NoteWindow. It then compares each menu
 * title, action label and toolbar tooltip with the text stored under the row's key, or with the
 * row's English text when the key is absent.
 */
#include "controls/DrawnButton.h"
#include "i18n/LanguageCatalogue.h"
#include "notewindow/NoteCommands.h"
#include "notewindow/NoteWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>

namespace {

// One language section of an options file, read line by line as a translator writes it.
QHash<QString, QString> languageSection(const QString &path, const QString &id)
{
    QHash<QString, QString> entries;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    const QString header = QStringLiteral("[Language_") + id + QLatin1Char(']');
    bool inside = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Any line starting with '[' decides again whether the section is entered. Inside it,
        // lines starting with ';' and lines with no '=' are skipped, and the value is everything
        // after the first '=', so a value may itself hold '='.
        if (line.startsWith(QLatin1Char('[')))
            inside = line.trimmed() == header;
        else if (inside && !line.startsWith(QLatin1Char(';')) && line.contains(QLatin1Char('=')))
            entries.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return entries;
}

// Drops the shortcut that action texts carry after a tab; a text without a tab comes back whole.
QString withoutKeys(const QString &text)
{
    return text.section(QLatin1Char('\t'), 0, 0);
}

TEST(NoteCommands, EachHasAStoredKeyOfItsOwn)
{
    QSet<QString> keys;
    for (const NoteMenuRow &row : noteMenus())
        keys.insert(storedKey(row));
    for (const NoteCommandRow &row : noteCommands())
        keys.insert(storedKey(row));
    // Both tables go into one set, so its size equals the row count only if no two rows share a
    // stored key.
    EXPECT_EQ(keys.size(), static_cast<qsizetype>(noteMenus().size() + noteCommands().size()));
    // The row for command i must name command i, so the table follows the enum's order.
    for (std::size_t i = 0; i < kNoteCommandCount; ++i)
        EXPECT_EQ(static_cast<std::size_t>(noteCommand(static_cast<NoteCommand>(i)).command), i);
}

struct ShippedLanguage
{
    const char *name;
    const char *id;
    bool holdsEveryItem;  // false: English, built in, the section may leave items out
};

// Lets gtest print the parameter by its name in failure messages.
void PrintTo(const ShippedLanguage &language, std::ostream *out)
{
    *out << language.name;
}

class NoteCommandTexts : public ::testing::TestWithParam<ShippedLanguage>
{
};

// The options file as shipped, with the keys users' files hold: every menu, command and toolbar
// button shows the text its key gives in that language.
TEST_P(NoteCommandTexts, ComeFromTheShippedOptionsFileByTheirStoredKeys)
{
    QTemporaryDir dir;
    const QString options = dir.filePath(QStringLiteral("quillbox.INI"));
    // Working on a copy in a temporary directory leaves the shipped file as it is.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLBOX_SHIPPED_INI), options));
    const QString id = QString::fromLatin1(GetParam().id);
    LanguageCatalogue catalogue(options);
    catalogue.setActiveLanguageId(id);
    // If the id were rejected, every comparison below would be made against the wrong section.
    ASSERT_EQ(catalogue.activeLanguageId(), id);
    NoteWindow window;
    window.setCatalogue(&catalogue);
    catalogue.importEntries(&window);
    window.refreshTexts();

    const QHash<QString, QString> section = languageSection(options, id);
    // German must hold every key; for English a missing key is allowed, and the row's built-in
    // English text is expected instead.
    const auto expectText = [&](const QString &key, const char *english, const QString &shown) {
        const QString stored = QStringLiteral("frmFileInfo|") + key;
        if (GetParam().holdsEveryItem) {
            EXPECT_TRUE(section.contains(stored)) << stored.toStdString() << " is not in the file";
        }
        EXPECT_EQ(shown.toStdString(), section.value(stored, QString::fromUtf8(english)).toStdString()) << stored.toStdString();
    };
    for (const NoteMenuRow &row : noteMenus())
        expectText(storedKey(row), row.english, window.menu(row.menu)->title());
    for (const NoteCommandRow &row : noteCommands())
        expectText(storedKey(row), row.english, withoutKeys(window.action(row.command)->text()));
    // For example, row key 3 is stored as "ToolbarButton|3|ToolTip".
    for (const NoteToolbarRow &row : noteToolbar())
        expectText(QStringLiteral("ToolbarButton|") + QString::number(row.key) + QStringLiteral("|ToolTip"), row.tip,
                   window.toolbarButton(row.command)->toolTip());
}

// Names each instance after its language rather than an index.
INSTANTIATE_TEST_SUITE_P(Shipped, NoteCommandTexts,
                         ::testing::Values(ShippedLanguage{"German", "1031", true}, ShippedLanguage{"English", "1033", false}),
                         [](const ::testing::TestParamInfo<ShippedLanguage> &row) { return std::string(row.param.name); });

}
