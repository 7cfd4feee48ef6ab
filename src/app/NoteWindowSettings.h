#pragma once

#include "notewindow/NoteSpelling.h"

#include <QLocale>
#include <QString>
#include <QStringList>

class NoteWindow;
class ProgramServices;

// The user's wrap and spelling choices for the note window: read from the settings when it is made,
// kept there when the user changes them; spelling in the language of Quillbox where a dictionary
// for it is installed.
namespace NoteWindowSettings {
QString dictionaryFor(const QLocale &language, const QStringList &installed);
QString installedDictionaryFor(const QLocale &language);
void apply(NoteWindow &window, ProgramServices &services, const QLocale &language, const QString &dataFolder,
           const NoteSpelling::Dictionaries &dictionaries);
}
