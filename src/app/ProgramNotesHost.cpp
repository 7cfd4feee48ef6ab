#include "app/ProgramNotesHost.h"

#include "util/ProgramServices.h"

QString ProgramNotesHost::getResourceString(MessageId id) const
{
    return m_services.text(id);
}

void ProgramNotesHost::showMessage(const QString &text, bool isError, MessageId /*resource*/)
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
