#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

// File-system services with the results older callers expect.
namespace FileSystem {

// True when name matches a pattern of '*' (any run) and '?' (any one character),
// without regard to case, as QDir's name filters match.
bool matchesWildcard(QStringView name, QStringView pattern);
// folder.entryList(filters, sort), only the names matching pattern: what a name
// filter lists, without the pattern compiler QDir would load for it.
QStringList entriesMatching(const QDir &folder, QStringView pattern, QDir::Filters filters,
                            QDir::SortFlags sort = QDir::NoSort);

// Attribute mask 0 normal, 1 read-only, 2 hidden, 4 system, 32 archive. Hidden and
// system mean nothing here; read-only takes the write bits away, anything else
// makes the file readable and writable for its owner. False when the file is missing.
bool setAttributes(const QString &path, int attributes);

// Free bytes for an unprivileged user on the file system holding path (or, for a
// path that does not exist yet, its nearest existing parent). -1 when unknown.
double freeBytes(const QString &path);

// mkdir; returns 0 or the errno of the failure.
int makeDirectory(const QString &path);

// True when path is a folder that can be entered.
bool folderExists(const QString &path);

// The one writability check, made as the effective user (the one that writes):
// may files be made in the folder, and may the file at path be written (or
// made when it is not there)? False when the folder is missing.
bool mayCreateIn(const QString &folder);
bool mayWrite(const QString &path);

// True for a regular file, or a link to one; false for folders, FIFOs, devices.
bool isRegularFile(const QString &path);
// Opens the file for reading without ever blocking (a FIFO would) and tells
// whether it is a regular file that could be read.
bool canReadRegularFile(const QString &path);

// Permission bits (0777 part of the mode) of an existing file, or -1.
int permissions(const QString &path);
// Creates a new, empty file with exactly these permission bits; false when it
// exists already or cannot be made.
bool createFile(const QString &path, int permissionBits);
// Gives path the group of reference and, for a file, its read and write bits
// (for a folder the same bits with the right to enter), so that whoever may
// use reference may use path too. A group the user is not in is left as it
// is. 0 or the errno of the failure.
int shareLike(const QString &path, const QString &reference);
// True for a symbolic link (whatever it points at, or nothing).
bool isSymLink(const QString &path);
// Creates one folder level with exactly these permission bits; 0 or the errno.
int makeDirectory(const QString &path, int permissionBits);
// Replaces (or creates) the file with these bytes atomically: a temporary
// file beside it is written, flushed and renamed over it, so a failure leaves
// the old file whole and no partial file. An existing file keeps its
// permissions and, where the user may give it, its group. Returns 0 or the
// errno of the failure.
// A new file gets newFileBits when given, else what the umask allows. Without
// durable the data is not flushed first: for files that matter only while the
// program runs. The temporary file is whole just before the rename:
// beforeRename runs then (tests stop a process there).
int replaceFile(const QString &path, const QByteArray &bytes, int newFileBits = -1, bool durable = true,
                const std::function<void()> &beforeRename = {});

// The same, through a temporary file of the caller's name, made anew (an
// existing file of that name is an error, EEXIST): for a caller that must
// find what a killed replacement left by its name.
int replaceFileVia(const QString &path, const QString &temporaryPath, const QByteArray &bytes, int newFileBits = -1,
                   bool durable = true, const std::function<void()> &beforeRename = {});

// What lstat says of a path itself (a link is not followed).
struct PathFacts
{
    bool exists = false;
    bool link = false;
    bool folder = false;
    bool ownedByUser = false;  // by the effective user
    int mode = 0;              // the 07777 part
};
PathFacts factsOf(const QString &path);

// Appends bytes to a regular file (made, 0600, when missing), never blocking:
// a FIFO, a device or a folder in its place is not written. 0 or the errno.
[[nodiscard]] int appendToFile(const QString &path, const QByteArray &bytes);

// Flushes a folder's entries to disk, so a rename into it survives a power cut.
bool syncFolder(const QString &path);

}
