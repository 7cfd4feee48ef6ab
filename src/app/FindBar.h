#pragma once

#include "app/NoteSearch.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class FolderWall;
class NotesDatabase;
class NotesHost;
class QLabel;
class QLineEdit;

// Find: a search line above the wall. The folders of notes without every
// word dim, the current match is marked; Up and Down step through the
// matches, Enter opens one, Escape ends the search.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    FindBar(FolderWall &wall, NotesDatabase &notes, const NotesHost &texts, QWidget *parent = nullptr);

    void open();
    void close();
    void run(const QString &line);
    // Folder indexes of the matches.
    QList<int> matches() const { return m_matches; }
    void openCurrent();
    void retranslate();
    // The notes file changed: its texts are read again when next searched.
    void notesChanged();

signals:
    // A match is to be opened, with the words that found it.
    void openAsked(int index, const QStringList &words);
    void closed();
    // The count of matches says something new, for screen readers to hear.
    void countChanged(const QString &count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureLine();
    void markCurrent();

    FolderWall &m_wall;
    NotesDatabase &m_notes;
    const NotesHost &m_texts;
    QLabel *m_label = nullptr;  // the line and its labels are made when first asked for: a start needs none
    QLineEdit *m_line = nullptr;
    QLabel *m_count = nullptr;
    QString m_told;  // the count readers heard last
    QStringList m_words;
    QList<int> m_matches;
    int m_current = -1;
    NoteSearch m_search;  // the notes' texts, folded off the window's thread
};
