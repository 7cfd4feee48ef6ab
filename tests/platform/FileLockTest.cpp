#include "FileLock.h"
#include "HeldLock.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(FileLock, LockFileNameRule)
{
    EXPECT_EQ(FileLock::lockFileFor(QStringLiteral("/d/quillbox.MDB")), QStringLiteral("/d/quillbox.LDB"));
    EXPECT_EQ(FileLock::lockFileFor(QStringLiteral("/d/notes.mdb")), QStringLiteral("/d/notes.ldb"));
    EXPECT_EQ(FileLock::lockFileFor(QStringLiteral("/d/notes.db")), QStringLiteral("/d/notes.db.ldb"));
}

class FileLockProcesses : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString db = TestEnvironment::writeFile(dir.filePath(QStringLiteral("n.MDB")), "x");
};

TEST_F(FileLockProcesses, ExclusiveHolderInAnotherProcessBlocksEveryOpen)
{
    HeldLock other(db, true);
    ASSERT_TRUE(other.isLocked());
    EXPECT_TRUE(FileLock::isHeldExclusively(db));
    FileLock mine;
    EXPECT_FALSE(mine.acquire(db, FileLock::Mode::Shared, 100));
    EXPECT_FALSE(mine.acquire(db, FileLock::Mode::Exclusive, 100));
    other.release();
    EXPECT_FALSE(FileLock::isHeldExclusively(db));
    EXPECT_TRUE(mine.acquire(db, FileLock::Mode::Exclusive, 0));
}

TEST_F(FileLockProcesses, SharedHoldersMixButKeepAWriterOut)
{
    HeldLock reader(db, false);
    ASSERT_TRUE(reader.isLocked());
    EXPECT_FALSE(FileLock::isHeldExclusively(db));
    FileLock shared;
    EXPECT_TRUE(shared.acquire(db, FileLock::Mode::Shared, 0));
    shared.release();
    FileLock writer;
    EXPECT_FALSE(writer.acquire(db, FileLock::Mode::Exclusive, 100));
}

TEST_F(FileLockProcesses, WaitingOpenSucceedsWhenTheHolderLetsGoInTime)
{
    HeldLock other(db, true);
    ASSERT_TRUE(other.isLocked());
    std::thread letGo([&] {
        QThread::msleep(300);
        other.release();
    });
    FileLock mine;
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(mine.acquire(db, FileLock::Mode::Exclusive, 3000));
    EXPECT_GE(timer.elapsed(), 250);
    letGo.join();
}

TEST_F(FileLockProcesses, HolderInThisProcessCountsToo)
{
    FileLock writer;
    ASSERT_TRUE(writer.acquire(db, FileLock::Mode::Exclusive, 0));
    EXPECT_TRUE(FileLock::isHeldExclusively(db));
    HeldLock other(db, false);
    EXPECT_FALSE(other.isLocked());
    writer.release();
    EXPECT_FALSE(FileLock::isHeldExclusively(db));
}

}
