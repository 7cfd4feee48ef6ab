#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

struct Hunhandle;

// Spelling of one language with a Hunspell dictionary ("de_DE" is de_DE.aff
// and de_DE.dic in one of the dictionary folders), plus the user's own words.
// Loading a dictionary takes a moment: make one beside the window's thread.
class Speller
{
public:
    // The folders Debian's dictionary packages fill.
    static QStringList defaultFolders();
    // The dictionaries found there, by name ("de_DE", "en_US"), sorted.
    static QStringList installed(const QStringList &folders);
    // The dictionary for a locale name ("en_GB", "de_AT"): the same name when
    // installed, else one of the same language (en_US before others), else empty.
    static QString bestFor(const QString &localeName, const QStringList &installed);

    // Loads name from folders; isValid() tells whether it was found.
    Speller(const QString &name, const QStringList &folders);
    ~Speller();
    Speller(const Speller &) = delete;
    Speller &operator=(const Speller &) = delete;

    bool isValid() const { return m_hunspell != nullptr; }
    QString name() const { return m_name; }

    // True for a word the dictionary or the user's words know, and for words
    // that are no words to check: with digits, addresses, ALL CAPITALS.
    bool isCorrect(const QString &word) const;
    // At most max suggestions, best first.
    QStringList suggestions(const QString &word, int max = 7) const;
    // A word of the user's own, known from now on.
    void addWord(const QString &word);

    static bool isCheckable(const QString &word);

private:
    QString m_name;
    struct CloseDictionary
    {
        void operator()(Hunhandle *handle) const;
    };
    std::unique_ptr<Hunhandle, CloseDictionary> m_hunspell;
    QByteArray m_encoding;
};
