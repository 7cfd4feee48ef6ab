/*
 * Runs every row of the NoteFields table through four checks, one test instance per FieldCase.
 * First, the value writeNote writes lands in its named column of Notes1 in the given stored form
 * and reads back. Second, changing it makes two notes differ in the way its role says. Third, a
 * change on the editor's side alone merges without a clash. Fourth, it survives a recovery copy's
 * encode and decode. Key and Stamp rows differ from Text and Look rows: stamps come from the write
 * rather than an edit, and the merge keeps the stored number and stamps.
 */
#include "notesdb/NoteFields.h"
#include "notesdb/NoteMerge.h"
#include "notesdb/RecoveryCopy.h"
#include "tests/notesdb/NotesFixture.h"

// Every value of the field table, one row at a time: into its own column of
// the notes file and back, compared, merged and through a recovery copy.
namespace {

// The clock is fixed to this time for the write, so the stamp written must equal it.
const QDateTime kWrittenAt(QDate(2026, 12, 14), QTime(12, 34, 56), Qt::UTC);

struct FieldCase
{
    const char *name;    // the table's name for the value
    const char *column;  // the column users' files keep it in, as they spell it
    QVariant value;      // a value unlike the default (a stamp: what a write stamps)
    QVariant stored;     // how SQLite holds it in that column
};

// The four font flags share one column: each sets its own digit of a five-digit integer that has a
// leading 1 in every row. writtenAt is stored as seconds since 2000-01-01 UTC, as its stored value
// computes.
const FieldCase kCases[] = {
    {"number", "Number", 5, 5},
    {"title", "Title", QStringLiteral("Groceries"), QStringLiteral("Groceries")},
    {"shortText", "Note", QStringLiteral("milk, bread"), QStringLiteral("milk, bread")},
    {"body", "Memo", QStringLiteral("one\r\ntwo"), QStringLiteral("one\r\ntwo")},
    {"fontName", "Fontname", QStringLiteral("Courier New"), QStringLiteral("Courier New")},
    {"fontSize", "Fontsize", 13.5, 13.5},
    {"bold", "Fontattribute", true, 11000},
    {"italic", "Fontattribute", true, 10100},
    {"underline", "Fontattribute", true, 10010},
    {"strikethru", "Fontattribute", true, 10001},
    {"backColor", "FontBackColor", qint64(0x123456), 0x123456},
    {"foreColor", "FontForeColor", qint64(0x654321), 0x654321},
    {"lastModified", "LastModified", 20261214, 20261214},
    {"lastModifiedBy", "LastModifiedBy", QStringLiteral("alice"), QStringLiteral("alice")},
    {"writtenAt", "RenewedSubmission", kWrittenAt,
     QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).secsTo(kWrittenAt)},
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

// Linear search by name; returns nullptr when the table has no such row.
const NoteFields::Value *rowNamed(const char *name)
{
    for (const NoteFields::Value &v : NoteFields::all())
        if (qstrcmp(v.name, name) == 0)
            return &v;
    return nullptr;
}

// Number 5 is set each time, so every note built here is the note the write test reads and writes.
Note withValue(const NoteFields::Value &v, const QVariant &value, Note note = {})
{
    note.number = 5;
    v.set(note, value);
    return note;
}

class NoteFieldRow : public Notes, public ::testing::WithParamInterface<FieldCase>
{
protected:
    const NoteFields::Value &row() const
    {
        const NoteFields::Value *v = rowNamed(GetParam().name);
        EXPECT_NE(v, nullptr) << GetParam().name << " is no row of the field table";
        // Falls back to the first row so the test goes on after recording the failure instead of
        // dereferencing null.
        return v ? *v : NoteFields::all().front();
    }

    // Reads the column straight through SQLite, outside the notes code, so the form on disk is
    // checked rather than the one read back. Integer, float and text map to QVariant, and any
    // other type, or no row, leaves the value invalid.
    QVariant rawColumn(const char *column, int number)
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *q = nullptr;
        // The column name is quoted as given, keeping the users' spelling of it.
        const QByteArray sql = "SELECT \"" + QByteArray(column) + "\" FROM Notes1 WHERE Number=?";
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_bind_int(q, 1, number);
        QVariant value;
        if (sqlite3_step(q) == SQLITE_ROW) {
            switch (sqlite3_column_type(q, 0)) {
            case SQLITE_INTEGER:
                value = sqlite3_column_int64(q, 0);
                break;
            case SQLITE_FLOAT:
                value = sqlite3_column_double(q, 0);
                break;
            case SQLITE_TEXT:
                value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
                break;
            default:
                break;
            }
        }
        sqlite3_finalize(q);
        sqlite3_close(db);
        return value;
    }
};

TEST(NoteFieldTable, EveryRowHasItsCaseHere)
{
    for (const NoteFields::Value &v : NoteFields::all()) {
        const bool covered = std::any_of(std::begin(kCases), std::end(kCases),
                                         [&](const FieldCase &c) { return qstrcmp(c.name, v.name) == 0; });
        EXPECT_TRUE(covered) << v.name << " has no row in kCases";
    }
}

