#pragma once

#include "util/Messages.h"
#include "util/SystemText.h"

#include <QString>

// What start-up reads from the running process. Tests hand in their own.
struct StartupEnvironment
{
    QString programFile;  // real path of the executable, symlinks resolved
    QString commandLine;  // the arguments as one text, untrimmed
    // Where messages and questions go instead of a box (tests); none shows boxes.
    Messages::Responder messages = {};
    // The name every write and in-use mark carries.
    QString userName = loginName();

    static StartupEnvironment fromApplication();
};
