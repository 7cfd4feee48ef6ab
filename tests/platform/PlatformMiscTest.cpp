#include "platform/core/TextCodec.h"
#include "platform/gui/SingleInstance.h"
#include "platform/gui/Twips.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

TEST(TextCodec, Utf8FirstThenWindows1252)
{
    EXPECT_EQ(TextCodec::decodeLocalText(QByteArray("Gr\xC3\xBC\xC3\x9F" "e")), QString::fromUtf8("Grüße"));
    EXPECT_EQ(TextCodec::decodeLocalText(QByteArray("\x93quoted\x94 \x80 \xE4")), QString::fromUtf8("“quoted” € ä"));
}

TEST(Twips, HalvesRoundToEvenAndStandardDpiGivesFifteen)
{
    EXPECT_EQ(Twips::roundHalfEven(2.5), 2);
    EXPECT_EQ(Twips::roundHalfEven(3.5), 4);
    EXPECT_EQ(Twips::roundHalfEven(-2.5), -2);
    EXPECT_DOUBLE_EQ(Twips::perPixelX(), 15.0);
    EXPECT_EQ(Twips::toPixelsX(9480), 632);
    EXPECT_EQ(Twips::fromPixelsY(454), 6810);
    // Beyond int: clamped, never undefined.
    EXPECT_EQ(Twips::roundHalfEven(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(Twips::roundHalfEven(-1e30), std::numeric_limits<int>::min());
    EXPECT_EQ(Twips::roundHalfEven(std::nan("")), 0);
}

TEST(SingleInstance, SecondClaimFailsAndAsksTheFirstToComeForward)
{
    const QString key = QStringLiteral("qb-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(key);
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(key);
    EXPECT_FALSE(second.claim());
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
