#pragma once

#include <QLocale>
#include <QString>

// Windows locale identifiers (LCID) and the locales they stand for.
namespace LocaleIds {

// The LCID of a locale: its language and country when listed, else the
// language's main LCID, else 1033.
int lcidFor(const QLocale &locale);
// The locale of an LCID; the C locale when unknown.
QLocale localeFor(int lcid);
// English name of the LCID's language ("German"); empty when unknown.
QString englishLanguageName(int lcid);

}
