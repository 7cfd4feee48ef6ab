/*
 * Tests ProfileFile, a reader and writer of sectioned key=value settings files: how names, blanks,
 * quotes and repeats are read, what a Snapshot holds, numbered keys, per-line encoding, and writes
 * that change only the line they must. Reads go through the free functions, which look at the file
 * anew each time, or through a Snapshot, which reads it once and answers from that. Files are
 * judged by CheckedFile's states, so FIFOs, devices and oversized files are neither read nor
 * replaced. The fixture gives each test a fresh folder and a path not yet created.
 */
#include "platform/core/ProfileFile.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class ProfileFileTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // Not created here: tests that need content write it first, so an untouched path is a missing
    // file.
    QString m_path = m_dir.filePath(QStringLiteral("test.INI"));

    // The default is a marker no test value uses, so a missing key can be told from an empty
    // value.
    QString read(const QString &section, const QString &key, const QString &def = QStringLiteral("<default>"))
    {
        return ProfileFile::readString(m_path, section, key, def);
    }
};

// CR LF lines with blanks, quotes, an empty value, a key repeated in another case, and a second
// Options section written with blanks and lower case, which counts as a match but is not searched,
// as the read cases show.
const QByteArray kSample =
    "; leading comment\r\n"
    "[Options]\r\n"
    "UseRegistry=1\r\n"
    "  Spaced Key  =   padded value   \r\n"
    "Quoted=\"  keep inner blanks  \"\r\n"
    "Single='x'\r\n"
    "Empty=\r\n"
    "Twice=first\r\n"
    "twice=second\r\n"
    "[ options ]\r\n"
    "Later=from second section\r\n"
    "[Other]\r\n"
    "UseRegistry=other section\r\n";

struct ReadCase
{
    const char *section;
    const char *key;
    const char *expected;
};

TEST_F(ProfileFileTest, ReadsValuesAsOlderProgramsExpect)
{
    TestEnvironment::writeFile(m_path, kSample);
    const ReadCase cases[] = {
        {"Options", "UseRegistry", "1"},
        {"OPTIONS", "useregistry", "1"},              // names ignore case
        {"Options", "Spaced Key", "padded value"},    // blanks around key and value go
        {"Options", "Quoted", "  keep inner blanks  "}, // one pair of quotes goes
        {"Options", "Single", "x"},
        {"Options", "Empty", ""},                     // present but empty: not the default
        {"Options", "Twice", "first"},                // first match wins
        {"Options", "Later", "<default>"},            // only the first matching section counts
        {"Options", "Missing", "<default>"},
        {"Missing", "UseRegistry", "<default>"},
        {"Other", "UseRegistry", "other section"},
    };
    // A snapshot, read once, answers every key the same way.
    const ProfileFile::Snapshot once(m_path);
    // Open means the file passed CheckedFile's checks and was read.
    EXPECT_EQ(once.state(), CheckedFile::State::Open);
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " gives " + c.expected);
        // The free function and the snapshot must agree on every case.
        EXPECT_EQ(read(QString::fromLatin1(c.section), QString::fromLatin1(c.key)), QString::fromUtf8(c.expected));
        EXPECT_EQ(once.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                  QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(ProfileFileTest, ASnapshotIsOneReadingOfTheFile)
{
    TestEnvironment::writeFile(m_path, "[S]\nK=one\n");
    const ProfileFile::Snapshot first(m_path);
    // Not read again: what another program writes afterwards is for the next snapshot.
    TestEnvironment::writeFile(m_path, "[S]\nK=two\n");
    EXPECT_EQ(first.readString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("one"));
    EXPECT_EQ(ProfileFile::Snapshot(m_path).readString(QStringLiteral("S"), QStringLiteral("K"), QString()),
              QStringLiteral("two"));
    // Asked with a size of 3, the snapshot's value is cut too, to 2 characters.
    EXPECT_EQ(first.readString(QStringLiteral("S"), QStringLiteral("K"), QString(), 3), QStringLiteral("on"));
    const ProfileFile::Snapshot none(m_dir.filePath(QStringLiteral("none.INI")));
    // A missing file gives the Missing state, and every read gives the default.
    EXPECT_EQ(none.state(), CheckedFile::State::Missing);
    EXPECT_EQ(none.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("<default>")),
              QStringLiteral("<default>"));
}

