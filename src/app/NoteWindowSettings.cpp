/*
 * Reads the wrap and spelling switches from the Configuration section when a note window is set
 * up, and writes each one back whenever the window reports a change. The dictionary is the one
 * Speller::bestFor picks for the language's name among those installed in the default folders.
 */
#include "app/NoteWindowSettings.h"

#include "notewindow/NoteWindow.h"
#include "platform/core/Speller.h"
#include "util/ProgramServices.h"

namespace {
// A missing key reads as "1", so both switches start on; only "0" after trimming is off, so " 0 "
// is off and "2" is on.
bool isOn(ProgramServices &services, const QString &key)
{
    return services.settings().read(QStringLiteral("Configuration"), key, QStringLiteral("1")).trimmed()
           != QLatin1String("0");
}

void keep(ProgramServices &services, const QString &key, bool on)
{
    // Whether the write succeeded is not checked.
    static_cast<void>(services.settings().write(QStringLiteral("Configuration"), key,
                                                on ? QStringLiteral("1") : QStringLiteral("0")));
}
}

QString NoteWindowSettings::dictionaryFor(const QLocale &language, const QStringList &installed)
{
    return Speller::bestFor(language.name(), installed);
}

QString NoteWindowSettings::installedDictionaryFor(const QLocale &language)
{
    return dictionaryFor(language, Speller::installed(Speller::defaultFolders()));
}

void NoteWindowSettings::apply(NoteWindow &window, ProgramServices &services, const QLocale &language,
                               const QString &dataFolder, const NoteSpelling::Dictionaries &dictionaries)
{
    // Long lines wrap unless the user turned it off; the choice is kept for the next start.
    window.setWrapLines(isOn(services, QStringLiteral("WrapLines")));
    // The folders are listed once and serve both the installed list and the window.
    const QStringList folders = Speller::defaultFolders();
    const QStringList installed = Speller::installed(folders);
    window.setSpelling(isOn(services, QStringLiteral("Spelling")), dictionaryFor(language, installed), installed,
                       folders, dataFolder + QStringLiteral("/spelling-words.txt"), dictionaries);
    // The window is the connections' context, so they end with it; services is held by reference
    // and has to outlive the window.
    QObject::connect(&window, &NoteWindow::spellingChanged, &window,
                     [&services](bool on) { keep(services, QStringLiteral("Spelling"), on); });
    QObject::connect(&window, &NoteWindow::wrapLinesChanged, &window,
                     [&services](bool wrap) { keep(services, QStringLiteral("WrapLines"), wrap); });
}
