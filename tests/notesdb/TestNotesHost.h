#pragma once

#include "ModQUILLBOX.h"
#include "NotesHost.h"
#include "modWindowFunctions.h"

#include <QStringList>

// What opening the notes file asks of the program, kept in memory.
class TestNotesHost : public NotesHost
{
public:
    QStringList typedPasswords;  // answers to the rounds that ask the user; none left = cancel
    int userAsks = 0;
    QList<int> shownResources;  // resource numbers of the messages shown, in order

    QString GetResourceString(int, const QString &english) const override { return english; }
    void ShowMessage(const QString &text, bool isError, int resource) override
    {
        shownResources.append(resource);
        ::ShowMessage(text, isError);
    }
    QString PasswordQuery(int attempts) override
    {
        QString password;
        if (attempts == 0) {
            password = GetDatabasePassword();
        } else {
            ++userAsks;
            if (!typedPasswords.isEmpty())
                password = typedPasswords.takeFirst();
        }
        return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
    }
    QString FieldName(int number) const override { return GetFieldName(number); }
    QString DatabasePassword() const override { return GetDatabasePassword(); }
    QList<QPair<QString, QString>> DatabaseProperties() override { return DatabasePropertyValues(); }
};
