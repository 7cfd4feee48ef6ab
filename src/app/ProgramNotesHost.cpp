#include "app/ProgramNotesHost.h"

#include "util/ProgramServices.h"

QString ProgramNotesHost::getResourceString(int number, const QString &english) const
{
    return m_services.text(number, english);
}

void ProgramNotesHost::showMessage(const QString &text, bool isError, int /*resource*/)
{
    // Nobody is left to read it once the program is ending.
    if (!m_services.ending())
        m_services.messages().show(text, isError);
}

QString ProgramNotesHost::passwordQuery(int attempts)
{
    return m_passwordPrompt ? m_passwordPrompt(attempts) : QString();
}

void ProgramNotesHost::stillWorking()
{
    if (m_progress)
        m_progress();
}
