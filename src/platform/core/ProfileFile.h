#pragma once

#include "platform/core/CheckedFile.h"

#include <QString>

// Profile (INI) files with the behaviour older programs expect of them:
// section and key names match ignoring case, the first match wins, blanks
// around a value and one pair of enclosing quotes are removed, and a write
// keeps every other line and comment. Writes replace the file atomically.
class ProfileFile
{
public:
    // A larger file is not read (nor written): no options or settings file is near it.
    static constexpr qint64 kMostBytes = 1 << 20;

    // Whether the file can be read as one: Open, or why not (Missing when there is none).
    static CheckedFile::State check(const QString &path);

    // Returns the value, or Default when the key is absent. Like the
    // fixed-buffer original, at most bufferSize - 1 characters come back.
    static QString readString(const QString &path, const QString &section, const QString &key,
                              const QString &defaultValue, int bufferSize = 2048);

    // True when a write could replace the file (or create it): the file and its folder are writable.
    static bool isWritable(const QString &path);

    // Creates file, section and key when missing; writes nothing when the key
    // already holds the value. Every other line keeps its bytes. False when
    // the file could not be written.
    static bool writeString(const QString &path, const QString &section, const QString &key,
                            const QString &value);
};
