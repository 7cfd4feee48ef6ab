#pragma once

#include "notesdb/Note.h"
#include "notesdb/NoteFields.h"

#include <QList>
#include <QString>
#include <QStringList>

// What becomes of a note edited from base (mine) when the notes file now holds
// stored: the three-way merge a write makes, and the two answers a user gives
// when both changed the same text. Pure: notes in, a note out.
//
// A side changed a text when its written form differs from base's: blanks the
// file drops, line ends and a tab the short text cannot hold count as no
// change, on every side alike, so a stored text the file would not write the
// same way (another tool's, an earlier version's) never looks like a change.
class NoteMerge
{
public:
    // The typed texts, as the field table names them.
    using Text = NoteFields::TypedText;

    struct Result
    {
        Note note;           // stored, with every field only mine changed taken from mine
        QList<Text> clashes;  // the texts both changed, each differently (mine is in note)
        bool clash() const { return !clashes.isEmpty(); }
    };

    // Names of the texts, for what Keep both adds and what a question names.
    struct Labels
    {
        QString title;
        QString shortText;
        QString body;
    };

    // The note as the notes file keeps it: title and short text trimmed and
    // cut to their fields, the body without trailing blanks.
    static Note asWritten(const Note &note);

    // A field one side left alone takes the other's; where both changed a
    // text, mine is in the result and the text is named a clash. The look
    // cannot be kept twice: mine wins where both changed it, never a clash.
    // Fields mine left alone keep stored's value exactly as read.
    static Result merge(const Note &mine, const Note &base, const Note &stored);

    // Use mine: every field mine changed wins; what the other side changed in
    // fields mine left alone stays.
    static Note useMine(const Note &mine, const Note &base, const Note &stored);

    // Keep both: as Use mine, except where both changed a text: theirs stays
    // in its field, and below the body, after header, go mine of a title or
    // short text and the lines of the body mine changed (not the whole body),
    // so answering again and again adds only what was typed.
    static Note keepBoth(const Note &mine, const Note &base, const Note &stored, const QString &header,
                         const Labels &labels);

    // The labels of the texts both changed, each differently.
    static QStringList bothChanged(const Note &mine, const Note &base, const Note &stored, const Labels &labels);

    // The lines of mine that are not lines of base (changed or added), in
    // their order; a run apart from the one before starts after a line "…".
    static QStringList changedLines(const QString &base, const QString &mine);
};
