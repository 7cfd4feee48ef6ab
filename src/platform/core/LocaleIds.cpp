/*
 * Maps between Windows LCIDs and QLocale language and territory pairs through one fixed table,
 * which every function scans from the top. lcidFor prefers an exact language and territory match,
 * then the first listed entry of the language, then 1033. The other two look an LCID up and fall
 * back to the C locale or an empty string.
 */
#include "platform/core/LocaleIds.h"

namespace LocaleIds {

namespace {
// One table row: an LCID and the QLocale pair it maps to in both directions.
struct Entry
{
    int lcid;
    QLocale::Language language;
    QLocale::Territory territory;
};

// The first entry of a language is its main LCID.
constexpr Entry kTable[] = {
    {1033, QLocale::English, QLocale::UnitedStates},
    {2057, QLocale::English, QLocale::UnitedKingdom},
    {3081, QLocale::English, QLocale::Australia},
    {4105, QLocale::English, QLocale::Canada},
    {6153, QLocale::English, QLocale::Ireland},
    {5129, QLocale::English, QLocale::NewZealand},
    {1031, QLocale::German, QLocale::Germany},
    {2055, QLocale::German, QLocale::Switzerland},
    {3079, QLocale::German, QLocale::Austria},
    {4103, QLocale::German, QLocale::Luxembourg},
    {5127, QLocale::German, QLocale::Liechtenstein},
    {1036, QLocale::French, QLocale::France},
    {2060, QLocale::French, QLocale::Belgium},
    {3084, QLocale::French, QLocale::Canada},
    {4108, QLocale::French, QLocale::Switzerland},
    {1040, QLocale::Italian, QLocale::Italy},
    {2064, QLocale::Italian, QLocale::Switzerland},
    {3082, QLocale::Spanish, QLocale::Spain},
    {2058, QLocale::Spanish, QLocale::Mexico},
    {1043, QLocale::Dutch, QLocale::Netherlands},
    {2067, QLocale::Dutch, QLocale::Belgium},
    {1046, QLocale::Portuguese, QLocale::Brazil},
    {2070, QLocale::Portuguese, QLocale::Portugal},
    {1030, QLocale::Danish, QLocale::Denmark},
    {1053, QLocale::Swedish, QLocale::Sweden},
    {1044, QLocale::NorwegianBokmal, QLocale::Norway},
    {1035, QLocale::Finnish, QLocale::Finland},
    {1045, QLocale::Polish, QLocale::Poland},
    {1029, QLocale::Czech, QLocale::CzechRepublic},
    {1038, QLocale::Hungarian, QLocale::Hungary},
    {1049, QLocale::Russian, QLocale::Russia},
    {1032, QLocale::Greek, QLocale::Greece},
    {1055, QLocale::Turkish, QLocale::Turkey},
    {1041, QLocale::Japanese, QLocale::Japan},
    {1042, QLocale::Korean, QLocale::SouthKorea},
    {2052, QLocale::Chinese, QLocale::China},
    {1028, QLocale::Chinese, QLocale::Taiwan},
};
}

int lcidFor(const QLocale &locale)
{
    // 0 means no row of the language has been seen yet; no table LCID is 0. Example: English with
    // India passes all six English rows without a territory match and returns 1033, the first.
    // French with Canada returns 3084 at once.
    int languageMatch = 0;
    for (const Entry &e : kTable) {
        if (e.language != locale.language())
            continue;
        if (e.territory == locale.territory())
            return e.lcid;
        if (!languageMatch)
            languageMatch = e.lcid;
    }
    return languageMatch ? languageMatch : 1033;
}

QLocale localeFor(int lcid)
{
    // Each LCID appears once in the table, so the first match is the only one. 0, or any other
    // unlisted number, gives QLocale::c().
    for (const Entry &e : kTable)
        if (e.lcid == lcid)
            return QLocale(e.language, e.territory);
    return QLocale::c();
}

QString englishLanguageName(int lcid)
{
    for (const Entry &e : kTable)
        if (e.lcid == lcid)
            return QLocale::languageToString(e.language);
    return {};
}

}
