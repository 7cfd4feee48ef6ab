/*
 * Checks the note identity helpers: field numbers 1 to 30 map to names while other numbers give an
 * empty string, the built-in database password is fixed, and the version text is unpadded.
 */
#include "notesdb/NotesIdentity.h"

#include <gtest/gtest.h>

namespace {

TEST(Identity, FieldCatalogue)
{
    EXPECT_EQ(noteFieldName(1), QStringLiteral("Number"));
    EXPECT_EQ(noteFieldName(8), QStringLiteral("Memo"));
    EXPECT_EQ(noteFieldName(15), QStringLiteral("Fontattribute"));
    EXPECT_EQ(noteFieldName(30), QStringLiteral("Appointment"));
    // Zero, one past the last field, a negative and the signed 16-bit minimum all fall outside the
    // catalogue.
    for (int outside : {0, 31, -1, -32768})
        EXPECT_EQ(noteFieldName(outside), QString()) << outside;
}

TEST(Identity, BuiltInPasswordIsTheTitleReversed)
{
    EXPECT_EQ(builtInDatabasePassword(), QStringLiteral("xoblliuq"));
}

TEST(Identity, VersionTextHasNoPadding)
{
    // The project's version, 1.0.0 in CMakeLists.txt, written plainly.
    EXPECT_EQ(appVersionText(), QStringLiteral("1.0.0"));
}

}
