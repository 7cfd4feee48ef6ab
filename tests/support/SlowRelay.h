/*
 * Listens on a loopback port that the kernel picks. For each accepted connection it opens a
 * matching connection to the server's port and runs two threads, each copying one direction and
 * sleeping after every chunk so throughput stays near the rate. Only the acceptor thread adds
 * threads, and it records every socket in m_sockets under m_lock. Destruction sets m_done and
 * shuts the listener so accept fails. It joins the acceptor before walking m_threads, then shuts
 * every socket so blocked reads return and the copy threads can be joined.
 */
#pragma once

#include <QList>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// A slow link between the program and the server: a localhost port that passes each connection on to the
// server's, both ways, at bytesPerSecond. Its threads end with it.
class SlowRelay
{
public:
    SlowRelay(int serverPort, qint64 bytesPerSecond) : m_serverPort(serverPort), m_rate(bytesPerSecond)
    {
        m_listening = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address's port is zero, so bind takes any free port and getsockname reads back which
        // one. On any failure m_port stays 0 and no acceptor thread is started.
        if (m_listening < 0 || ::bind(m_listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listening, 8) != 0 || ::getsockname(m_listening, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptEach(); });
    }
    ~SlowRelay()
    {
        m_done = true;
        ::shutdown(m_listening, SHUT_RDWR);
        // The acceptor is joined first because it is the only writer of m_threads and m_sockets'
        // growth, so neither changes while they are walked below.
        if (m_acceptor.joinable())
            m_acceptor.join();
        {
            const std::lock_guard<std::mutex> held(m_lock);
            for (const int fd : m_sockets)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread &t : m_threads)
            t.join();
        for (const int fd : m_sockets)
            ::close(fd);
        ::close(m_listening);
    }
    SlowRelay(const SlowRelay &) = delete;
    SlowRelay &operator=(const SlowRelay &) = delete;
    int port() const { return m_port; }

private:
    void acceptEach()
    {
        for (;;) {
            const int client = ::accept(m_listening, nullptr, nullptr);
            if (client < 0 || m_done) {
                if (client >= 0)
                    ::close(client);
                return;
            }
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(m_serverPort));
            const std::lock_guard<std::mutex> held(m_lock);
            // Both sockets are recorded before connecting, so the destructor also closes the pair
            // whose connect failed.
            m_sockets << client << server;
            if (::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::shutdown(client, SHUT_RDWR);
                continue;
            }
            m_threads.emplace_back([this, client, server] { pass(client, server); });
            m_threads.emplace_back([this, client, server] { pass(server, client); });
        }
    }
    // Each chunk is held back as long as the link's rate takes for it.
    void pass(int from, int to)
    {
        char chunk[8192];
        for (;;) {
            const ssize_t got = ::read(from, chunk, sizeof chunk);
            // A read of zero means the peer closed its side. The shutdown after the loop then
            // passes that end of file on to the other socket.
            if (got <= 0 || m_done)
                break;
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t wrote = ::write(to, chunk + sent, static_cast<size_t>(got - sent));
                if (wrote <= 0)
                    break;
                sent += wrote;
            }
            // Example: an 8192-byte chunk at 4096 bytes per second sleeps 8192 * 1000000 / 4096 =
            // 2,000,000 microseconds, two seconds.
            std::this_thread::sleep_for(std::chrono::microseconds(got * 1000000 / m_rate));
        }
        ::shutdown(to, SHUT_WR);
    }

    int m_serverPort;
    qint64 m_rate;
    int m_listening = -1;
    int m_port = 0;
    std::atomic<bool> m_done{false};
    std::mutex m_lock;
    QList<int> m_sockets;
    std::thread m_acceptor;
    std::vector<std::thread> m_threads;  // made by the acceptor only
};
