/*
 * Keeps one running process per key. claim binds a listening socket at an abstract-namespace Unix
 * address made from the key. When that fails, it connects to the holder and writes the show line
 * plus the request. In the holder, the notifier fires on incoming connections, and acceptPeer
 * takes each pending one. It drops peers of another user, reads a bounded message with a timed
 * poll, and emits activationRequested for a message that starts with the show line. The listener
 * and notifier belong to this object and are released in the destructor.
 */
#include "platform/gui/SingleInstance.h"

#include <QCryptographicHash>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 500;
const QByteArray kShowRequest = QByteArrayLiteral("show\n");

// The abstract-namespace address of a key: a leading zero byte, then the name.
socklen_t addressFor(const QString &key, sockaddr_un *address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The name is cut so that it and the leading zero byte fit sun_path.
    const QByteArray name = key.toUtf8().left(static_cast<qsizetype>(sizeof address->sun_path) - 1);
    std::memcpy(address->sun_path + 1, name.constData(), static_cast<size_t>(name.size()));
    // The length counts only the bytes used, with no terminator: an abstract name is matched over
    // exactly this length, so trailing zeros would make another name.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(name.size()));
}
}

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key) {}

SingleInstance::~SingleInstance()
{
    delete m_notifier;
    if (m_listener >= 0)
        ::close(m_listener);
}

QString SingleInstance::keyFor(const QString &applicationTitle, const QString &dataFolder)
{
    // Only the first 12 hex digits of the folder's SHA-1 go in the key; a title "Notes" and uid
    // 1000 give "Notes-1000-" followed by those 12 digits.
    const QByteArray folder = QCryptographicHash::hash(dataFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return applicationTitle + QLatin1Char('-') + QString::number(::getuid()) + QLatin1Char('-') + QString::fromLatin1(folder);
}

bool SingleInstance::claim(const QString &request)
{
    m_request = request;
    // Already listening: a later claim only replaces the stored request.
    if (m_listener >= 0)
        return true;
    // Non-blocking, so the accept loop in acceptPeer ends when no connection is left instead of
    // waiting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address;
    const socklen_t length = addressFor(m_key, &address);
    // Any failure here, a name already bound included, is taken as another instance running: the
    // request is sent to it and false returned, whether or not that send succeeds.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        if (fd >= 0)
            ::close(fd);
        askRunningInstance();
        return false;
    }
    m_listener = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptPeer);
    return true;
}

void SingleInstance::acceptPeer()
{
    constexpr qsizetype kLongestRequest = 8192;
    for (;;) {
        // The accepted socket itself blocks; poll bounds each read instead.
        const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            return;
        // Only this user's own programs may ask: the name is visible to every local user.
        ucred who{};
        socklen_t size = sizeof who;
        if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &who, &size) != 0 || who.uid != ::getuid()) {
            ::close(peer);
            continue;
        }
        // A request is a short line or two; a peer that says nothing within the wait is dropped.
        QByteArray got;
        pollfd ready{peer, POLLIN, 0};
        // Reading stops at 8192 bytes, at end of stream, on a read error, or after 500 ms without
        // data; the wait restarts on each read.
        while (got.size() < kLongestRequest && ::poll(&ready, 1, kTimeoutMs) > 0) {
            char buffer[1024];
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
        ::close(peer);
        // "show\nfile.txt\n" gives the request "file.txt"; a message that does not begin with
        // exactly "show\n" is ignored.
        if (!got.startsWith(kShowRequest))
            continue;
        // "show", and from a start that names something on its command line, that too.
        emit activationRequested(QString::fromUtf8(got.mid(kShowRequest.size())).trimmed());
    }
}

int SingleInstance::connectTo(const QString &key)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address;
    const socklen_t length = addressFor(key, &address);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SingleInstance::askRunningInstance()
{
    const int fd = connectTo(m_key);
    if (fd < 0)
        return false;
    // An empty request sends just "show\n"; otherwise the request follows on its own newline-ended
    // line.
    const QByteArray request = kShowRequest + m_request.toUtf8() + (m_request.isEmpty() ? "" : "\n");
    const ssize_t written = ::write(fd, request.constData(), static_cast<size_t>(request.size()));
    ::close(fd);
    // A partial write counts as failure; the single write is not retried.
    return written == request.size();
}
