#include "platform/core/CheckedFile.h"
#include "platform/core/FileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads on another thread with a deadline, so that an open that blocks (a FIFO
// without a writer) fails the test instead of hanging it; the FIFO is then
// opened for writing once, which lets the blocked open go on.
CheckedFile::Contents readWithDeadline(const QString &path, qint64 most)
{
    auto reading = std::async(std::launch::async, [path, most] { return CheckedFile::read(path, most); });
    if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "reading " << path.toStdString() << " blocked";
        const int unblock = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0)
            ::close(unblock);
    }
    return reading.get();
}

TEST(CheckedFile, ReadsOnlyRegularFilesOfAnAllowedSize)
{
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    QFile plain(at("words.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("alpha\nbeta\n");
    plain.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), at("zero")));
    ASSERT_TRUE(QFile::link(at("words.txt"), at("link-to-words")));
    ASSERT_TRUE(QFile::link(at("nothing"), at("dangling")));
    ASSERT_TRUE(QFile::link(at("loop"), at("loop")));  // opening it fails, for root too
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile sparse(at("sparse"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(qint64(1536) << 20));  // 1.5 GB that take no disk
    sparse.close();

    struct Case
    {
        const char *name;
        QString path;
        qint64 most;
        CheckedFile::State state;
        QByteArray bytes;
        qint64 size;
    };
    using S = CheckedFile::State;
    const Case cases[] = {
        {"a regular file", at("words.txt"), 1024, S::Open, "alpha\nbeta\n", 11},
        {"a link to a regular file", at("link-to-words"), 1024, S::Open, "alpha\nbeta\n", 11},
        {"a FIFO without a writer", at("fifo"), 1024, S::NotAFile, {}, -1},
        {"a link to /dev/zero", at("zero"), 1024, S::NotAFile, {}, -1},
        {"a folder", at("folder"), 1024, S::NotAFile, {}, -1},
        {"a 1.5 GB file", at("sparse"), 1 << 20, S::TooLarge, {}, qint64(1536) << 20},
        {"a file one byte over", at("words.txt"), 10, S::TooLarge, {}, 11},
        {"nothing", at("nothing"), 1024, S::Missing, {}, -1},
        {"a link to nothing", at("dangling"), 1024, S::Missing, {}, -1},
        {"a link to itself", at("loop"), 1024, S::Unreadable, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CheckedFile::Contents read = readWithDeadline(c.path, c.most);
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.size, c.size);
    }
}

TEST(CheckedFile, AFileThatSaysItIsEmptyIsStillReadOnlyUpToTheLimit)
{
    // Files of /proc say they are empty and hold more: the limit holds for what is read.
    const CheckedFile::Contents small = CheckedFile::read(QStringLiteral("/proc/self/status"), 64);
    EXPECT_EQ(small.state, CheckedFile::State::TooLarge);
    EXPECT_TRUE(small.bytes.isEmpty());
    const CheckedFile::Contents whole = CheckedFile::read(QStringLiteral("/proc/self/status"), 1 << 20);
    ASSERT_EQ(whole.state, CheckedFile::State::Open);
    EXPECT_TRUE(whole.bytes.startsWith("Name:"));
}

TEST(CheckedFile, ASmallFileTakesABufferOfItsOwnSize)
{
    // Every start reads the options file (23 KB) with a limit of 1 MB: a buffer
    // of the limit's size raised the allocator's threshold for mapping memory,
    // and later allocations then stayed on the heap for good.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray text = QByteArray("[Options]\nKey=Value\n").repeated(1000);
    file.write(text);
    file.close();
    const CheckedFile::Contents read = CheckedFile::read(path, 1 << 20);
    ASSERT_EQ(read.state, CheckedFile::State::Open);
    EXPECT_EQ(read.bytes, text);
    EXPECT_LT(read.bytes.capacity(), text.size() + 4096);
}

TEST(CheckedFile, AppendingNeverWritesIntoAFifoOrADevice)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString words = dir.filePath(QStringLiteral("words.txt"));
    auto appending = std::async(std::launch::async, [&] { return FileSystem::appendToFile(fifo, "word\n"); });
    if (appending.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "appending to a FIFO blocked";
        const int unblock = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        appending.wait();
        ::close(unblock);
    }
    EXPECT_NE(appending.get(), 0);
    EXPECT_EQ(FileSystem::appendToFile(words, "one\n"), 0);
    EXPECT_EQ(FileSystem::appendToFile(words, "two\n"), 0);
    EXPECT_EQ(CheckedFile::read(words, 100).bytes, QByteArray("one\ntwo\n"));
}

}
