#include "platform/core/ProcessIdentity.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace {

QString bootId()
{
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.read(64)).trimmed();
}

// The fields of /proc/PID/stat after the name (field 3, the state, first);
// empty when it cannot be read. The name may hold blanks and parentheses, so
// the fields count from its last ')'.
QList<QByteArray> statOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.read(4096);
    const qsizetype end = stat.lastIndexOf(')');
    return end < 0 ? QList<QByteArray>() : stat.mid(end + 2).split(' ');
}

// Field 22, the start time; 0 when unknown.
quint64 startTimeOf(const QList<QByteArray> &fields)
{
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

}

ProcessIdentity ProcessIdentity::current()
{
    return of(::getpid());
}

ProcessIdentity ProcessIdentity::of(qint64 pid)
{
    ProcessIdentity id;
    id.host = QSysInfo::machineHostName();
    id.boot = bootId();
    id.pid = pid;
    id.started = startTimeOf(statOf(pid));
    return id;
}

QString ProcessIdentity::toText() const
{
    if (!isSet())
        return {};
    return QStringLiteral("%1 %2 %3 %4")
        .arg(pid)
        .arg(started)
        .arg(boot.isEmpty() ? QStringLiteral("-") : boot, host);
}

ProcessIdentity ProcessIdentity::fromText(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(' '));
    if (parts.size() < 4)
        return {};
    ProcessIdentity id;
    bool pidOk = false, startedOk = false;
    id.pid = parts.at(0).toLongLong(&pidOk);
    id.started = parts.at(1).toULongLong(&startedOk);
    id.boot = parts.at(2) == QLatin1String("-") ? QString() : parts.at(2);
    id.host = parts.mid(3).join(QLatin1Char(' '));
    if (!pidOk || !startedOk || id.pid <= 0 || id.pid > std::numeric_limits<pid_t>::max())
        return {};
    return id;
}

ProcessIdentity::State ProcessIdentity::state() const
{
    if (!isSet() || host != QSysInfo::machineHostName())
        return State::Unknown;
    // Rebooted since: nothing of that boot runs any more.
    if (const QString now = bootId(); !boot.isEmpty() && !now.isEmpty() && boot != now)
        return State::Gone;
    // Another user's process answers EPERM: it runs.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return State::Gone;
    const QList<QByteArray> stat = statOf(pid);
    // Killed, and not yet collected by its parent.
    if (!stat.isEmpty() && (stat.first() == "Z" || stat.first() == "X"))
        return State::Gone;
    // The pid runs, but is it the same process, or another one started later under that number?
    if (const quint64 running = startTimeOf(stat); started != 0 && running != 0 && running != started)
        return State::Gone;
    return State::Running;
}
