#include "platform/core/Speller.h"

#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

QStringList Speller::defaultFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/local/share/hunspell")};
}

QStringList Speller::installed(const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders) {
        const QDir dir(folder);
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
    const QString language = localeName.section(QLatin1Char('_'), 0, 0);
    // The language's home country first (en_US, de_DE, fr_FR), then any of it.
    const QString home = language == QLatin1String("en") ? QStringLiteral("en_US")
                                                         : language + QLatin1Char('_') + language.toUpper();
    if (installed.contains(home))
        return home;
    for (const QString &name : installed)
        if (name.section(QLatin1Char('_'), 0, 0) == language)
            return name;
    return {};
}

Speller::Speller(const QString &name, const QStringList &folders) : m_name(name)
{
    for (const QString &folder : folders) {
        const QString aff = QDir(folder).filePath(name + QStringLiteral(".aff"));
        const QString dic = QDir(folder).filePath(name + QStringLiteral(".dic"));
        if (QFileInfo::exists(aff) && QFileInfo::exists(dic)) {
            m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
            m_encoding = QByteArray(m_hunspell->get_dic_encoding());
            break;
        }
    }
}

Speller::~Speller() = default;

namespace {
// Words go to Hunspell in its dictionary's encoding (UTF-8 or an ISO 8859 one).
std::string toDictionary(const QString &word, const QByteArray &encoding)
{
    if (encoding.isEmpty() || encoding.compare("UTF-8", Qt::CaseInsensitive) == 0)
        return word.toStdString();
    QStringEncoder encode(encoding.constData());
    const QByteArray bytes = encode.isValid() ? QByteArray(encode(word)) : word.toUtf8();
    return bytes.toStdString();
}

QString fromDictionary(const std::string &word, const QByteArray &encoding)
{
    if (encoding.isEmpty() || encoding.compare("UTF-8", Qt::CaseInsensitive) == 0)
        return QString::fromStdString(word);
    QStringDecoder decode(encoding.constData());
    return decode.isValid() ? QString(decode(QByteArray::fromStdString(word))) : QString::fromStdString(word);
}
}

bool Speller::isCheckable(const QString &word)
{
    if (word.size() < 2)
        return false;
    bool letters = false, lower = false;
    for (const QChar c : word) {
        if (c.isDigit())
            return false;  // "mp3", "2nd", "B52"
        if (c == QLatin1Char('@') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return false;  // mail and web addresses
        letters = letters || c.isLetter();
        lower = lower || c.isLower();
    }
    // ALL CAPITALS are names and abbreviations more often than mistakes.
    return letters && lower;
}

bool Speller::isCorrect(const QString &word) const
{
    if (!m_hunspell || !isCheckable(word))
        return true;
    return m_hunspell->spell(toDictionary(word, m_encoding));
}

QStringList Speller::suggestions(const QString &word, int max) const
{
    QStringList out;
    if (!m_hunspell)
        return out;
    for (const std::string &s : m_hunspell->suggest(toDictionary(word, m_encoding))) {
        if (out.size() >= max)
            break;
        out << fromDictionary(s, m_encoding);
    }
    return out;
}

void Speller::addWord(const QString &word)
{
    if (m_hunspell && !word.isEmpty())
        m_hunspell->add(toDictionary(word, m_encoding));
}
