#pragma once

#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesFileUsers.h"
#include "notesdb/NotesHost.h"
#include "notesdb/NotesIdentity.h"

#include <QStringList>

// A message the notes database showed, with its style (16 an error, 64 plain).
struct Message
{
    QString text;
    int style;
};

// What opening the notes file asks of the program, kept in memory. The
// messages go to the list given, or to the log when there is none.
class TestNotesHost : public NotesHost
{
public:
    explicit TestNotesHost(QList<Message> *shown = nullptr) : m_shown(shown) {}
    QStringList typedPasswords;  // answers to the rounds that ask the user; none left = cancel
    int userAsks = 0;
    QList<MessageId> shownResources;  // the texts the messages shown were made from, in order

    QString getResourceString(MessageId id) const override { return englishText(id); }
    void showMessage(const QString &text, bool isError, MessageId resource) override
    {
        shownResources.append(resource);
        if (m_shown)
            m_shown->append({text, isError ? 16 : 64});
        else
            qWarning("%s", qPrintable(text));
    }
    QString passwordQuery(int attempts) override
    {
        QString password;
        if (attempts == 0) {
            password = builtInDatabasePassword();
        } else {
            ++userAsks;
            if (!typedPasswords.isEmpty())
                password = typedPasswords.takeFirst();
        }
        return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
    }

private:
    QList<Message> *m_shown;
};

// A database acting for user, dated by clock (its own when null), keeping the marks given.
inline NotesSettings notesFor(const QString &user, Clock *clock = nullptr, NotesFileUsers *marks = nullptr)
{
    NotesSettings settings;
    settings.userName = user;
    settings.clock = clock;
    settings.users = marks;
    return settings;
}
