#pragma once

#include <QString>

// Questions about files and folders that never raise: false when unsure.

// Regular files (and links to them) only; a name may hold * and ?.
bool fileExists(const QString &path);
// Readable and not held exclusively; never blocks, not even on a FIFO or a device.
bool isFileAvailable(const QString &path);

bool setFileAttributes(const QString &path, int attributes);

bool isWriteProtected(const QString &path);

bool enoughDiskSpace(const QString &path, qint64 bytesNeeded);
