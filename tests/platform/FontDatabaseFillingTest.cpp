#include "platform/gui/FontDatabaseFilling.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

// finish() with a deadline: a filling thread that never ends fails the run
// instead of holding it until the test driver's timeout.
void finishWithin(FontDatabaseFilling &filling, std::chrono::seconds limit)
{
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread waiter([&] {
        filling.finish();
        finished.set_value();
    });
    if (done.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "the font database's filling did not end within %lld s\n",
                     static_cast<long long>(limit.count()));
        std::abort();
    }
    waiter.join();
}

// The family fontconfig gives for a generic name, as the toolkit lists it.
QString fontconfigFamilyFor(const char *generic)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(generic));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    QString family;
    FcChar8 *name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        family = QString::fromUtf8(reinterpret_cast<const char *>(name));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

// What the filling saves the first paint is counted by scripts/count-startup.sh; here, that text measured on
// the window's thread meanwhile neither waits for ever nor finds a database the two threads left short.
TEST(FontDatabaseFilling, TextMeasuredWhileItFillsNeitherHangsNorFindsTheDatabaseShort)
{
    FontDatabaseFilling filling;
    filling.applicationStarted();
    // As a first paint does while the filling may still run: it waits for it, or fills first.
    const QFontMetrics metrics(QFont(QStringLiteral("Serif"), 12));
    EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("Folder")), 0);
    finishWithin(filling, std::chrono::seconds(60));

    const QStringList families = QFontDatabase::families();
    const QString serif = fontconfigFamilyFor("serif");
    ASSERT_FALSE(serif.isEmpty()) << "this machine has no font for serif";
    EXPECT_TRUE(families.contains(serif)) << serif.toStdString() << " missing from " << families.size()
                                          << " families";
}

TEST(FontDatabaseFilling, EndsWhenTheApplicationNeverComes)
{
    // A start that ends before its application exists: the thread is told so and ends.
    FontDatabaseFilling filling;
    finishWithin(filling, std::chrono::seconds(60));
    // Told twice, or finished again when it goes: nothing left to wait for.
    filling.applicationStarted();
    filling.finish();
}

}
