#pragma once

#include "FolderState.h"

#include <QList>
#include <QPair>
#include <QString>

class NoteView;

// What the notes database code needs from the main window around it.
class NotesHost
{
public:
    virtual ~NotesHost() = default;

    // Text of the active language for a message number.
    virtual QString GetResourceString(int number, const QString &english) const = 0;
    // Shows a message to the user (the critical icon when isError). resource
    // is the number of the text it was made from, for hosts that log or test.
    virtual void ShowMessage(const QString &text, bool isError, int resource) = 0;
    // The main window's hourglass.
    virtual void SetBusyPointer(bool busy) = 0;
    // The connect string for a password round: round 0 brings the configured
    // password without asking, later rounds ask the user; empty when cancelled.
    virtual QString PasswordQuery(int attempts) = 0;
    virtual void UnloadMainWindow() = 0;

    // Folders: element 0 exists from the start; LoadFolder makes element n as
    // an invisible copy of the designed element 0.
    virtual int FolderCount() const = 0;
    virtual void LoadFolder(int index) = 0;
    virtual FolderState Folder(int index) const = 0;
    virtual void SetFolder(int index, const FolderState &folder) = 0;
    virtual int ActiveFolder() const = 0;

    // The note window: null while it is not loaded; LoadNoteWindow loads it hidden.
    virtual NoteView *NoteWindow() = 0;
    virtual NoteView *LoadNoteWindow() = 0;
    // Lets the language catalogue translate the note window's texts.
    virtual void TranslateNoteWindow() = 0;

    // Identity: field names of the notes table, the password and the
    // properties (name, text) a new file is stamped with.
    virtual QString FieldName(int number) const = 0;
    virtual QString DatabasePassword() const = 0;
    virtual QList<QPair<QString, QString>> DatabaseProperties() = 0;
};
