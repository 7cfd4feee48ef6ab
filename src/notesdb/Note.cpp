/*
 * Compares notes field by field through the NoteFields table and builds a wall folder from a note,
 * so a value added to that table joins both comparisons with no change here.
 */
#include "notesdb/Note.h"

#include "notesdb/NoteFields.h"

bool Note::sameLook(const Note &o) const
{
    for (const NoteFields::Value &v : NoteFields::all())
        if (v.role == NoteFields::Role::Look && !NoteFields::same(v, *this, o))
            return false;
    return true;
}

bool Note::sameContent(const Note &o) const
{
    // Every row but the stamps is compared, the note's number included.
    for (const NoteFields::Value &v : NoteFields::all())
        if (v.role != NoteFields::Role::Stamp && !NoteFields::same(v, *this, o))
            return false;
    return true;
}

NoteFolder NoteFolder::fromNote(const Note &note, qint64 backColor, qint64 foreColor)
{
    NoteFolder folder;
    folder.number = note.number;
    folder.title = note.title;
    folder.toolTip = note.shortText.isEmpty() ? note.title : note.shortText;
    folder.backColor = backColor;
    folder.foreColor = foreColor;
    return folder;
}
