/*
 * Runs the lock-holder program as a child and reads its first line to tell whether it holds the
 * lock. release closes the child's input, which ends its wait.
 */
#include "tests/support/HeldLock.h"

HeldLock::HeldLock(const QString &databasePath, bool exclusive, int milliseconds)
{
    const QString program = QStringLiteral(QUILLBOX_LOCK_HOLDER);
    m_process.start(program, {databasePath, exclusive ? QStringLiteral("exclusive") : QStringLiteral("shared"),
                              QString::number(milliseconds)});
    // If the child does not start, or prints no line within five seconds, m_locked stays false.
    if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000))
        m_locked = m_process.readLine().trimmed() == "locked";
}

HeldLock::~HeldLock()
{
    release();
}

void HeldLock::release()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    m_locked = false;
}
