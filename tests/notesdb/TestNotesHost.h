#pragma once

#include "notesdb/NotesHost.h"
#include "notesdb/NotesIdentity.h"
#include "util/WindowHelpers.h"

#include <QStringList>

// What opening the notes file asks of the program, kept in memory.
class TestNotesHost : public NotesHost
{
public:
    QStringList typedPasswords;  // answers to the rounds that ask the user; none left = cancel
    int userAsks = 0;
    QList<int> shownResources;  // resource numbers of the messages shown, in order

    QString getResourceString(int, const QString &english) const override { return english; }
    void showMessage(const QString &text, bool isError, int resource) override
    {
        shownResources.append(resource);
        ::showMessage(text, isError);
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
};
