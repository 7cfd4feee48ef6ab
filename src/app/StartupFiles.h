#pragma once

#include "platform/core/ProfileFile.h"
#include "util/MessageId.h"

#include <QList>
#include <QString>

#include <functional>

// Where this start's files are: the program's folder and name, the user's data folder (made private
// when it is missing), the settings file (the options file, or the user's own when the program folder
// cannot be written or in network mode) and the notes to open.
struct StartupFiles {
    QString programFolder;  // with a final slash
    QString baseName;
    QString optionsFile;
    QString dataFolder;
    QString userSettingsFile;
    QString settingsFile;
    bool useStore = false;
    ProfileFile::Snapshot settingsRead;

    // The options file beside the program, named after it.
    static QString optionsFileOf(const QString &programFile);

    static StartupFiles find(const QString &programFile, const ProfileFile::Snapshot &optionsRead);

    bool settingsAreOptions() const { return settingsFile == optionsFile; }
    QString notesFile() const;

    // A message for each settings file that is there but was not read.
    QStringList unreadReports(const ProfileFile::Snapshot &optionsRead,
                              const std::function<QString(MessageId)> &text) const;

    // The notes the command line or the options file name; an empty place means the usual notes file.
    struct NotesPlace {
        QString place;
        QString message;  // why a named file is not opened
        MessageId messageId = MessageId::NotesFileNotAFile;
    };
    static NotesPlace notesPlace(const QString &commandLine, const ProfileFile::Snapshot &optionsRead,
                                 const std::function<QString(MessageId)> &text);
    // The notes server the command line or the options file names; empty when the notes are a file's.
    static QString serverNamed(const QString &commandLine, const ProfileFile::Snapshot &optionsRead);
};
