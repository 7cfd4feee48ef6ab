/*
 * Wraps POSIX calls on paths, encoding each QString with QFile::encodeName and mostly answering
 * with a bool, or with 0 or an errno. matchesWildcard serves entriesMatching, which first scans
 * bare names with readdir before asking QDir for a filtered, sorted list. replaceFile and
 * replaceFileVia differ only in how the temporary file is made. Both hand it to replaceThrough,
 * which sets its mode and group, writes it, optionally fsyncs it, runs beforeRename and renames it
 * over the target, unlinking it on failure. The writability checks use faccessat with AT_EACCESS,
 * so they answer for the effective user.
 */
#include "platform/core/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace FileSystem {

bool matchesWildcard(QStringView name, QStringView pattern)
{
    // The last '*' is where a mismatch goes back to, one character further each time.
    qsizetype n = 0, p = 0, starAt = -1, resumeAt = 0;
    // Both sides are case-folded, so "README" matches "readme*"; each QChar is compared on its
    // own.
    const auto same = [](QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); };
    // Example: name "abXc" with pattern "a*c". 'a' matches; '*' records starAt 1 and resumeAt 1;
    // 'b' fails against 'c', so n restarts at 2; 'X' fails, so n restarts at 3; 'c' matches, and p
    // ends at the pattern's size.
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc" matches "abc**". Anything else left over fails
    // the match, as an empty name does against "?".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

namespace {
// One pass over the bare names: a look for a name nobody made (in the temporary
// folder, say) costs no file facts, no sort and no list of every entry.
bool anyNameMatches(const QDir &folder, QStringView pattern)
{
    // With closedir as the deleter, the directory is closed on every return path.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(QFile::encodeName(folder.absolutePath()).constData()),
                                                   ::closedir);
    // Answering true for an unreadable folder sends entriesMatching on to QDir instead of
    // returning an empty list.
    if (!dir)
        return true;  // QDir says what there is
    while (const dirent *entry = ::readdir(dir.get()))
        if (matchesWildcard(QFile::decodeName(entry->d_name), pattern))
            return true;
    return false;
}
}

QStringList entriesMatching(const QDir &folder, QStringView pattern, QDir::Filters filters, QDir::SortFlags sort)
{
    // The cheap scan settles the empty case. When some name matches, QDir's list still has to be
    // filtered again, because it also holds names the pattern rejects.
    if (!anyNameMatches(folder, pattern))
        return {};
    QStringList names = folder.entryList(filters, sort);
    names.removeIf([pattern](const QString &name) { return !matchesWildcard(name, pattern); });
    return names;
}

bool setAttributes(const QString &path, int attributes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Folders are refused along with missing files and an empty path.
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // 07777 keeps the set-id and sticky bits. Example: 0644 with attributes 1 gives 0444; 0444
    // with attributes 0 or 32 gives 0444 | 0600 = 0644.
    mode_t mode = st.st_mode & 07777;
    if (attributes & 1)
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IRUSR | S_IWUSR;
    return ::chmod(name.constData(), mode) == 0;
}

double freeBytes(const QString &path)
{
    QString probe = path;
    // Walks up until something exists: for "/data/new/a.db" with only "/data" present, it ends at
    // "/data". The parent == probe check stops the walk where QFileInfo::path returns the same
    // string.
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            break;
        probe = parent;
    }
    struct statvfs vfs {};
    if (probe.isEmpty() || ::statvfs(QFile::encodeName(probe).constData(), &vfs) != 0)
        return -1;
    // f_bavail counts blocks free to unprivileged users, in units of f_frsize; the product is
    // taken in double.
    return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
}

int makeDirectory(const QString &path)
{
    // 0777 leaves the final mode to the umask, unlike the overload below, which sets its bits
    // exactly.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return 0;
    return errno;
}

int makeDirectory(const QString &path, int permissionBits)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), static_cast<mode_t>(permissionBits)) != 0)
        return errno;
    // The umask may have taken bits away; set exactly what was asked for.
    ::chmod(name.constData(), static_cast<mode_t>(permissionBits));
    return 0;
}

namespace {
bool allowed(const QString &name, int mode)
{
    // AT_EACCESS checks with the effective ids rather than the real ids that plain access() uses.
    return ::faccessat(AT_FDCWD, QFile::encodeName(name).constData(), mode, AT_EACCESS) == 0;
}
}

bool mayCreateIn(const QString &folder)
{
    // Making an entry in a folder needs both write and search permission on it.
    return !folder.isEmpty() && allowed(folder, W_OK | X_OK);
}

bool mayWrite(const QString &path)
{
    if (path.isEmpty() || !mayCreateIn(QFileInfo(path).absolutePath()))
        return false;
    // A missing file passes on the folder check alone; an existing one must also be writable
    // itself.
    return !allowed(path, F_OK) || allowed(path, W_OK);
}

bool folderExists(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // stat follows links, so a link to a folder counts, and X_OK is what entering the folder
    // needs.
    return !path.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && ::access(name.constData(), X_OK) == 0;
}

