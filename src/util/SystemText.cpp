/*
 * Turns a system error number into words for the user, finds the login name, and makes a new
 * identifier in braces and capitals.
 */
#include "util/SystemText.h"

#include <QUuid>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

QString systemErrorText(int error, const std::function<QString(MessageId)> &text)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return text(MessageId::ReasonDiskFull);
    case EACCES:
    case EPERM:
        return text(MessageId::ReasonNoPermission);
    case EROFS:
        return text(MessageId::ReasonReadOnlyFileSystem);
    case ENOENT:
        return text(MessageId::ReasonMissing);
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString loginName()
{
    // The password database entry is used only when it has a non-empty name; otherwise USER from
    // the environment is used, which may itself be empty.
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString createGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