TEST_P(NoteFieldRow, IsWrittenToItsColumnAndReadBack)
{
    const NoteFields::Value &v = row();
    // Fixing the clock makes the writtenAt stamp of this write equal kWrittenAt.
    m_clock.fix(kWrittenAt);
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    const Note base = readNote(5);
    // A stamp is no edit: a body typed makes the write that stamps it.
    const Note mine =
        v.role == NoteFields::Role::Stamp ? withValue(*rowNamed("body"), QStringLiteral("typed"), base)
                                          : withValue(v, GetParam().value, base);
    const NoteWrite w = m_notes.writeNote(mine, base);
    ASSERT_EQ(w.status, NoteWrite::Written);
    const QVariant raw = rawColumn(GetParam().column, 5);
    // Doubles are compared with tolerance, other values as text, so a 64-bit column value and an
    // int or bool case compare by their digits.
    if (GetParam().stored.typeId() == QMetaType::Double)
        EXPECT_DOUBLE_EQ(raw.toDouble(), GetParam().stored.toDouble());
    else
        EXPECT_EQ(raw.toString().toStdString(), GetParam().stored.toString().toStdString());
    const Note again = readNote(5);
    EXPECT_EQ(v.get(again).toString().toStdString(), GetParam().value.toString().toStdString()) << "read back";
    // The note the write returns must already carry the written value, stamps included.
    EXPECT_EQ(v.get(w.note).toString().toStdString(), GetParam().value.toString().toStdString())
        << "the note the write returned";
}

TEST_P(NoteFieldRow, DecidesWhetherTwoNotesAreTheSame)
{
    const NoteFields::Value &v = row();
    const Note plain = withValue(*rowNamed("number"), 5);
    Note changed = withValue(v, GetParam().value, plain);
    // For the Key row the value is 5, the same as plain's number, so the number is moved to 6 to
    // make the notes differ.
    if (v.role == NoteFields::Role::Key)
        changed.number = 6;
    ASSERT_FALSE(NoteFields::same(v, plain, changed));
    // Who wrote it and when is no part of what the note says.
    EXPECT_EQ(plain.sameContent(changed), v.role == NoteFields::Role::Stamp);
    // Only a Look row changes the look; a number, text or stamp change leaves sameLook true.
    EXPECT_EQ(plain.sameLook(changed), v.role != NoteFields::Role::Look);
}

TEST_P(NoteFieldRow, ChangedOnMySideAloneIsMerged)
{
    const NoteFields::Value &v = row();
    const Note base = withValue(*rowNamed("number"), 5);
    const Note stored = base;
    Note mine = withValue(v, GetParam().value, base);
    if (v.role == NoteFields::Role::Key)
        mine.number = 6;
    // Stored equals base, so only this side changed and no clash can arise.
    const NoteMerge::Result merged = NoteMerge::merge(mine, base, stored);
    EXPECT_FALSE(merged.clash());
    // The number and the stamps are never the editor's: the stored ones stay.
    const bool editable = v.role == NoteFields::Role::Text || v.role == NoteFields::Role::Look;
    // For Key and Stamp rows the stored value is expected, although mine changed it.
    const QVariant expected = editable ? GetParam().value : v.get(stored);
    EXPECT_EQ(v.get(merged.note), expected);
}

TEST_P(NoteFieldRow, TravelsThroughARecoveryCopy)
{
    const NoteFields::Value &v = row();
    const Note stored = withValue(*rowNamed("number"), 5);
    const Note changed = withValue(v, GetParam().value, stored);
    // Stamps are not typed, so for a Stamp row the changed note is passed as the base and the
    // stored note as mine.
    const bool typed = v.role != NoteFields::Role::Stamp;
    // Mine carries what is typed and the look; the base the look and the stamps.
    const RecoveryCopy made = RecoveryCopy::of(m_path, QStringLiteral("{id}"), typed ? changed : stored,
                                               typed ? stored : changed, kWrittenAt);
    RecoveryCopy copy;
    QString why;
    // Round trip through encode and decode; why carries the reason if decoding fails.
    ASSERT_TRUE(RecoveryCopy::decode(made.encode(), &copy, &why)) << why.toStdString();
    if (typed) {
        EXPECT_EQ(v.get(copy.recovered()), GetParam().value);
        EXPECT_TRUE(copy.sameAs(changed));
    }
    if (v.role == NoteFields::Role::Text || v.role == NoteFields::Role::Look) {
        EXPECT_FALSE(copy.sameAs(stored)) << "the copy says nothing new";
    }
    if (v.role == NoteFields::Role::Look || v.role == NoteFields::Role::Stamp) {
        EXPECT_EQ(v.get(copy.base), v.get(typed ? stored : changed));
    }
    if (v.role == NoteFields::Role::Text) {
        // The base text is kept as a hash: the stored text it was is known again, another is not.
        EXPECT_EQ(v.get(copy.baseAgainst(stored)), v.get(stored));
        EXPECT_NE(v.get(copy.baseAgainst(changed)), v.get(changed));
    }
}

// Each instance is named after its row, such as
// EachValue/NoteFieldRow.IsWrittenToItsColumnAndReadBack/bold.
INSTANTIATE_TEST_SUITE_P(EachValue, NoteFieldRow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FieldCase> &row) { return std::string(row.param.name); });

}
