/*
 * Computes two per-user folder paths from the environment and QDir, with a fallback when the first
 * source gives nothing usable.
 */
#include "platform/core/SpecialFolders.h"

#include <QDir>

namespace SpecialFolders {

QString appDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME").trimmed();
    // A relative XDG_DATA_HOME is ignored, so "data" falls back to home plus /.local/share.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = QDir::homePath();
    if (home.isEmpty())
        return {};
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

QString tempFolder()
{
    QString t = QDir::tempPath();
    if (t.isEmpty())
        return {};
    if (!t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');
    return t;
}

}
