#include "Note.h"

bool Note::sameLook(const Note &o) const
{
    return FontName == o.FontName && qFuzzyCompare(FontSize, o.FontSize) && Bold == o.Bold && Italic == o.Italic
           && Underline == o.Underline && Strikethru == o.Strikethru && BackColor == o.BackColor
           && ForeColor == o.ForeColor;
}

bool Note::sameContent(const Note &o) const
{
    return Number == o.Number && Title == o.Title && ShortText == o.ShortText && Body == o.Body && sameLook(o);
}

NoteFolder NoteFolder::fromNote(const Note &note, qint64 backColor, qint64 foreColor)
{
    NoteFolder folder;
    folder.Number = note.Number;
    folder.Title = note.Title;
    folder.ToolTip = note.ShortText.isEmpty() ? note.Title : note.ShortText;
    folder.BackColor = backColor;
    folder.ForeColor = foreColor;
    return folder;
}
