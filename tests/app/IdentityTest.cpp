/*
 * Checks the field name catalogue, where the database password comes from, and how the version is
 * written.
 */
#include "app/AppIdentity.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(Identity, FieldCatalogue)
{
    EXPECT_EQ(getFieldName(1), QStringLiteral("Number"));
    EXPECT_EQ(getFieldName(8), QStringLiteral("Memo"));
    EXPECT_EQ(getFieldName(15), QStringLiteral("Fontattribute"));
    EXPECT_EQ(getFieldName(30), QStringLiteral("Appointment"));
    // Any number outside 1 to 30 gives empty text, including zero, negatives and the smallest
    // 16-bit value.
    for (int outside : {0, 31, -1, -32768})
        EXPECT_EQ(getFieldName(outside), QString()) << outside;
}

TEST(Identity, PasswordComesFromTheOptionsFileOrIsDerivedFromTheTitle)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quillbox.INI"));
    setOptionsFile(ini);
    // With no options file yet, the built-in password is expected, and an empty DatabasePassword
    // entry gives the same value.
    EXPECT_EQ(getDatabasePassword(), QStringLiteral("xoblliuq"));
    TestEnvironment::writeFile(ini, "[Options]\r\nDatabasePassword=\r\n");
    EXPECT_EQ(getDatabasePassword(), QStringLiteral("xoblliuq"));
    TestEnvironment::writeFile(ini, "[Options]\r\nDatabasePassword=s3cret\r\n");
    EXPECT_EQ(getDatabasePassword(), QStringLiteral("s3cret"));
    // Resetting the options file keeps the temporary one from leaking into later tests.
    setOptionsFile(QString());
}

TEST(Identity, VersionTextHasNoPadding)
{
    // The project's version, 1.0.0 in CMakeLists.txt, written plainly.
    EXPECT_EQ(appVersionText(), QStringLiteral("1.0.0"));
}

}
