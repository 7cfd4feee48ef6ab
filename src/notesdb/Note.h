#pragma once

#include "engine/DbError.h"

#include <QDateTime>
#include <QString>

// One note as it crosses between the notes file and the windows. A field the
// record does not hold (null, out of range) has the designed default here, so
// a note value is always whole.
struct Note
{
    // The most text a note is meant to hold, as UTF-8: a larger text file is
    // not loaded into a note, and a larger copy is no note's.
    static constexpr qint64 kLargestBodyBytes = qint64(64) << 20;

    int number = 0;
    QString title;
    QString shortText;
    QString body;
    QString fontName = QStringLiteral("MS Sans Serif");
    double fontSize = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    qint64 backColor = 0x80000005;  // colour values; 0x800000nn names a system colour
    qint64 foreColor = 0x80000008;
    int lastModified = 0;  // yyyymmdd of the last write
    QString lastModifiedBy;
    QDateTime writtenAt;   // the moment of the last write, when the record holds it

    // The texts and the look, what a user edits; who and when are left out.
    bool sameContent(const Note &other) const;
    // The look alone: font, style and colours.
    bool sameLook(const Note &other) const;
};

// One folder of the wall: what the notes file holds for it.
struct NoteFolder
{
    int number = 0;
    QString title;
    QString toolTip;       // the short text, or the title when there is none
    qint64 backColor = -1;  // -1: none stored, the designed colour stays
    qint64 foreColor = -1;

    static NoteFolder fromNote(const Note &note, qint64 backColor = -1, qint64 foreColor = -1);
};

// What a copy of a notes file (a backup) holds, once it passed every check an
// open makes: schema, catalogue with the notes index, SQLite's quick check.
struct CopyFacts
{
    bool sound = false;
    int notesWithText = 0;
    QString identity;    // the "GUID" of the notes file it is a copy of
    QString copiedFrom;  // that file's real path when the copy was made
};

// Another user's mark that a note is open in their window.
struct InUseMark
{
    QString by;
    QDateTime since;
    bool isSet() const { return !by.isEmpty(); }
};

// A note read, or the reason it could not be.
struct NoteRead
{
    bool ok = false;
    Note note;
    DbError error;
};

// The outcome of writing a note edited from a base.
struct NoteWrite
{
    enum Status { Written, Conflict, Failed };
    Status status = Failed;
    // Written: the note as stored now (the next base). Conflict: the stored
    // note another user wrote meanwhile; nothing was written.
    Note note;
    DbError error;  // Failed
};
