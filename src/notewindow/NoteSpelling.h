#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QThread;
class Speller;

// Spell checking of one text editor: misspelt words in view get a red wavy
// line as the user types, and a right click on one offers corrections, Add to
// Dictionary (the user's own word list) and Ignore (for this window). Only the
// text in view is checked, shortly after it changes or scrolls, so a big note
// costs no more than a small one. The dictionary loads beside the window's
// thread.
class NoteSpelling : public QObject
{
    Q_OBJECT
public:
    explicit NoteSpelling(QPlainTextEdit *edit);
    ~NoteSpelling() override;

    // Dictionaries loaded once and shared by every note window, by name.
    using Dictionaries = std::shared_ptr<QHash<QString, std::shared_ptr<Speller>>>;
    // Takes the dictionary from dictionaries, or loads it beside the window and
    // keeps it there (none: no checking); ready() follows once it is in. While
    // checking is off nothing is loaded: the load waits for setEnabled(true).
    void setDictionary(const QString &name, const QStringList &folders, const Dictionaries &dictionaries = {});
    QString dictionary() const { return m_name; }
    bool isReady() const;
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // A dictionary is being read beside the window.
    bool isLoading() const { return m_loading != nullptr; }
    // A check of the text in view is due shortly.
    bool isCheckDue() const { return m_soon.isActive(); }
    // The user's own words, one a line (UTF-8); Add to Dictionary appends to it.
    // Read beside the window with the dictionary; one that is no regular file
    // or larger than kMostWordsBytes is not used, and wordsNotUsed() says why.
    void setWordsFile(const QString &path);
    static constexpr qint64 kMostWordsBytes = 4 << 20;

    // The texts of the right click's own entries, in the window's language.
    void setEntryTexts(const QString &add, const QString &ignore)
    {
        m_addText = add;
        m_ignoreText = ignore;
    }

    // A one-line field checked with the same dictionary (the short text).
    void addLineEdit(QLineEdit *line);
    // The misspelt words in view, as (position, length) in the document.
    QList<QPair<int, int>> misspelt() const { return m_misspelt; }
    // The misspelt words of the one-line field, as (position, length) in its text.
    QList<QPair<int, int>> lineMisspelt() const { return m_lineMisspelt; }
    // Checks the text in view now.
    void checkNow();
    // The entries a right click at pos (viewport coordinates) gets above the
    // usual ones; none off a misspelt word.
    QList<QAction *> entriesAt(const QPoint &pos, QMenu *menu);
    // The same for the one-line field, at a position in its text.
    QList<QAction *> lineEntriesAt(int position, QMenu *menu);
    // Replaces the misspelt word at position with text, one step of Undo.
    void replaceWord(int position, const QString &text);
    void addToDictionary(const QString &word);
    void ignore(const QString &word);

signals:
    void ready();
    // The word list was not read: what was found (CheckedFile::State), its size and the errno.
    void wordsNotUsed(const QString &path, int state, qint64 size, int error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loaded(int generation);
    void load();
    // Starts the short wait before a check, only while checking can mark anything.
    void checkSoon();
    void keepLoaded();
    // Corrections of word, Add to Dictionary and Ignore; replace puts a correction in.
    QList<QAction *> entriesFor(const QString &word, QMenu *menu, const std::function<void(const QString &)> &replace);
    // Shows standard (taken over) with the entries found above its own.
    void showMenu(QMenu *standard, const QPoint &at, const std::function<QList<QAction *>(QMenu *)> &entries);

    QPointer<QPlainTextEdit> m_edit;
    std::shared_ptr<Speller> m_speller;
    Dictionaries m_dictionaries;
    std::unique_ptr<QThread> m_loading;
    // Filled by the loading thread: the dictionary with the user's words in it, and how the words went.
    struct Loaded
    {
        std::shared_ptr<Speller> speller;
        QString wordsFile;
        int wordsState = 0;
        qint64 wordsSize = -1;
        int wordsError = 0;
    };
    std::shared_ptr<Loaded> m_loaded;
    QString m_name;
    QStringList m_folders;
    int m_generation = 0;
    bool m_enabled = true;
    QString m_wordsFile;
    QSet<QString> m_ignored;
    QList<QPair<int, int>> m_misspelt;
    bool m_marksShown = false;  // a check with a dictionary ran: wavy lines may be on screen
    QPointer<QLineEdit> m_line;
    // The watched widgets, compared by address only (never cast while they are destroyed).
    const QObject *m_viewport = nullptr;
    const QObject *m_lineObject = nullptr;
    QList<QPair<int, int>> m_lineMisspelt;
    void checkLine();
    QList<QPair<int, int>> misspeltIn(const QString &text) const;
    QTimer m_soon;
    QString m_addText = QStringLiteral("&Add to Dictionary");
    QString m_ignoreText = QStringLiteral("&Ignore");
};
