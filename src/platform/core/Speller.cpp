/*
 * Finds installed Hunspell dictionaries, picks one for a locale, and wraps one loaded dictionary
 * for checking words, giving suggestions and adding the user's words. The library is opened with
 * dlopen on first need, and its calls are resolved once into a static table. Every method reaches
 * that table through hunspell(), which is null when anything was missing. Each Speller owns one
 * Hunhandle, and the handle's deleter calls the library's destroy. Words cross into Hunspell
 * converted to and from the dictionary's own encoding, which is read once at load.
 */
#include "platform/core/Speller.h"

#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.h>

#include <dlfcn.h>

namespace {
// Hunspell is loaded with the first dictionary, not with the program: a start
// that opens no note maps none of it.
struct HunspellCalls
{
    decltype(&Hunspell_create) create = nullptr;
    decltype(&Hunspell_destroy) destroy = nullptr;
    decltype(&Hunspell_get_dic_encoding) encoding = nullptr;
    decltype(&Hunspell_spell) spell = nullptr;
    decltype(&Hunspell_suggest) suggest = nullptr;
    decltype(&Hunspell_free_list) freeList = nullptr;
    decltype(&Hunspell_add) add = nullptr;
};

// Casts the dlsym result to the call's pointer type; false when the symbol is absent.
template <typename Call>
bool resolve(void *library, const char *name, Call *call)
{
    *call = reinterpret_cast<Call>(::dlsym(library, name));
    return *call != nullptr;
}

// Null when the library or one of its calls is missing (then no dictionary loads).
const HunspellCalls *hunspell()
{
    // A function-local static, so the load and the lookups happen once, on the first call, and C++
    // makes that initialisation thread-safe.
    static const HunspellCalls calls = [] {
        HunspellCalls c;
        // Never unloaded: dictionaries may be made again at any time.
        void *library = ::dlopen(QUILLBOX_HUNSPELL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qWarning("Spelling is off: %s", ::dlerror());
            return c;
        }
        // The && chain stops at the first missing symbol; the partly filled c is then dropped by
        // returning an empty table below.
        if (resolve(library, "Hunspell_create", &c.create) && resolve(library, "Hunspell_destroy", &c.destroy)
            && resolve(library, "Hunspell_get_dic_encoding", &c.encoding) && resolve(library, "Hunspell_spell", &c.spell)
            && resolve(library, "Hunspell_suggest", &c.suggest) && resolve(library, "Hunspell_free_list", &c.freeList)
            && resolve(library, "Hunspell_add", &c.add))
            return c;
        qWarning("Spelling is off: %s lacks a call Quillbox uses.", QUILLBOX_HUNSPELL_LIBRARY);
        return HunspellCalls{};
    }();
    // create is non-null only in a fully resolved table, so it marks success.
    return calls.create ? &calls : nullptr;
}
}

void Speller::CloseDictionary::operator()(Hunhandle *handle) const
{
    // unique_ptr calls this only for a non-null handle, which exists only when hunspell() returned
    // a table, so the table is there.
    hunspell()->destroy(handle);
}

QStringList Speller::defaultFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/local/share/hunspell")};
}

QStringList Speller::installed(const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // A name counts only when a readable .dic has an .aff beside it. A name found in two
        // folders, such as en_US in both defaults, is listed once.
        for (const QString &dic : FileSystem::entriesMatching(dir, u"*.dic", QDir::Files | QDir::Readable)) {
            const QString name = QFileInfo(dic).completeBaseName();
            if (QFileInfo::exists(dir.filePath(name + QStringLiteral(".aff"))) && !names.contains(name))
                names << name;
        }
    }
    names.sort();
    return names;
}

QString Speller::bestFor(const QString &localeName, const QStringList &installed)
{
    if (installed.contains(localeName))
        return localeName;
    // "de_AT" gives language "de"; a name without '_' is its own language.
    const QString language = localeName.section(QLatin1Char('_'), 0, 0);
    // The language's home country first (en_US, de_DE, fr_FR), then any of it.
    const QString home = language == QLatin1String("en") ? QStringLiteral("en_US")
                                                         : language + QLatin1Char('_') + language.toUpper();
    // For "de_AT" not installed, this tries "de_DE", then the first "de_*" in the list's order;
    // "en_GB" tries "en_US".
    if (installed.contains(home))
        return home;
    for (const QString &name : installed)
        if (name.section(QLatin1Char('_'), 0, 0) == language)
            return name;
    return {};
}

