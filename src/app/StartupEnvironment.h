#pragma once

#include "platform/core/ProfileFile.h"
#include "util/Messages.h"
#include "util/SystemText.h"

#include <QString>

#include <optional>

class NotesServerConnecting;

// What start-up reads from the running process. Tests hand in their own.
struct StartupEnvironment
{
    QString programFile;  // real path of the executable, symlinks resolved
    QString commandLine;  // the arguments as one text, untrimmed
    // Where messages and questions go instead of a box (tests); none shows boxes.
    Messages::Responder messages = {};
    // The name every write and in-use mark carries.
    QString userName = loginName();
    // The options file as the program's start read it, so that it is read once
    // (none: the window reads it); used only when it is the program's own.
    std::optional<ProfileFile::Snapshot> optionsRead = std::nullopt;
    // The window's connection to the notes server named, begun before the window (null: none).
    NotesServerConnecting *serverConnecting = nullptr;

    static StartupEnvironment fromApplication();
};
