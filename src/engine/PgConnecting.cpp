/*
 * Connects on a worker thread that the constructor starts, then hands the result to one caller
 * through take(). take() joins the thread first, so the connection and error the thread wrote are
 * read only after it has ended.
 */
#include "engine/PgConnecting.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

// m_stopFd exists before m_thread starts because members are built in declaration order. If
// eventfd fails, it stays -1 and the connect cannot be ended early.
PgConnecting::PgConnecting(const QString &target, const PgConnection::Limits &limits, Prepare prepare)
    : m_target(target), m_limits(limits), m_prepare(std::move(prepare)), m_stopFd(::eventfd(0, EFD_CLOEXEC)),
      m_thread([this] { run(); })
{
}

PgConnecting::~PgConnecting()
{
    if (m_stopFd >= 0) {
        // Adding 1 makes the eventfd readable, and the thread's polls treat that as the signal to
        // give up.
        const std::uint64_t one = 1;
        static_cast<void>(::write(m_stopFd, &one, sizeof one));
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void PgConnecting::run()
{
    m_connection = PgConnection::open(m_target, m_limits, m_stopFd, &m_error);
    if (m_connection && m_prepare && !m_prepare(*m_connection, &m_error))
        m_connection.reset();
    // Release pairs with the acquire in ready().
    m_done.store(true, std::memory_order_release);
}

bool PgConnecting::serves(const QString &target, const PgConnection::Limits &limits) const
{
    return !m_taken && m_target == target && m_limits == limits;
}

std::unique_ptr<PgConnection> PgConnecting::take(DbError *error)
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_taken) {
        DbError::report(error, DbOutcome::ObjectClosed);
        return nullptr;
    }
    m_taken = true;
    if (!m_connection)
        DbError::report(error, m_error);
    else
        m_connection->forgetStop();  // the descriptor goes with this object
    return std::move(m_connection);
}
