#pragma once

#include "notesdb/NotesHost.h"

#include <functional>

class ProgramServices;

// What the notes database asks of the program, answered from the program's
// services (texts, messages) and from whoever shows the password prompt and
// the start's progress.
class ProgramNotesHost : public NotesHost
{
public:
    using PasswordPrompt = std::function<QString(int attempts)>;
    using Progress = std::function<void()>;

    explicit ProgramNotesHost(ProgramServices &services) : m_services(services) {}
    void setPasswordPrompt(PasswordPrompt prompt) { m_passwordPrompt = std::move(prompt); }
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    QString getResourceString(MessageId id) const override;
    void showMessage(const QString &text, bool isError, MessageId resource) override;
    QString passwordQuery(int attempts) override;
    void stillWorking() override;

private:
    ProgramServices &m_services;
    PasswordPrompt m_passwordPrompt;
    Progress m_progress;
};