Speller::Speller(const QString &name, const QStringList &folders) : m_name(name)
{
    // Only the first folder holding both files is used; if its load fails, later folders are not
    // tried.
    for (const QString &folder : folders) {
        const QString aff = QDir(folder).filePath(name + QStringLiteral(".aff"));
        const QString dic = QDir(folder).filePath(name + QStringLiteral(".dic"));
        if (QFileInfo::exists(aff) && QFileInfo::exists(dic)) {
            const HunspellCalls *calls = hunspell();
            // Without the library the handle stays null and isValid() is false.
            if (!calls)
                break;
            m_hunspell.reset(calls->create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData()));
            if (m_hunspell)
                m_encoding = QByteArray(calls->encoding(m_hunspell.get()));
            break;
        }
    }
}

Speller::~Speller() = default;

namespace {
// Words go to Hunspell in its dictionary's encoding (UTF-8 or an ISO 8859 one).
std::string toDictionary(const QString &word, const QByteArray &encoding)
{
    // Empty or UTF-8 needs no conversion, because toStdString yields UTF-8.
    if (encoding.isEmpty() || encoding.compare("UTF-8", Qt::CaseInsensitive) == 0)
        return word.toStdString();
    QStringEncoder encode(encoding.constData());
    // An encoding name Qt does not know falls back to UTF-8 bytes.
    const QByteArray bytes = encode.isValid() ? QByteArray(encode(word)) : word.toUtf8();
    return bytes.toStdString();
}

QString fromDictionary(const std::string &word, const QByteArray &encoding)
{
    if (encoding.isEmpty() || encoding.compare("UTF-8", Qt::CaseInsensitive) == 0)
        return QString::fromStdString(word);
    QStringDecoder decode(encoding.constData());
    // As in toDictionary, an unknown encoding name is read as UTF-8.
    return decode.isValid() ? QString(decode(QByteArray::fromStdString(word))) : QString::fromStdString(word);
}
}

bool Speller::isCheckable(const QString &word)
{
    // Single characters are never checked.
    if (word.size() < 2)
        return false;
    bool letters = false, lower = false;
    for (const QChar c : word) {
        if (c.isDigit())
            return false;  // "mp3", "2nd", "B52"
        if (c == QLatin1Char('@') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return false;  // mail and web addresses
        letters = letters || c.isLetter();
        // "NASA" has letters but no lower case, so it is not checked; "Nasa" is.
        lower = lower || c.isLower();
    }
    // ALL CAPITALS are names and abbreviations more often than mistakes.
    return letters && lower;
}

bool Speller::isCorrect(const QString &word) const
{
    // Without a dictionary every word passes, so an invalid Speller marks nothing.
    if (!m_hunspell || !isCheckable(word))
        return true;
    return hunspell()->spell(m_hunspell.get(), toDictionary(word, m_encoding).c_str()) != 0;
}

QStringList Speller::suggestions(const QString &word, int max) const
{
    QStringList out;
    if (!m_hunspell)
        return out;
    const HunspellCalls *calls = hunspell();
    char **list = nullptr;
    // Hunspell allocates the list. It is freed below with the full count, even when fewer than max
    // were copied.
    const int found = calls->suggest(m_hunspell.get(), &list, toDictionary(word, m_encoding).c_str());
    for (int i = 0; i < found && out.size() < max; ++i)
        out << fromDictionary(list[i], m_encoding);
    calls->freeList(m_hunspell.get(), &list, found);
    return out;
}

void Speller::addWord(const QString &word)
{
    // The word goes only into this handle's dictionary in memory.
    if (m_hunspell && !word.isEmpty())
        hunspell()->add(m_hunspell.get(), toDictionary(word, m_encoding).c_str());
}