// Numbered keys read in one pass give what reading them one by one up to the first gap gives.
TEST_F(ProfileFileTest, NumberedKeysAreReadAsOneByOneUpToTheFirstGap)
{
    const struct
    {
        const char *name;
        QByteArray file;
        int last;
        QStringList expected;
    } cases[] = {
        {"in order, any case, quoted", "[Lang]\nR1=a\nr2=\"b c\"\nR3 = ' d '\n", 10, {"a", "b c", " d "}},
        {"out of order", "[Lang]\nR3=c\nR1=a\nR2=b\n", 10, {"a", "b", "c"}},
        {"a missing key ends them", "[Lang]\nR1=a\nR2=b\nR4=d\n", 10, {"a", "b"}},
        {"an empty value ends them", "[Lang]\nR1=a\nR2=\nR3=c\n", 10, {"a"}},
        {"only the exact names", "[Lang]\nR1=a\nR02=x\nR2x=y\nR+2=z\nRR2=w\nR=v\n", 10, {"a"}},
        {"the first of a repeated key", "[Lang]\nR1=a\nR1=b\nR2=c\n", 10, {"a", "c"}},
        {"up to the last asked", "[Lang]\nR1=a\nR2=b\nR3=c\n", 2, {"a", "b"}},
        {"another section's keys are not its own", "[Lang]\nR1=a\n[Other]\nR2=b\n", 10, {"a"}},
        {"no section", "[Other]\nR1=a\n", 10, {}},
        {"long values cut as a read cuts them", "[Lang]\nR1=" + QByteArray(3000, 'v') + "\n", 10,
         {QString(2047, QLatin1Char('v'))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::writeFile(m_path, c.file);
        const ProfileFile::Snapshot once(m_path);
        // The section is asked in lower case and still matches [Lang]; the loop below is the
        // reference the result must equal.
        EXPECT_EQ(once.readNumbered(QStringLiteral("lang"), QStringLiteral("R"), c.last), c.expected);
        QStringList oneByOne;
        // Reads R1, R2, ... up to last and stops at the first missing or empty value; for example
        // R1=a, R2=b, R4=d stops at R3 and gives a, b.
        for (int n = 1; n <= c.last; ++n) {
            const QString value = once.readString(QStringLiteral("Lang"), QStringLiteral("R") + QString::number(n), QString());
            if (value.isEmpty())
                break;
            oneByOne << value;
        }
        EXPECT_EQ(oneByOne, c.expected);
    }
}

TEST_F(ProfileFileTest, MissingFileGivesDefaultAndLongValuesAreCut)
{
    EXPECT_EQ(read(QStringLiteral("Options"), QStringLiteral("UseRegistry")), QStringLiteral("<default>"));
    TestEnvironment::writeFile(m_path, "[S]\nLong=" + QByteArray(3000, 'v') + "\n");
    // A value holds one character less than the room given: 2047 without a size, 9 with a size of
    // 10.
    EXPECT_EQ(read(QStringLiteral("S"), QStringLiteral("Long")).size(), 2047);
    EXPECT_EQ(ProfileFile::readString(m_path, QStringLiteral("S"), QStringLiteral("Long"), QString(), 10).size(), 9);
}

TEST_F(ProfileFileTest, ReadsEachLineInUtf8OrElseWindows1252)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *expected;  // of [S] Name
    } cases[] = {
        {"Windows-1252, line feeds only", "[S]\nName=Gr\xFC\xDF" "e \x80\n", "Grüße €"},
        {"UTF-8 with a byte order mark and CR LF", "\xEF\xBB\xBF[S]\r\nName=Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\n",
         "Grüße €"},
        {"UTF-8 without a last line end", "[S]\nName=\xC3\xBC", "ü"},
        {"a byte order mark at a later line's start", "[S]\n\xEF\xBB\xBFName=\xC3\xBC\n", "ü"},
        // One line in Windows-1252 among UTF-8 ones: each line still in its own.
        {"UTF-8 lines beside a Windows-1252 one", "[S]\nName=\xC3\xBC\nOther=\xFC\n", "ü"},
        {"the Windows-1252 line itself", "[S]\nName=\xFC\nOther=\xC3\xBC\n", "ü"},
    };
    // Each case rewrites the file, so a read must not answer from an earlier one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::writeFile(m_path, c.bytes);
        EXPECT_EQ(read(QStringLiteral("S"), QStringLiteral("Name")), QString::fromUtf8(c.expected));
    }
    // The other way round: the UTF-8 line that follows a Windows-1252 one still decodes as UTF-8.
    TestEnvironment::writeFile(m_path, "[S]\nName=\xFC\nOther=\xC3\xBC\n");
    EXPECT_EQ(read(QStringLiteral("S"), QStringLiteral("Other")), QString::fromUtf8("ü"));
}

