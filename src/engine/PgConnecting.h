#pragma once

#include "engine/DbError.h"
#include "engine/PgConnection.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// A connection to a notes server made on a thread of its own, begun before
// anything needs it: loading the client library, connecting and a first step
// (prepare) run beside the rest of the program's start, and whoever opens the
// same server with the same limits takes the connection made. The thread is
// ended and joined when this goes; a connect or a first step still waiting on
// the server is given up at once, so a program that ends early does not wait
// for it (a host name's look-up still runs to its end).
class PgConnecting
{
public:
    // Runs on the thread once connected; false drops the connection (error says why).
    using Prepare = std::function<bool(PgConnection &connection, DbError *error)>;

    PgConnecting(const QString &target, const PgConnection::Limits &limits, Prepare prepare = {});
    ~PgConnecting();
    PgConnecting(const PgConnecting &) = delete;
    PgConnecting &operator=(const PgConnecting &) = delete;

    // Whether this connection is the one an open of target under limits would make, and still here to take.
    bool serves(const QString &target, const PgConnection::Limits &limits) const;
    // Waits for the thread (the connect's own deadlines bound it) and hands the
    // connection over, once: null with error set when it could not be made.
    [[nodiscard]] std::unique_ptr<PgConnection> take(DbError *error);
    bool taken() const { return m_taken; }
    // The thread is done: take() would not wait.
    bool ready() const { return m_done.load(std::memory_order_acquire); }

private:
    void run();

    QString m_target;
    PgConnection::Limits m_limits;
    Prepare m_prepare;
    // Written to end the connect early; read by the thread's waits.
    int m_stopFd = -1;
    std::unique_ptr<PgConnection> m_connection;
    DbError m_error;
    bool m_taken = false;
    std::atomic<bool> m_done{false};
    std::thread m_thread;  // last: started once everything it uses is there
};
