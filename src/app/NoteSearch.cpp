#include "app/NoteSearch.h"

#include "notesdb/NotesDatabase.h"
#include "util/TextSearch.h"

#include <thread>

NoteSearch::~NoteSearch()
{
    waitForFolding();
}

void NoteSearch::waitForFolding()
{
    if (m_folding) {
        m_folding->wait();
        m_folding.reset();
    }
}

void NoteSearch::prepare(NotesDatabase &notesFile, const QByteArray &stamp)
{
    waitForFolding();
    if (stamp == m_stamp && !m_numbers.isEmpty())
        return;
    QList<Note> notes = notesFile.readAllNotes();
    m_stamp = stamp;
    m_numbers.clear();
    m_texts.clear();
    for (const Note &n : std::as_const(notes))
        m_numbers.append(n.number);
    // Folding the texts is the long part: it runs beside the window while the user types.
    m_folding.reset(QThread::create([this, notes = std::move(notes)] {
        QStringList folded(notes.size());
        QString *out = folded.data();  // detached once, before two threads write into it
        const auto foldRange = [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                const Note &n = notes.at(i);
                out[i] = TextSearch::foldWord(n.title + QLatin1Char('\n') + n.shortText + QLatin1Char('\n') + n.body);
            }
        };
        // Two halves side by side: a first key typed at once waits for half the time.
        const qsizetype half = notes.size() / 2;
        std::thread other(foldRange, half, notes.size());
        foldRange(0, half);
        other.join();
        m_texts = std::move(folded);
    }));
    m_folding->start();
}

QSet<int> NoteSearch::matching(const QStringList &words)
{
    waitForFolding();
    QSet<int> found;
    for (qsizetype i = 0; i < m_texts.size() && i < m_numbers.size(); ++i)
        if (TextSearch::containsAll(m_texts.at(i), words))
            found.insert(m_numbers.at(i));
    return found;
}