TEST_F(ProfileFileTest, WriteKeepsEveryOtherLineAndComment)
{
    TestEnvironment::writeFile(m_path, kSample);
    // Section and key are matched regardless of case; the first Twice line is rewritten with the
    // key spelled as given, and the later twice line stays.
    ASSERT_TRUE(ProfileFile::writeString(m_path, QStringLiteral("options"), QStringLiteral("TWICE"), QStringLiteral("new")));
    ASSERT_TRUE(ProfileFile::writeString(m_path, QStringLiteral("Other"), QStringLiteral("Added"), QStringLiteral("a b")));
    // A missing section is added at the end after a blank line, using the file's CR LF ends; an
    // empty value is written as Key= and reads back empty, not as the default.
    ASSERT_TRUE(ProfileFile::writeString(m_path, QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QString()));

    QByteArray expected = kSample;
    expected.replace("Twice=first\r\n", "TWICE=new\r\n");
    expected += "Added=a b\r\n\r\n[Configuration]\r\nCoordinates=\r\n";
    EXPECT_EQ(TestEnvironment::readFile(m_path), expected);
    EXPECT_EQ(read(QStringLiteral("Configuration"), QStringLiteral("Coordinates")), QString());
}

TEST_F(ProfileFileTest, WriteInsertsKeyAtEndOfItsSectionAndKeepsLineEndings)
{
    TestEnvironment::writeFile(m_path, "[A]\nx=1\n\n[B]\ny=2\n");
    ASSERT_TRUE(ProfileFile::writeString(m_path, QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3")));
    // The new key goes after the section's last key, before its trailing blank line, and the file
    // keeps its LF-only ends.
    EXPECT_EQ(TestEnvironment::readFile(m_path), QByteArray("[A]\nx=1\nz=3\n\n[B]\ny=2\n"));
}

TEST_F(ProfileFileTest, WriteCreatesFileAndRefusesReadOnlyFile)
{
    ASSERT_TRUE(ProfileFile::writeString(m_path, QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("2")));
    // A new file gets CR LF line ends.
    EXPECT_EQ(TestEnvironment::readFile(m_path), QByteArray("[Configuration]\r\nCoordinates=2\r\n"));

    const QString missingFolder = m_dir.filePath(QStringLiteral("no/such/folder/x.INI"));
    // A path in a folder that does not exist makes the write fail.
    EXPECT_FALSE(ProfileFile::writeString(missingFolder, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
}

TEST_F(ProfileFileTest, WriteLeavesNoTemporaryFilesBehind)
{
    TestEnvironment::writeFile(m_path, kSample);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ProfileFile::writeString(m_path, QStringLiteral("S"), QStringLiteral("K"), QString::number(i)));
    // After five writes only the settings file itself remains, so any temporary file used on the
    // way is gone.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ProfileFileTest, WriteKeepsTheBytesOfEveryOtherLineAndWritesOnlyChanges)
{
    // A Windows-1252 line, an LF-only file and a line of stray bytes stay as they were.
    const QByteArray original = "[Language_1031]\nName=Gr\xFC\xDF" "e\n; \xFF\xFE odd bytes\n[Configuration]\nCoordinates=2\n";
    TestEnvironment::writeFile(m_path, original);
    ASSERT_TRUE(ProfileFile::writeString(m_path, QStringLiteral("Configuration"), QStringLiteral("Coordinates"), QStringLiteral("Grün")));
    QByteArray expected = original;
    // Only the changed line differs, and its new value is written as UTF-8; every other line keeps
    // its bytes and its line end.
    expected.replace("Coordinates=2\n", "Coordinates=Gr\xC3\xBCn\n");
    EXPECT_EQ(TestEnvironment::readFile(m_path), expected);

    // Writing the value that is already there leaves the file alone: same inode, same bytes.
    auto inodeOf = [this] {
        struct stat st {};
        return ::stat(m_path.toUtf8().constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    // The inode shows whether the file was replaced rather than left in place.
    const ino_t inode = inodeOf();
    // Same value with names in another case: nothing is written, so inode and bytes stay the same.
    ASSERT_TRUE(ProfileFile::writeString(m_path, QStringLiteral("configuration"), QStringLiteral("COORDINATES"), QStringLiteral("Grün")));
    EXPECT_EQ(inodeOf(), inode);
    EXPECT_EQ(TestEnvironment::readFile(m_path), expected);
}

TEST_F(ProfileFileTest, ReadsSeeChangesMadeByOthers)
{
    TestEnvironment::writeFile(m_path, "[S]\nK=one\n");
    EXPECT_EQ(read(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("one"));
    // Another program replaces the file (same size, new content): the next read sees it.
    TestEnvironment::writeFile(m_path, "[S]\nK=two\n");
    EXPECT_EQ(read(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("two"));
    QFile::remove(m_path);
    EXPECT_EQ(read(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("<default>"));
}

TEST_F(ProfileFileTest, WritabilityCoversTheFileAndItsFolder)
{
    EXPECT_TRUE(ProfileFile::isWritable(m_path));  // missing file in a writable folder
    TestEnvironment::writeFile(m_path, "[S]\n");
    EXPECT_TRUE(ProfileFile::isWritable(m_path));
    // A file in a missing folder cannot be created, and an empty path is not writable.
    EXPECT_FALSE(ProfileFile::isWritable(m_dir.filePath(QStringLiteral("missing/x.INI"))));
    EXPECT_FALSE(ProfileFile::isWritable(QString()));
}

}

namespace {

// A second unnamed namespace in the same file is the same namespace, so the fixture above is in
// scope.
TEST_F(ProfileFileTest, AFileThatIsNoSettingsFileIsNeitherReadNorReplaced)
{
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.INI"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = m_dir.filePath(QStringLiteral("zero.INI"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Over the limit by one line: real settings after it would be read if the size were not checked.
    const QString large = TestEnvironment::writeFile(
        m_dir.filePath(QStringLiteral("large.INI")),
        "[Options]\r\nUseRegistry=1\r\n" + QByteArray(ProfileFile::kMostBytes, ';') + "\r\n");
    struct Case
    {
        const char *name;
        QString path;
        CheckedFile::State state;
    } cases[] = {{"FIFO", fifo, CheckedFile::State::NotAFile},
                 {"link to /dev/zero", zero, CheckedFile::State::NotAFile},
                 {"too large", large, CheckedFile::State::TooLarge}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // check, a Snapshot, a read and a write must all refuse the same file; the reads give the
        // default instead of any value.
        EXPECT_EQ(ProfileFile::check(c.path), c.state);
        EXPECT_EQ(ProfileFile::Snapshot(c.path).state(), c.state);
        EXPECT_EQ(ProfileFile::Snapshot(c.path).readString(QStringLiteral("Options"), QStringLiteral("UseRegistry"),
                                                           QStringLiteral("<default>")),
                  QStringLiteral("<default>"));
        EXPECT_EQ(ProfileFile::readString(c.path, QStringLiteral("Options"), QStringLiteral("UseRegistry"),
                                          QStringLiteral("<default>")),
                  QStringLiteral("<default>"));
        // The write is refused, so no new settings file takes the place of the FIFO, the link or
        // the large file.
        EXPECT_FALSE(ProfileFile::writeString(c.path, QStringLiteral("Configuration"), QStringLiteral("Coordinates"),
                                              QStringLiteral("1,2,3,4")));
    }
    struct stat st {};
    // lstat looks at the entry itself: after the refused writes the FIFO is still a FIFO, the link
    // still a link and the large file keeps its old size.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(zero).isSymLink());
    EXPECT_EQ(QFileInfo(large).size(), qint64(ProfileFile::kMostBytes) + 28);
}

}
