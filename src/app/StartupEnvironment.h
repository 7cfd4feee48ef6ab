#pragma once

#include <QString>

// What start-up reads from the running process. Tests hand in their own.
struct StartupEnvironment
{
    QString programFile;  // real path of the executable, symlinks resolved
    QString commandLine;  // the arguments as one text, untrimmed

    static StartupEnvironment fromApplication();
};
