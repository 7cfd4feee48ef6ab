/*
 * Tests four small platform helpers: FileSystem's wildcard listing against QDir's own name
 * filters, TextCodec's fallback decoding, Twips rounding and pixel conversion, and
 * SingleInstance's claim on a shared key. Each test builds what it needs and checks it against
 * fixed expected values or against Qt's own answer.
 */
#include "platform/core/FileSystem.h"
#include "platform/core/TextCodec.h"
#include "platform/gui/SingleInstance.h"
#include "platform/gui/Twips.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

TEST(FileSystem, WildcardsListWhatQDirsNameFiltersList)
{
    // The names the program's own listings look for, and near misses of each.
    QTemporaryDir dir;
    const char *names[] = {"7.recovery", "7.recovery.AbC123", "7.recovery.AbC12", "7.RECOVERY", "recovery",
                           ".notes.MDB.restore-41-99.part", ".notes.MDB.restore-.part", "notes.MDB",
                           ".quillbox-2026-01-02-030405.MDB-77.part-journal", "quillbox-2026-01-02-030405.MDB",
                           "quillbox-.MDB.bak", "de_DE.dic", "aaa", "a", "ß.dic"};
    for (const char *name : names) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QDir folder(dir.path());
    const char *patterns[] = {"*.recovery.??????", "*.recovery", ".notes.MDB.restore-*.part", ".quillbox-*.part*",
                              "quillbox-*.MDB", "*.dic", "SS.DIC", "a*a", "*a*a*", "?", "*", "**", "a", "b*", ""};
    for (const char *pattern : patterns) {
        SCOPED_TRACE(pattern);
        const QString p = QString::fromUtf8(pattern);
        // Hidden is needed because several names start with a dot; without it both listings would
        // skip them and the comparison would test less.
        const QDir::Filters filters = QDir::Files | QDir::Hidden;
        // Whole lists are compared, so the order from QDir::Name and every miss must agree too.
        EXPECT_EQ(FileSystem::entriesMatching(folder, p, filters, QDir::Name),
                  folder.entryList(QStringList(p), filters, QDir::Name));
    }
}

TEST(TextCodec, Utf8FirstThenWindows1252)
{
    EXPECT_EQ(TextCodec::decodeLocalText(QByteArray("Gr\xC3\xBC\xC3\x9F" "e")), QString::fromUtf8("Grüße"));
    // Bytes that are not valid UTF-8 are read as Windows-1252 instead.
    EXPECT_EQ(TextCodec::decodeLocalText(QByteArray("\x93quoted\x94 \x80 \xE4")), QString::fromUtf8("“quoted” € ä"));
}

TEST(Twips, HalvesRoundToEvenAndStandardDpiGivesFifteen)
{
    EXPECT_EQ(Twips::roundHalfEven(2.5), 2);
    EXPECT_EQ(Twips::roundHalfEven(3.5), 4);
    EXPECT_EQ(Twips::roundHalfEven(-2.5), -2);
    EXPECT_DOUBLE_EQ(Twips::perPixelX(), 15.0);
    // At 15 twips per pixel, 9480 / 15 = 632 and 454 × 15 = 6810.
    EXPECT_EQ(Twips::toPixelsX(9480), 632);
    EXPECT_EQ(Twips::fromPixelsY(454), 6810);
    // Beyond int: clamped, never undefined.
    EXPECT_EQ(Twips::roundHalfEven(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(Twips::roundHalfEven(-1e30), std::numeric_limits<int>::min());
    // NaN has no integer value and gives 0.
    EXPECT_EQ(Twips::roundHalfEven(std::nan("")), 0);
}

TEST(SingleInstance, SecondClaimFailsAndAsksTheFirstToComeForward)
{
    // A fresh key per run keeps other runs or leftovers from already holding it.
    const QString key = QStringLiteral("qb-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(key);
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(key);
    EXPECT_FALSE(second.claim());
    // The request reaches the first instance asynchronously, so the spy runs the event loop for up
    // to 2000 ms.
    EXPECT_TRUE(asked.wait(2000));
    EXPECT_EQ(asked.count(), 1);
}

TEST(SingleInstance, KeyIsFreeAgainOnceTheHolderIsGone)
{
    const QString key = QStringLiteral("qb-test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        SingleInstance first(key);
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(key);
    EXPECT_TRUE(next.claim());
}

}
