#include "util/SystemText.h"

#include <QUuid>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

QString systemErrorText(int error, const std::function<QString(int, const QString &)> &text)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return text(43, QStringLiteral("the disk is full"));
    case EACCES:
    case EPERM:
        return text(44, QStringLiteral("no permission"));
    case EROFS:
        return text(45, QStringLiteral("the file system is read-only"));
    case ENOENT:
        return text(46, QStringLiteral("the file or its folder does not exist"));
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString loginName()
{
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString createGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
