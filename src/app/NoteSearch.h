#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <memory>

class NotesDatabase;

// The notes' texts made ready for searching the way people type: read again
// whenever the notes file changed, and folded beside the window (on two
// threads) while the user types the first word.
class NoteSearch
{
public:
    NoteSearch() = default;
    NoteSearch(const NoteSearch &) = delete;
    NoteSearch &operator=(const NoteSearch &) = delete;
    ~NoteSearch();

    // Reads the notes when the file's stamp differs from the last reading, and starts folding them.
    void prepare(NotesDatabase &notes, const QByteArray &stamp);
    // The next prepare reads the notes whatever the stamp (the file was replaced or written here).
    void forget() { m_stamp.clear(); }
    // The numbers of the notes whose title, short text or body hold every word; waits for the folding.
    QSet<int> matching(const QStringList &words);

private:
    void waitForFolding();

    QByteArray m_stamp;
    QList<int> m_numbers;
    QStringList m_texts;
    std::unique_ptr<QThread> m_folding;
};
