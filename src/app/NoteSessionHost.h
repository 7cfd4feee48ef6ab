#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class NoteWindow;

// What a note's life asks of the program around it, in one place: the note
// window, texts and questions for the user, and the program's state.
class NoteSessionHost
{
public:
    virtual ~NoteSessionHost() = default;

    // The note window, loaded hidden when there is none.
    virtual NoteWindow *loadNoteWindow() = 0;
    // The note window has closed (its note stored); the next one opens at its size.
    virtual void noteWindowClosed(NoteWindow *window) = 0;
    // Text of the active language for a message number.
    // (the same question NotesHost asks: the main window answers both with one function)
    virtual QString getResourceString(int number, const QString &english) const = 0;
    // Dates and numbers in the active language's way.
    virtual QLocale languageLocale() const = 0;
    // Shows a message (the critical icon when isError).
    virtual void tell(const QString &message, bool isError) = 0;
    // Asks a question with the given answers; the answer's position.
    virtual int ask(const QString &question, const QStringList &answers, int defaultAnswer) = 0;
    // True once the session is ending: nobody is left to ask.
    virtual bool terminating() const = 0;
    // Runs before a note is written (the day's first backup).
    virtual void beforeWrite() = 0;
};
