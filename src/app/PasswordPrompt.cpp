/*
 * Gives the notes connection its password part: round 0 takes the stored password with no window,
 * and later rounds ask through a dialog that is made on first use and kept until close.
 */
#include "app/PasswordPrompt.h"

#include "dialogs/QueryDialog.h"
#include "notesdb/NotesDatabase.h"
#include "util/ProgramServices.h"
#include "util/WindowHelpers.h"

PasswordPrompt::PasswordPrompt(QWidget *owner, NotesDatabase &notes, ProgramServices &services)
    : m_owner(owner), m_notes(notes), m_services(services)
{
}

PasswordPrompt::~PasswordPrompt()
{
    close();
}

QString PasswordPrompt::ask(int attempts, LanguageCatalogue *catalogue)
{
    // A stored password abc gives ";PWD=abc;"; with none stored the part is empty.
    if (attempts == 0) {
        const QString password = m_notes.databasePassword();
        return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
    }
    // While the program is ending, no dialog is made or shown.
    if (m_services.ending())
        return QString();
    return dialog(catalogue)->passwordQuery(attempts);
}

QueryDialog *PasswordPrompt::dialog(LanguageCatalogue *catalogue)
{
    if (!m_dialog) {
        m_dialog = new QueryDialog(m_owner);
        m_dialog->setPasswordSource([this] { return m_notes.databasePassword(); });
        m_dialog->setHelp(&m_services.help());
        m_dialog->prepare(catalogue);
    }
    return m_dialog;
}

void PasswordPrompt::close()
{
    unloadAndRelease(m_dialog);
}
