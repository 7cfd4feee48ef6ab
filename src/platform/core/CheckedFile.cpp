#include "platform/core/CheckedFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr qint64 kFirstPiece = 4096;
constexpr qint64 kReadPiece = 1 << 20;
}

CheckedFile::CheckedFile(const QString &path, qint64 mostBytes) : m_path(path), m_most(mostBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before it is opened: a device is never opened at all.
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) {
        m_error = path.isEmpty() ? ENOENT : errno;
        m_state = m_error == ENOENT || m_error == ENOTDIR ? State::Missing : State::Unreadable;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        m_state = State::NotAFile;
        return;
    }
    // Without blocking, and checked again on what was opened: a FIFO put in its
    // place meanwhile neither blocks the open nor gets read.
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        m_error = errno;
        m_state = m_error == ENOENT ? State::Missing : State::Unreadable;
        return;
    }
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = errno;
        m_state = S_ISREG(st.st_mode) ? State::Unreadable : State::NotAFile;
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = st.st_size;
    if (m_size > m_most) {
        m_state = State::TooLarge;
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // A regular file never blocks; reads go back to the usual mode.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_state = State::Open;
}

CheckedFile::~CheckedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int CheckedFile::releaseDescriptor()
{
    return std::exchange(m_fd, -1);
}

bool CheckedFile::readAll(QByteArray *bytes, const std::atomic<bool> *stop)
{
    bytes->clear();
    if (m_fd < 0)
        return false;
    // The size said at the open may grow while reading (a file still being
    // written, or a file of /proc that tells 0): never past the limit.
    bytes->reserve(static_cast<qsizetype>(std::min(m_size, m_most)) + 1);
    while (true) {
        if (stop && stop->load()) {
            bytes->clear();
            return false;
        }
        const qint64 room = m_most + 1 - bytes->size();
        const qsizetype had = bytes->size();
        // Into the room reserved for the size said at the open first, so a
        // small file never takes a buffer of a read piece; past it (the end
        // probe aside) in pieces that grow with what was read.
        const qint64 free = bytes->capacity() - had;
        const qint64 want = std::min(room, free > 0 ? free : std::clamp<qint64>(had, kFirstPiece, kReadPiece));
        bytes->resize(had + static_cast<qsizetype>(want));
        const ssize_t got = ::read(m_fd, bytes->data() + had, static_cast<size_t>(want));
        if (got < 0 && errno == EINTR) {
            bytes->resize(had);
            continue;
        }
        if (got < 0) {
            m_error = errno;
            m_state = State::Unreadable;
            bytes->clear();
            return false;
        }
        bytes->resize(had + static_cast<qsizetype>(got));
        if (got == 0)
            return true;
        if (bytes->size() > m_most) {
            m_size = bytes->size();
            m_state = State::TooLarge;
            bytes->clear();
            return false;
        }
    }
}

CheckedFile::Contents CheckedFile::read(const QString &path, qint64 mostBytes, const std::atomic<bool> *stop)
{
    CheckedFile file(path, mostBytes);
    Contents out;
    if (file.isOpen())
        static_cast<void>(file.readAll(&out.bytes, stop));
    out.state = file.state();
    out.size = file.size();
    out.error = file.error();
    return out;
}