bool isRegularFile(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool canReadRegularFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    // O_NONBLOCK keeps open from waiting for a writer on a FIFO, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. fstat then judges the file that was actually opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

int permissions(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Only the 0777 part is returned; the setuid, setgid and sticky bits are left out.
    return static_cast<int>(st.st_mode & 0777);
}

bool createFile(const QString &path, int permissionBits)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes an existing path a failure, and the fchmod afterwards restores whatever the
    // umask removed from permissionBits.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissionBits));
    if (fd < 0)
        return false;
    ::fchmod(fd, static_cast<mode_t>(permissionBits));
    ::close(fd);
    return true;
}

int appendToFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return errno;
    struct stat st {};
    // The type is read from the opened descriptor, so a FIFO or device that open reached without
    // blocking gives EINVAL and is never written.
    int error = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EINVAL);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked, so the loop advances by what was written, retries on
    // EINTR and stops at the first other error.
    while (error == 0 && left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno != EINTR)
            error = errno;
        else if (written > 0) {
            data += written;
            left -= written;
        }
    }
    ::close(fd);
    return error;
}

bool syncFolder(const QString &path)
{
    // O_DIRECTORY makes the open fail for anything that is not a folder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int shareLike(const QString &path, const QString &reference)
{
    struct stat ref {};
    struct stat own {};
    const QByteArray name = QFile::encodeName(path);
    // errno comes from whichever of the two stat calls failed.
    if (::stat(QFile::encodeName(reference).constData(), &ref) != 0 || ::stat(name.constData(), &own) != 0)
        return errno;
    // A uid of -1 changes only the group. The result is ignored, so a group the user cannot give
    // stays as it was while the bits are still applied.
    if (own.st_gid != ref.st_gid)
        static_cast<void>(::chown(name.constData(), static_cast<uid_t>(-1), ref.st_gid));
    // The reference's read and write bits, always with owner rw. Example: reference 0640 gives a
    // file 0640. A folder also gets execute for each class holding read or write, so 0750.
    mode_t bits = (ref.st_mode & 0666) | 0600;
    if (S_ISDIR(own.st_mode)) {
        for (int shift : {6, 3, 0})
            if (bits & (06 << shift))
                bits |= 01 << shift;
        bits |= own.st_mode & S_ISGID;  // files made inside keep the shared group
    }
    return ::chmod(name.constData(), bits) == 0 ? 0 : errno;
}

bool isSymLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

PathFacts factsOf(const QString &path)
{
    PathFacts facts;
    struct stat st {};
    // An empty or missing path leaves every field at its default, with exists false.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return facts;
    facts.exists = true;
    facts.link = S_ISLNK(st.st_mode);
    facts.folder = S_ISDIR(st.st_mode);
    facts.ownedByUser = st.st_uid == ::geteuid();
    facts.mode = static_cast<int>(st.st_mode & 07777);
    return facts;
}

namespace {
// Writes bytes into the new temporary file fd and renames it over name.
int replaceThrough(const QByteArray &name, const QByteArray &temporary, int fd, const struct stat &existing,
                   bool replacing, const QByteArray &bytes, int newFileBits, bool durable,
                   const std::function<void()> &beforeRename)
{
    int error = 0;
    // mkstemp makes 0600; a new file gets what the umask allows, an old one keeps its own.
    mode_t mode = 0666;
    if (replacing) {
        mode = existing.st_mode & 07777;
    } else if (newFileBits >= 0) {
        mode = static_cast<mode_t>(newFileBits);
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put straight back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    // The group too, where the user may give it: the other users of a shared file keep their access.
    if (replacing && existing.st_gid != ::getegid())
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), existing.st_gid));
    ::fchmod(fd, mode);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && error == 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno != EINTR)
                error = errno;
        } else {
            data += written;
            left -= written;
        }
    }
    // Without durable, the fsync is skipped. A failing close also fails the replacement.
    if (error == 0 && durable && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // beforeRename runs only once the temporary has been written and closed without error.
    if (error == 0 && beforeRename)
        beforeRename();
    // rename replaces name in one step when both paths are on the same file system. After any
    // error, the temporary is removed and the old file stays as it was.
    if (error == 0 && ::rename(temporary.constData(), name.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}
}

int replaceFile(const QString &path, const QByteArray &bytes, int newFileBits, bool durable,
                const std::function<void()> &beforeRename)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat existing {};
    // stat follows links, so a link to a file counts as replacing and supplies its target's mode
    // and group, while rename then replaces the link itself.
    const bool replacing = ::stat(name.constData(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        return EISDIR;
    // mkostemp fills the six X's in place with a unique suffix, so temporary ends up holding the
    // real name handed on.
    QByteArray temporary = name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    return replaceThrough(name, temporary, fd, existing, replacing, bytes, newFileBits, durable, beforeRename);
}

int replaceFileVia(const QString &path, const QString &temporaryPath, const QByteArray &bytes, int newFileBits,
                   bool durable, const std::function<void()> &beforeRename)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat existing {};
    const bool replacing = ::stat(name.constData(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        return EISDIR;
    const QByteArray temporary = QFile::encodeName(temporaryPath);
    // O_EXCL gives EEXIST for a leftover file of that name, and O_NOFOLLOW refuses a link in its
    // place. The 0600 is replaced later in replaceThrough.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    return replaceThrough(name, temporary, fd, existing, replacing, bytes, newFileBits, durable, beforeRename);
}

}
