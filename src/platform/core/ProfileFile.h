#pragma once

#include "platform/core/CheckedFile.h"

#include <QString>

#include <memory>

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

    // Returns the value, or Default when the key is absent, reading the file
    // for this one key (a snapshot serves many). Like the fixed-buffer
    // original, at most bufferSize - 1 characters come back.
    static QString readString(const QString &path, const QString &section, const QString &key,
                              const QString &defaultValue, int bufferSize = 2048);

    // True when a write could replace the file (or create it): the file and its folder are writable.
    static bool isWritable(const QString &path);

    // Creates file, section and key when missing; writes nothing when the key
    // already holds the value. Every other line keeps its bytes. False when
    // the file could not be written.
    static bool writeString(const QString &path, const QString &section, const QString &key,
                            const QString &value);

    // One reading of a file, parsed once: its keys are looked up as readString
    // looks them up, without going back to the disk, so that a start's many
    // reads of the options file cost one open and no stat each. Later changes
    // of the file are not seen; a new snapshot sees them. Copies share the
    // parsed file.
    class Snapshot
    {
    public:
        Snapshot() = default;
        explicit Snapshot(const QString &path);
        const QString &path() const { return m_path; }
        // Open when it was read, else why not (Missing when there is none).
        CheckedFile::State state() const { return m_state; }
        // What was found: its size, and the errno of a failed open.
        qint64 size() const { return m_size; }
        int error() const { return m_error; }
        QString readString(const QString &section, const QString &key, const QString &defaultValue,
                           int bufferSize = 2048) const;
        // The values of prefix1, prefix2, ... as readString reads each, up to the
        // first that is missing or empty and at most last: one pass over the section.
        QStringList readNumbered(const QString &section, const QString &prefix, int last) const;

    private:
        struct Parsed;
        QString m_path;
        CheckedFile::State m_state = CheckedFile::State::Missing;
        qint64 m_size = -1;
        int m_error = 0;
        std::shared_ptr<const Parsed> m_file;
    };
};
