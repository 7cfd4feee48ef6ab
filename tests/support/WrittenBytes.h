#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

// Bytes this process has handed to write() and its kin so far, wherever they went; -1 when the
// kernel does not say.
inline qint64 bytesWrittenByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}
