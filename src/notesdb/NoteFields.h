#pragma once

#include "notesdb/Note.h"
#include "notesdb/NoteField.h"

#include <QJsonValue>
#include <QVariant>

#include <span>

// Every value of a Note the notes file keeps, written down once: its column,
// how the column holds it, and what it is to the user. Reading and writing a
// record, the form a note is written in, comparing notes, merging them, the
// recovery copy and the note window's look all walk this table, so a new
// stored value is a new row here and its column in the schema.
namespace NoteFields {

// What a value is to the user, which decides how it is merged and kept.
enum class Role {
    Key,    // the note's number: read, never written
    Text,   // typed; merged text by text, a clash when both changed it
    Look,   // font, style and colours: mine wins where both changed it
    Stamp,  // who wrote it and when: set by every write, never compared
};

// How the column holds the value.
enum class Storage {
    Number,    // a whole number as it stands
    Line,      // one line of text: trimmed of blanks and cut to the field when written
    Name,      // text cut to the field when written; an empty one keeps the default
    Memo,      // a long text: trailing blanks dropped when written
    FontSize,  // points; out of range keeps the default
    StyleBit,  // one digit of the font style code ("1" and a digit per style)
    Colour,    // an RGB colour or a system colour; null or out of range keeps the default
    Day,       // yyyymmdd
    Moment,    // seconds since the mark epoch; 0 is none
};

// The texts a user types, for the merge's question.
enum class TypedText { None, Title, ShortText, Body };

// Which part of the note window's look a Look value is.
enum class LookPart { None, FontFamily, PointSize, Bold, Italic, Underline, StrikeOut, BackColour, TextColour };

struct Value
{
    const char *name;  // its key in a recovery copy
    NoteField column;
    Role role;
    Storage storage;
    int styleDigit = 0;  // StyleBit: which digit after the leading "1" (1..4)
    TypedText text = TypedText::None;
    LookPart look = LookPart::None;
    // A second column written with the same value (the short text is also the folder's tool-tip).
    NoteField alsoIn = NoteField{};

    QVariant (*get)(const Note &) = nullptr;
    void (*set)(Note &, const QVariant &) = nullptr;
};

// The rows, in the order of Note's members.
std::span<const Value> all();
const Value &of(TypedText text);

// A record's column value as the note holds it; invalid keeps the note's default.
QVariant fromColumn(const Value &v, const QVariant &column);
// The note's value as its column takes it (StyleBit: this digit's part of the code).
QVariant toColumn(const Value &v, const Note &note);
// The value as the notes file writes it (blanks dropped, cut to the field).
QVariant written(const Value &v, const Note &note);
QString writtenText(const Value &v, const QString &text);
bool same(const Value &v, const Note &a, const Note &b);
void copy(const Value &v, Note &to, const Note &from);

QJsonValue toJson(const Value &v, const Note &note);
// A missing key keeps the note's value.
void fromJson(const Value &v, const QJsonValue &json, Note &note);

// The style code a record keeps for the note's four styles.
int styleCode(const Note &note);

}
