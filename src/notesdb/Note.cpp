#include "notesdb/Note.h"

bool Note::sameLook(const Note &o) const
{
    return fontName == o.fontName && qFuzzyCompare(fontSize, o.fontSize) && bold == o.bold && italic == o.italic
           && underline == o.underline && strikethru == o.strikethru && backColor == o.backColor
           && foreColor == o.foreColor;
}

bool Note::sameContent(const Note &o) const
{
    return number == o.number && title == o.title && shortText == o.shortText && body == o.body && sameLook(o);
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
