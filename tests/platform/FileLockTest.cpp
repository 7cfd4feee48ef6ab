/*
 * Tests FileLock's lock-file naming and how shared and exclusive locks meet, whether the other
 * holder is a HeldLock from another process or a FileLock in this process. Each fixture test gets
 * its own temporary folder holding a small database file, so no lock carries over between tests.
 */
#include "platform/core/FileLock.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

namespace {

TEST(FileLock, LockFileNameRule)
{
    // The lock file keeps the name and swaps an MDB extension for LDB in the same case; any other
    // extension gets .ldb added after it, as the third line shows.
    EXPECT_EQ(FileLock::lockFileFor(QStringLiteral("/d/quillbox.MDB")), QStringLiteral("/d/quillbox.LDB"));
    EXPECT_EQ(FileLock::lockFileFor(QStringLiteral("/d/notes.mdb")), QStringLiteral("/d/notes.ldb"));
    EXPECT_EQ(FileLock::lockFileFor(QStringLiteral("/d/notes.db")), QStringLiteral("/d/notes.db.ldb"));
}

class FileLockProcesses : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // Built after m_dir because members are initialized in declaration order; the path writeFile
    // gives back is the file it created.
    QString m_db = TestEnvironment::writeFile(m_dir.filePath(QStringLiteral("n.MDB")), "x");
};

TEST_F(FileLockProcesses, ExclusiveHolderInAnotherProcessBlocksEveryOpen)
{
    HeldLock other(m_db, true);
    ASSERT_TRUE(other.isLocked());
    EXPECT_TRUE(FileLock::isHeldExclusively(m_db));
    FileLock mine;
    EXPECT_FALSE(mine.acquire(m_db, FileLock::Mode::Shared, 100));
    EXPECT_FALSE(mine.acquire(m_db, FileLock::Mode::Exclusive, 100));
    other.release();
    EXPECT_FALSE(FileLock::isHeldExclusively(m_db));
    EXPECT_TRUE(mine.acquire(m_db, FileLock::Mode::Exclusive, 0));
}

TEST_F(FileLockProcesses, SharedHoldersMixButKeepAWriterOut)
{
    HeldLock reader(m_db, false);
    ASSERT_TRUE(reader.isLocked());
    EXPECT_FALSE(FileLock::isHeldExclusively(m_db));
    FileLock shared;
    EXPECT_TRUE(shared.acquire(m_db, FileLock::Mode::Shared, 0));
    shared.release();
    FileLock writer;
    EXPECT_FALSE(writer.acquire(m_db, FileLock::Mode::Exclusive, 100));
}

TEST_F(FileLockProcesses, WaitingOpenSucceedsWhenTheHolderLetsGoInTime)
{
    // The holder says "locked" before this side tries, and lets go by itself 300 ms later.
    QElapsedTimer timer;
    timer.start();
    HeldLock other(m_db, true, 300);
    ASSERT_TRUE(other.isLocked());
    FileLock mine;
    // With a wait of 0 the request fails at once, so the success on the next line can only come
    // from waiting.
    EXPECT_FALSE(mine.acquire(m_db, FileLock::Mode::Exclusive, 0));
    EXPECT_TRUE(mine.acquire(m_db, FileLock::Mode::Exclusive, 3000));
    EXPECT_GE(timer.elapsed(), 300);
}

TEST_F(FileLockProcesses, HolderInThisProcessCountsToo)
{
    FileLock writer;
    ASSERT_TRUE(writer.acquire(m_db, FileLock::Mode::Exclusive, 0));
    EXPECT_TRUE(FileLock::isHeldExclusively(m_db));
    HeldLock other(m_db, false);
    // The exclusive lock held in this process keeps the other side's shared request out.
    EXPECT_FALSE(other.isLocked());
    writer.release();
    EXPECT_FALSE(FileLock::isHeldExclusively(m_db));
}

}
