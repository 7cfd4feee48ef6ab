#pragma once

#include <QString>

class NotesDatabase;
class NotesHost;
class ProgramServices;
class QWidget;

// Writes every note with text into a folder, one UTF-8 text file each: one
// question for the whole export when files of those names are there already,
// progress while it runs, and a summary naming each file that could not be
// written and why.
class ExportAllNotes
{
public:
    ExportAllNotes(NotesDatabase &notes, ProgramServices &services, NotesHost &host, QWidget *window)
        : m_notes(notes), m_services(services), m_host(host), m_window(window)
    {
    }

    // The number of files written; -1 when the notes could not be read.
    int to(const QString &folder);

private:
    NotesDatabase &m_notes;
    ProgramServices &m_services;
    NotesHost &m_host;  // its messages say nothing once the program is ending
    QWidget *m_window;
};
