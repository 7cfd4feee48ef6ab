#pragma once

#include "ModQUILLBOX.h"
#include "NoteBuffer.h"
#include "NotesHost.h"
#include "modWindowFunctions.h"

#include <QStringList>
#include <QVector>

#include <memory>

// The main window as the notes database code sees it, kept in memory.
class TestNotesHost : public NotesHost
{
public:
    QVector<FolderState> folders{FolderState()};
    std::unique_ptr<NoteBuffer> note;
    std::function<bool(int)> writeNote;
    QStringList typedPasswords;  // answers to the rounds that ask the user; none left = cancel
    int userAsks = 0;
    int active = 0;
    bool unloaded = false;
    bool busyPointer = false;

    QList<int> shownResources;  // resource numbers of the messages shown, in order

    QString GetResourceString(int, const QString &english) const override { return english; }
    void ShowMessage(const QString &text, bool isError, int resource) override
    {
        shownResources.append(resource);
        ::ShowMessage(text, isError);
    }
    void SetBusyPointer(bool busy) override { busyPointer = busy; }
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
    void UnloadMainWindow() override { unloaded = true; }
    int FolderCount() const override { return static_cast<int>(folders.size()); }
    void LoadFolder(int index) override
    {
        while (folders.size() <= index) {
            FolderState copy;
            copy.Visible = false;
            folders.append(copy);
        }
    }
    FolderState Folder(int index) const override { return folders.value(index); }
    void SetFolder(int index, const FolderState &folder) override { folders[index] = folder; }
    int ActiveFolder() const override { return active; }
    NoteView *NoteWindow() override { return note.get(); }
    NoteView *LoadNoteWindow() override
    {
        if (!note)
            note = std::make_unique<NoteBuffer>([this](int n) { return writeNote ? writeNote(n) : false; });
        return note.get();
    }
    void TranslateNoteWindow() override {}
    QString FieldName(int number) const override { return GetFieldName(number); }
    QString DatabasePassword() const override { return GetDatabasePassword(); }
    QList<QPair<QString, QString>> DatabaseProperties() override { return DatabasePropertyValues(); }
};
