#include "ModQUILLBOX.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Identity, FieldCatalogue)
{
    EXPECT_EQ(GetFieldName(1), QStringLiteral("Number"));
    EXPECT_EQ(GetFieldName(8), QStringLiteral("Memo"));
    EXPECT_EQ(GetFieldName(15), QStringLiteral("Fontattribute"));
    EXPECT_EQ(GetFieldName(30), QStringLiteral("Appointment"));
    for (int outside : {0, 31, -1, -32768})
        EXPECT_EQ(GetFieldName(outside), QString()) << outside;
}

TEST(Identity, PasswordComesFromTheOptionsFileOrIsDerivedFromTheTitle)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quillbox.INI"));
    SetOptionsFile(ini);
    EXPECT_EQ(GetDatabasePassword(), QStringLiteral("xoblliuq"));
    TestEnvironment::writeFile(ini, "[Options]\r\nDatabasePassword=\r\n");
    EXPECT_EQ(GetDatabasePassword(), QStringLiteral("xoblliuq"));
    TestEnvironment::writeFile(ini, "[Options]\r\nDatabasePassword=s3cret\r\n");
    EXPECT_EQ(GetDatabasePassword(), QStringLiteral("s3cret"));
    SetOptionsFile(QString());
}

TEST(Identity, VersionTextHasNoPadding)
{
    // The project's version, 1.0.0 in CMakeLists.txt, written plainly.
    EXPECT_EQ(AppVersionText(), QStringLiteral("1.0.0"));
}

}
