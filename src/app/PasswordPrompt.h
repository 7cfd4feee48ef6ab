#pragma once

#include <QPointer>
#include <QString>

class LanguageCatalogue;
class NotesDatabase;
class ProgramServices;
class QueryDialog;
class QWidget;

// The question for a protected notes file's password, built only when it is first shown.
class PasswordPrompt
{
public:
    PasswordPrompt(QWidget *owner, NotesDatabase &notes, ProgramServices &services);
    ~PasswordPrompt();
    PasswordPrompt(const PasswordPrompt &) = delete;
    PasswordPrompt &operator=(const PasswordPrompt &) = delete;

    // The connection's password part for this attempt; round 0 asks nobody.
    QString ask(int attempts, LanguageCatalogue *catalogue);
    // The dialog that asks, made in the catalogue's language when first wanted.
    QueryDialog *dialog(LanguageCatalogue *catalogue);
    void close();

private:
    QWidget *m_owner;
    NotesDatabase &m_notes;
    ProgramServices &m_services;
    QPointer<QueryDialog> m_dialog;
};
