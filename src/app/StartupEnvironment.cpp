/*
 * Reads the program's path, with links resolved where possible, and its arguments after the
 * program name, joined by single spaces.
 */
#include "app/StartupEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

StartupEnvironment StartupEnvironment::fromApplication()
{
    StartupEnvironment env;
    // applicationFilePath() already resolves /proc/self/exe; canonicalise for links above it.
    const QString file = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(file).canonicalFilePath();
    // canonicalFilePath() is empty for a path it cannot resolve; the path as given is kept then.
    env.programFile = canonical.isEmpty() ? file : canonical;
    env.commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    return env;
}
