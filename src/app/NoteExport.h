#pragma once

#include "notesdb/Note.h"

#include <QByteArray>
#include <QString>

// Notes written out as plain text files, one file a note.
namespace NoteExport {

// True when the note has any text to write.
bool hasText(const Note &note);
// "NN Title.txt": the folder's number, then the title with the characters a
// file name cannot hold replaced; an empty title gives "NN.txt".
QString fileName(const Note &note);
// UTF-8, the short text as the first line, then the body; LF line ends and one final newline.
QByteArray content(const Note &note);
// name itself when folder has no such file, else "name (2).txt", "name (3).txt", ...
QString freeName(const QString &folder, const QString &name);

}
