#pragma once

#include "util/MessageId.h"
#include "platform/core/CheckedFile.h"

#include <QString>

#include <functional>

// Questions about files and folders that never raise: false when unsure.

// Regular files (and links to them) only; a name may hold * and ?.
bool fileExists(const QString &path);
// Readable and not held exclusively; never blocks, not even on a FIFO or a device.
bool isFileAvailable(const QString &path);

bool setFileAttributes(const QString &path, int attributes);

bool isWriteProtected(const QString &path);

bool enoughDiskSpace(const QString &path, qint64 bytesNeeded);

// Why a file from the user's folders was not read, in the user's words, to
// follow "... is not used: ". tooLarge words a size above the limit (the file's
// size, then the limit, as "1.5 GB"); text(number, English) translates.
using TextLookup = std::function<QString(MessageId)>;
QString notReadReason(CheckedFile::State state, qint64 size, int error, const QString &tooLarge, qint64 mostBytes,
                      const TextLookup &text);
// "1.5 GB", "400 KB", as the user's locale writes numbers.
QString sizeText(qint64 bytes);
