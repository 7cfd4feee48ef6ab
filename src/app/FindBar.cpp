/*
 * Runs Find over the folder wall, building its line and labels only on first open. Every change of
 * text reruns the search. The words are split, the NoteSearch is prepared against the notes file's
 * stamp, the wall indexes whose notes match are collected, the other folders are dimmed, the first
 * match is marked, and the count is shown and announced. Key presses on the line are intercepted
 * to step, open or close. notesChanged drops the search's texts so that the next run reads them
 * again.
 */
#include "app/FindBar.h"

#include "app/FolderWall.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesHost.h"
#include "util/TextSearch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

FindBar::FindBar(FolderWall &wall, NotesDatabase &notes, const NotesHost &texts, QWidget *parent)
    : QWidget(parent), m_wall(wall), m_notes(notes), m_texts(texts)
{
    setObjectName(QStringLiteral("FindBar"));
    // The bar stays hidden until open, and run treats a hidden bar as not searching.
    hide();
}

void FindBar::ensureLine()
{
    // This guard makes the widgets exactly once; retranslate and close return early until they
    // exist.
    if (m_line)
        return;
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(4, 2, 4, 2);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblFind"));
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("FindLine"));
    m_line->setClearButtonEnabled(true);
    m_label->setBuddy(m_line);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("FindCount"));
    bar->addWidget(m_label);
    bar->addWidget(m_line, 1);
    bar->addWidget(m_count);
    connect(m_line, &QLineEdit::textChanged, this, [this](const QString &line) { run(line); });
    // The filter sees keys before the line edit does, so Escape, the arrows and Enter never reach
    // its own handling.
    m_line->installEventFilter(this);
    // At this point the bar is still hidden, so this run only clears any dimming and the count.
    retranslate();
}

void FindBar::retranslate()
{
    if (!m_line)
        return;
    m_label->setText(m_texts.getResourceString(MessageId::FindLabel));
    // Rerunning rebuilds the count in the new language as well as the label.
    run(m_line->text());
}

void FindBar::open()
{
    ensureLine();
    m_search.prepare(m_notes, m_notes.fileStamp());
    show();
    m_line->setFocus();
    m_line->selectAll();
    // This run must come after show, because run searches only when the bar is visible.
    run(m_line->text());
}

void FindBar::close()
{
    if (!m_line)
        return;
    // Hiding first makes the textChanged that clear may emit run as not searching, so every folder
    // is undimmed.
    hide();
    m_line->clear();
    // The explicit run restores the wall even when the line was already empty, since clear then
    // emits no textChanged.
    run(QString());
    emit closed();
}

void FindBar::notesChanged()
{
    m_search.forget();
    // A hidden bar only forgets the texts; they are read again on the next open.
    if (m_line && isVisible())
        run(m_line->text());
}

void FindBar::run(const QString &line)
{
    m_words = TextSearch::words(line);
    m_matches.clear();
    // A blank line, or one with no words, or a hidden bar, clears the dimming and the count
    // instead of searching.
    const bool searching = isVisible() && !m_words.isEmpty();
    if (searching) {
        m_search.prepare(m_notes, m_notes.fileStamp());
        const QSet<int> matching = m_search.matching(m_words);
        // Matches are wall indexes in wall order, found by mapping each folder to its note number.
        for (int n = 0; n < m_wall.count(); ++n)
            if (matching.contains(m_wall.noteAt(n)))
                m_matches.append(n);
    }
    m_wall.dimAllBut(QSet<int>(m_matches.cbegin(), m_matches.cend()), searching);
    // Every run puts the current match back on the first one.
    m_current = m_matches.isEmpty() ? -1 : 0;
    markCurrent();
    const QString count = searching ? m_texts.getResourceString(MessageId::MatchingNotes)
                                          .arg(locale().toString(m_matches.size()))
                                    : QString();
    if (m_count)
        m_count->setText(count);
    // The line's description holds the count for a reader that asks; one that listens hears it
    // when it says something new.
    if (m_line)
        m_line->setAccessibleDescription(count);
    // The count is announced only when its text changes and is not empty, so typing that leaves
    // the same count is not spoken again.
    if (count != m_told) {
        m_told = count;
        if (!count.isEmpty())
            emit countChanged(count);
    }
}

void FindBar::markCurrent()
{
    // value() with -1 guards against an index outside the list.
    m_wall.markCurrent(m_current >= 0 ? m_matches.value(m_current, -1) : -1);
}

void FindBar::openCurrent()
{
    const int index = m_matches.value(m_current, -1);
    if (index >= 0)
        emit openAsked(index, m_words);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_line || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!m_matches.isEmpty()) {
            const int step = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down ? 1 : -1;
            // Adding the size keeps the left side non-negative, so stepping wraps: with 3 matches,
            // Up from 0 gives (0 - 1 + 3) % 3 = 2.
            m_current = static_cast<int>((m_current + step + m_matches.size()) % m_matches.size());
            markCurrent();
        }
        // The arrow keys are consumed even when there are no matches.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openCurrent();
        return true;
    default:
        // Any other key returns false, so the line edit handles typing as usual.
        return false;
    }
}
