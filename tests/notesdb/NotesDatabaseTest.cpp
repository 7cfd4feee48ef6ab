/*
 * Tests what a notes file holds and how its records are read and written. Each test first calls
 * openDatabaseFile on the fixture's path; with no file there, that call creates one. Some tests
 * then inspect the result through a direct engine connection from openWithPassword, and others go
 * through NotesDatabase's readFolders, readNote and writeNote. The tests of a second user's edits
 * and marks start a separate NOTES_WRITER process or a second NotesDatabase in this process. The
 * mark tests then check what markInUse, NotesFileUsers and restoreFrom decide, first by the owning
 * process's identity and then by the mark's age.
 */
#include "tests/support/WrittenBytes.h"
#include "notesdb/NotesFileUsers.h"
#include "platform/core/ProcessIdentity.h"
#include "tests/notesdb/NotesFixture.h"
#include "tests/support/OutcomeNames.h"

#include <csignal>

// The notes file's records: its schema, reading and writing notes, two users' edits and marks.
namespace {

TEST_F(Notes, NewDatabaseHasTheNotesSchemaFieldByField)
{
    // No file exists at the fixture's path yet, so this call creates the notes file, and the empty
    // message list shows that creating it raised no dialog.
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    EXPECT_TRUE(m_messages.isEmpty());
    auto db = openWithPassword();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->version(), QStringLiteral("3.0"));
    EXPECT_EQ(db->sortOrder(), QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
    // Only tables whose attributes are zero are collected, so tables the engine keeps with other
    // attributes are left out. The expected list is exactly Notes1 followed by TableList.
    const QList<TableDef> tables = db->tableDefs();
    QStringList ordinary;
    for (const TableDef &t : tables)
        if (t.attributes == 0)
            ordinary << t.name;
    EXPECT_EQ(ordinary, (QStringList{QStringLiteral("Notes1"), QStringLiteral("TableList")}));

    // The first two entries of tableDefs are read as Notes1 and TableList, in the order the engine
    // returns them.
    const TableDef &n = tables[0];
    // number, type, size, zero-length (-1 not text), attributes
    const int schema[30][4] = {
        {4, 4, -1, 17},  {10, 255, 0, 32}, {10, 255, 1, 32}, {10, 255, 1, 32}, {10, 255, 1, 32}, {3, 2, -1, 32},
        {10, 255, 1, 32}, {12, 0, 1, 32},  {4, 4, -1, 32},   {10, 255, 1, 32}, {4, 4, -1, 32},   {4, 4, -1, 32},
        {10, 255, 1, 32}, {6, 4, -1, 32},  {3, 2, -1, 32},   {4, 4, -1, 32},   {4, 4, -1, 32},   {4, 4, -1, 32},
        {10, 255, 1, 32}, {4, 4, -1, 32},  {1, 1, -1, 32},   {1, 1, -1, 32},   {10, 255, 1, 32}, {4, 4, -1, 32},
        {3, 2, -1, 32},   {4, 4, -1, 32},  {4, 4, -1, 32},   {10, 255, 1, 32}, {4, 4, -1, 32},   {7, 8, -1, 32}};
    // The names users' files hold, written down here rather than asked of the code that makes them.
    const char *const names[30] = {
        "Number", "ID", "RefID", "Title", "Signature", "Type", "Note", "Memo", "Order", "Tooltip",
        "BackColor", "ForeColor", "Fontname", "Fontsize", "Fontattribute", "FontBackColor",
        "FontForeColor", "Icon", "Coordinates", "Options", "SaveSettings", "Locked", "LockedBy",
        "LockedSince", "Status", "Created", "LastModified", "LastModifiedBy", "RenewedSubmission",
        "Appointment"};
    // Row i of schema and names describes field i + 1; the streamed i + 1 puts that field number
    // on any failure.
    ASSERT_EQ(n.fields.size(), 30);
    for (int i = 0; i < 30; ++i) {
        const Field &f = n.fields[i];
        EXPECT_EQ(f.name, QString::fromLatin1(names[i])) << i + 1;
        EXPECT_EQ(f.type, schema[i][0]) << i + 1;
        EXPECT_EQ(f.size, schema[i][1]) << i + 1;
        // A -1 in the third column leaves that field's zero-length flag unchecked.
        if (schema[i][2] >= 0) {
            EXPECT_EQ(f.allowZeroLength, schema[i][2] == 1) << i + 1;
        }
        EXPECT_EQ(f.attributes, schema[i][3]) << i + 1;
    }
    // Number is the primary unique key; ID is unique but not primary, so no two records can share
    // an ID.
    ASSERT_EQ(n.indexes.size(), 2);
    EXPECT_EQ(n.indexes[0].name, QStringLiteral("Notes1_Index"));
    EXPECT_EQ(n.indexes[0].fields, QStringList{QStringLiteral("Number")});
    EXPECT_TRUE(n.indexes[0].unique && n.indexes[0].primary);
    EXPECT_EQ(n.indexes[1].name, QStringLiteral("Notes1_Index2"));
    EXPECT_EQ(n.indexes[1].fields, QStringList{QStringLiteral("ID")});
    EXPECT_TRUE(n.indexes[1].unique && !n.indexes[1].primary);

    const TableDef &list = tables[1];
    ASSERT_EQ(list.fields.size(), 3);
    EXPECT_EQ(list.fields[0].name, QStringLiteral("ID"));
    EXPECT_EQ(list.fields[0].attributes, 17);
    EXPECT_EQ(list.fields[1].name, QStringLiteral("Tablename"));
    EXPECT_TRUE(list.fields[2].allowZeroLength);
    ASSERT_EQ(list.indexes.size(), 1);
    EXPECT_EQ(list.indexes[0].name, QStringLiteral("TableList_Index"));
    EXPECT_TRUE(list.indexes[0].primary);

    // TableList holds a single row that names the notes table with ID 1 and leaves Description
    // empty.
    auto rows = db->openCursor(QStringLiteral("TableList"));
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->value(QStringLiteral("Tablename")).toString(), QStringLiteral("Notes1"));
    EXPECT_FALSE(rows->value(QStringLiteral("Description")).isValid());
    EXPECT_EQ(rows->value(QStringLiteral("ID")).toInt(), 1);
}

TEST_F(Notes, NewDatabaseHolds88NumberedNotesWithTheirColours)
{
    // With the clock fixed, Created is predictable: 13 December 2026 is stored as the integer
    // 20261213.
    m_clock.fix(QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7)));
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    auto db = openWithPassword();
    auto rs = db->openCursor(QStringLiteral("Notes1"));
    ASSERT_EQ(rs->recordCount(), 88);
    // Only the note numbers in this table have their BackColor compared; the other notes are
    // walked but their colour is not checked.
    const QHash<int, int> colours = {{1, 4210752},  {2, 4210752},  {10, 4210752}, {12, 4210752}, {87, 4210752},
                                     {88, 4210752}, {3, 64},       {72, 64},      {6, 128},      {86, 128},
                                     {13, 2039583}, {14, 8421504}, {80, 8421504}, {18, 4194368}, {58, 4194368},
                                     {24, 6062643}, {65, 6062643}, {28, 32},      {46, 32},      {34, 4194304},
                                     {36, 4194304}, {39, 4210688}, {71, 4210688}, {47, 4210752}, {81, 4210752}};
    QSet<QString> ids;
    // Walks the records in natural order and expects Number, Order and the title "No. p" all to
    // follow the position p.
    for (int p = 1; p <= 88; ++p) {
        EXPECT_EQ(rs->value(QStringLiteral("Number")).toInt(), p);
        EXPECT_EQ(rs->value(QStringLiteral("Order")).toInt(), p);
        EXPECT_EQ(rs->value(QStringLiteral("Title")).toString(), QStringLiteral("No. %1").arg(p));
        EXPECT_EQ(rs->value(QStringLiteral("Created")).toInt(), 20261213);
        EXPECT_EQ(rs->value(QStringLiteral("ForeColor")).toInt(), 0);
        EXPECT_EQ(rs->value(QStringLiteral("FontBackColor")).toInt(), -2147483643);
        EXPECT_EQ(rs->value(QStringLiteral("FontForeColor")).toInt(), -2147483640);
        EXPECT_FALSE(rs->value(QStringLiteral("Memo")).isValid());
        if (colours.contains(p)) {
            EXPECT_EQ(rs->value(QStringLiteral("BackColor")).toInt(), colours[p]) << p;
        }
        const QString id = rs->value(QStringLiteral("ID")).toString();
        // A braced GUID text is 38 characters long; collecting the IDs in a set and finding 88 of
        // them shows that no two notes share one.
        EXPECT_EQ(id.size(), 38);
        ids.insert(id);
        ASSERT_TRUE(rs->moveNext());
    }
    EXPECT_EQ(ids.size(), 88);
}

TEST_F(Notes, NewDatabaseCarriesItsIdentityProperties)
{
    // With the clock at 09:08:07 on 13 December 2026, DatabaseID must begin with 20261213090807
    // and end in one letter.
    m_clock.fix(QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7)));
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    auto db = openWithPassword();
    const QList<Property> props = db->properties();
    // There are exactly four properties, in this order, and every one of them has the same type.
    ASSERT_EQ(props.size(), 4);
    EXPECT_EQ(props[0].name, QStringLiteral("AppName"));
    EXPECT_EQ(props[0].value.toString(), QStringLiteral("Quillbox"));
    EXPECT_EQ(props[1].name, QStringLiteral("AppVersion"));
    EXPECT_EQ(props[1].value.toString(), appVersionText());
    EXPECT_EQ(props[2].name, QStringLiteral("DatabaseID"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^20261213090807[A-Y]$")).match(props[2].value.toString()).hasMatch())
        << props[2].value.toString().toStdString();
    EXPECT_EQ(props[3].name, QStringLiteral("GUID"));
    EXPECT_EQ(props[3].value.toString().size(), 38);
    for (const Property &p : props)
        EXPECT_EQ(p.type, 10);

    // makeDatabaseId appends one letter chosen from its fraction argument: 0.0 gives A and
    // 0.9999999 gives Y, so the letters run from A to Y.
    const QDateTime t(QDate(2008, 3, 5), QTime(23, 4, 5));
    EXPECT_EQ(makeDatabaseId(t, 0.0), QStringLiteral("20080305230405A"));
    EXPECT_EQ(makeDatabaseId(t, 0.9999999), QStringLiteral("20080305230405Y"));
}

TEST_F(Notes, NewDatabaseOpensOnlyWithItsPasswordButReadsWithoutAPrompt)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    DbError e;
    // Opening with an empty password fails with WrongPassword, which shows that a new file is
    // created with a password set.
    EXPECT_EQ(m_engine.session().openDatabase(m_path, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::WrongPassword);
    EXPECT_NE(openWithPassword(), nullptr);
    // Reading the folders found the password in its first round, without asking.
    EXPECT_EQ(m_host.userAsks, 0);
    // opened() keeps the connect string that worked, which is what later connections reuse.
    EXPECT_EQ(m_notes.opened().connect, QStringLiteral(";PWD=xoblliuq;"));
    EXPECT_EQ(m_notes.readFolders().size(), 88);
    // After reading, no connection is left open.
    EXPECT_FALSE(m_notes.isBusy());
}

TEST_F(Notes, FoldersCarryTitlesTipsNumbersAndStoredColours)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    // Raw SQL stores values the program itself would not write: a note tip, a negative and a
    // non-numeric colour, and a NULL title.
    rawSql("UPDATE Notes1 SET Tooltip='tip five' WHERE Number=5;"
           "UPDATE Notes1 SET BackColor=-5, ForeColor=255 WHERE Number=6;"
           "UPDATE Notes1 SET BackColor='not a colour', Title=NULL WHERE Number=7;");
    const QList<NoteFolder> folders = m_notes.readFolders();
    ASSERT_EQ(folders.size(), 88);
    for (int i = 0; i < 88; ++i)
        EXPECT_EQ(folders[i].number, i + 1);
    EXPECT_EQ(folders[0].title, QStringLiteral("No. 1"));
    // Note 1 has no stored Tooltip, so its folder tip falls back to the title.
    EXPECT_EQ(folders[0].toolTip, QStringLiteral("No. 1"));
    EXPECT_EQ(folders[4].toolTip, QStringLiteral("tip five"));
    EXPECT_EQ(folders[0].backColor, 4210752);
    EXPECT_EQ(folders[5].backColor, -1);  // negative: the designed colour stays
    EXPECT_EQ(folders[5].foreColor, 255);
    EXPECT_EQ(folders[6].backColor, -1);  // not a number: absent
    // A NULL title reads as an empty string rather than failing the read.
    EXPECT_EQ(folders[6].title, QString());
}

TEST_F(Notes, AtMost88FoldersInNaturalOrder)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    {
        // Three extra records with fresh GUID IDs take Notes1 past 88 rows.
        auto db = openWithPassword(true);
        auto rs = db->openCursor(QStringLiteral("Notes1"));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(rs->addNew());
            ASSERT_TRUE(rs->setValue(QStringLiteral("ID"), createGuidString()));
            ASSERT_TRUE(rs->setValue(QStringLiteral("Title"), QStringLiteral("extra")));
            ASSERT_TRUE(rs->update());
        }
    }
    // readFolders stops after 88 records in natural order, so the added rows never appear and the
    // last folder is still No. 88.
    const QList<NoteFolder> folders = m_notes.readFolders();
    EXPECT_EQ(folders.size(), 88);
    EXPECT_EQ(folders.last().title, QStringLiteral("No. 88"));
}

TEST_F(Notes, OpeningHandsBackTheFoldersOfTheFileItCheckedAndKeepsNothingOpen)
{
    QList<NoteFolder> created;
    // The optional list receives the folders that the open read while it checked the file.
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path, &created));
    EXPECT_EQ(created.size(), 88);
    // Note 3 is changed behind the program's back, so the second open has to hand back what is on
    // disk now; the loop compares it field by field with a separate readFolders.
    rawSql("UPDATE Notes1 SET Title='renamed', Tooltip='tip' WHERE Number=3;");
    QList<NoteFolder> reopened;
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path, &reopened));
    EXPECT_TRUE(m_messages.isEmpty());
    const QList<NoteFolder> read = m_notes.readFolders();
    ASSERT_EQ(reopened.size(), read.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reopened[i].number, read[i].number);
        EXPECT_EQ(reopened[i].title, read[i].title);
        EXPECT_EQ(reopened[i].toolTip, read[i].toolTip);
        EXPECT_EQ(reopened[i].backColor, read[i].backColor);
        EXPECT_EQ(reopened[i].foreColor, read[i].foreColor);
    }
    EXPECT_EQ(reopened[2].title, QStringLiteral("renamed"));
    EXPECT_EQ(reopened[2].toolTip, QStringLiteral("tip"));
    // The connection that checked and read is closed: the file can be had alone.
    EXPECT_FALSE(m_notes.isBusy());
    // The exclusive direct open succeeds only because m_notes holds nothing open.
    EXPECT_NE(openWithPassword(true), nullptr);
}

TEST_F(Notes, NoteRoundTripTrimsCodesTheFontStyleAndNamesTheWriter)
{
    // The fixed clock makes LastModified come out as 20270102.
    m_clock.fix(QDateTime(QDate(2027, 1, 2), QTime(10, 0)));
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    const Note base = readNote(12);
    EXPECT_EQ(base.number, 12);
    EXPECT_EQ(base.title, QStringLiteral("No. 12"));

    // The title is padded on both sides, the short text is nothing but spaces, and the body has
    // leading and trailing spaces plus a CRLF.
    Note mine = base;
    mine.title = QStringLiteral("  Shopping  ");
    mine.shortText = QStringLiteral("   ");
    mine.body = QStringLiteral("  milk\r\nbread  ");
    mine.fontName = QStringLiteral("Times New Roman");
    mine.fontSize = 12;
    mine.bold = mine.underline = true;
    mine.backColor = 0x00C0FFFF;
    mine.foreColor = 0x80000008;  // a system colour is stored as the negative Long it is
    // writeNote takes the edited note together with the base it was read as, and returns the note
    // as it was written.
    const NoteWrite w = m_notes.writeNote(mine, base);
    ASSERT_EQ(w.status, NoteWrite::Written);
    // The title is trimmed at both ends.
    EXPECT_EQ(w.note.title, QStringLiteral("Shopping"));
    EXPECT_EQ(w.note.lastModifiedBy, QStringLiteral("alice"));

    auto db = openWithPassword();
    auto rs = db->openCursor(QStringLiteral("Notes1"));
    ASSERT_TRUE(rs->setIndex(QStringLiteral("Notes1_Index")));
    ASSERT_TRUE(rs->seek(QStringLiteral("="), 12));
    EXPECT_EQ(rs->value(QStringLiteral("Title")).toString(), QStringLiteral("Shopping"));
    // The short text is stored in the Note column, and a short text of spaces alone is stored as
    // empty; Tooltip stays empty as well.
    EXPECT_EQ(rs->value(QStringLiteral("Note")).toString(), QString());
    EXPECT_EQ(rs->value(QStringLiteral("Tooltip")).toString(), QString());
    // The body loses only its trailing spaces; the leading spaces and the CRLF are kept.
    EXPECT_EQ(rs->value(QStringLiteral("Memo")).toString(), QStringLiteral("  milk\r\nbread"));
    EXPECT_EQ(rs->value(QStringLiteral("Fontname")).toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(rs->value(QStringLiteral("Fontsize")).toFloat(), 12.0f);
    // 11010 is a leading 1 followed by bold 1, italic 0, underline 1 and strikethru 0.
    EXPECT_EQ(rs->value(QStringLiteral("Fontattribute")).toInt(), 11010);
    EXPECT_EQ(rs->value(QStringLiteral("FontBackColor")).toInt(), 0x00C0FFFF);
    // 0x80000008 read as a signed 32-bit value is -2147483640.
    EXPECT_EQ(rs->value(QStringLiteral("FontForeColor")).toInt(), -2147483640);
    EXPECT_EQ(rs->value(QStringLiteral("LastModified")).toInt(), 20270102);
    EXPECT_EQ(rs->value(QStringLiteral("LastModifiedBy")).toString(), QStringLiteral("alice"));
    // Closes the direct connection before the note is read again through m_notes.
    db.reset();

    const Note again = readNote(12);
    EXPECT_EQ(again.fontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(again.fontSize, 12);
    EXPECT_TRUE(again.bold && !again.italic && again.underline && !again.strikethru);
    EXPECT_EQ(again.backColor, 0x00C0FFFF);
    EXPECT_EQ(again.foreColor, Note().foreColor);  // a system colour read back: the default
    EXPECT_EQ(again.body, QStringLiteral("  milk\r\nbread"));
    // The note read back has the same content as the one writeNote reported as written.
    EXPECT_TRUE(again.sameContent(w.note));
}

TEST_F(Notes, OverlongTitleAndShortTextAreCutSoTheBodyIsStillSaved)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    const Note base = readNote(1);
    Note mine = base;
    // A 300-character title and a 400-character short text are each cut to 255 characters, and the
    // write still goes through, so the body is saved.
    mine.title = QString(300, QLatin1Char('t'));
    mine.shortText = QString(400, QLatin1Char('s'));
    mine.body = QStringLiteral("the body");
    ASSERT_EQ(m_notes.writeNote(mine, base).status, NoteWrite::Written);
    const Note again = readNote(1);
    EXPECT_EQ(again.title.size(), 255);
    EXPECT_EQ(again.shortText.size(), 255);
    EXPECT_EQ(again.body, QStringLiteral("the body"));
}

TEST_F(Notes, EveryFieldTheRecordDoesNotHoldGetsItsDefault)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    // A default-constructed Note supplies the designed values that a case expects whenever the
    // record's own value cannot be used.
    const Note designed;
    const struct
    {
        const char *sql;
        bool bold, italic, underline, strike;
        double size;
        qint64 back;
    } cases[] = {
        {"Fontattribute=10000", false, false, false, false, designed.fontSize, designed.backColor},
        {"Fontattribute=11111", true, true, true, true, designed.fontSize, designed.backColor},
        {"Fontattribute=10100, Fontsize=14", false, true, false, false, 14, designed.backColor},
        {"Fontattribute=0, Fontsize=0", false, false, false, false, designed.fontSize, designed.backColor},
        {"Fontattribute=NULL, Fontsize=-3, FontBackColor=NULL", false, false, false, false, designed.fontSize,
         designed.backColor},
        {"Fontattribute=12000, FontBackColor=255", false, false, false, false, designed.fontSize, 255},
        {"Fontattribute=1100, FontBackColor=-2147483643", false, false, false, false, designed.fontSize,
         designed.backColor},
        {"Fontattribute='x', FontBackColor=16777216", false, false, false, false, designed.fontSize,
         designed.backColor},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // Every case also sets Fontname and FontForeColor to NULL, so each one checks that those
        // two read back as their defaults.
        rawSql((QByteArray("UPDATE Notes1 SET Fontname=NULL, FontForeColor=NULL, ") + c.sql + " WHERE Number=20")
                   .constData());
        const Note n = readNote(20);
        EXPECT_EQ(n.bold, c.bold);
        EXPECT_EQ(n.italic, c.italic);
        EXPECT_EQ(n.underline, c.underline);
        EXPECT_EQ(n.strikethru, c.strike);
        EXPECT_EQ(n.fontSize, c.size);
        EXPECT_EQ(n.backColor, c.back);
        EXPECT_EQ(n.fontName, designed.fontName);
        EXPECT_EQ(n.foreColor, designed.foreColor);
    }
}

TEST_F(Notes, UnknownNoteIsNeitherReadNorWritten)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    // No record has number 4711, and the read reports NoCurrentRecord.
    const NoteRead read = m_notes.readNote(4711);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.outcome, DbOutcome::NoCurrentRecord);
    Note ghost;
    ghost.number = 4711;
    // Writing an unknown note fails instead of adding a record, and it leaves no connection open.
    EXPECT_EQ(m_notes.writeNote(ghost, ghost).status, NoteWrite::Failed);
    EXPECT_FALSE(m_notes.isBusy());
}

namespace {
// Another user's edit, made by a second process.
QString editAs(const QString &path, int number, const char *user, const char *field, const QString &text)
{
    // Runs the NOTES_WRITER program as the given user to write one field of one note, waiting up
    // to 30 seconds. The caller expects the trimmed output "written"; if the wait runs out, the
    // output is whatever the program printed by then.
    QProcess editor;
    editor.start(QStringLiteral(NOTES_WRITER),
                 {path, QStringLiteral("edit"), QString::number(number), QString::fromLatin1(user),
                  QString::fromLatin1(field), text});
    editor.waitForFinished(30000);
    return QString::fromLocal8Bit(editor.readAllStandardOutput()).trimmed();
}
}

TEST_F(Notes, TwoUsersEditsAreMergedFieldByFieldAndClashesComeBack)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    const struct
    {
        const char *name;
        const char *theirField;
        const char *theirText;
        const char *myField;
        const char *myText;
        NoteWrite::Status status;
        const char *body;   // the body stored afterwards
        const char *shortText;
    } cases[] = {
        {"both rewrite the body", "body", "bob's body", "body", "alice's body", NoteWrite::Conflict, "bob's body", ""},
        {"short text here, body there", "body", "bob's body", "short", "alice's tip", NoteWrite::Written, "bob's body",
         "alice's tip"},
        {"both type the same", "body", "same", "body", "same", NoteWrite::Written, "same", ""},
        {"nobody else wrote", nullptr, nullptr, "body", "alice alone", NoteWrite::Written, "alice alone", ""},
    };
    // number is incremented before each use, so the four cases work on notes 41 to 44 and never
    // share one.
    int number = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        // The base is read before bob writes, so alice's write is compared against a base that is
        // already out of date.
        const Note base = readNote(number);
        if (c.theirField) {
            // A case with no field for bob skips the other process, so only alice writes.
            ASSERT_EQ(editAs(m_path, number, "bob", c.theirField, QString::fromUtf8(c.theirText)), QStringLiteral("written"));
        }
        Note mine = base;
        (QByteArray(c.myField) == "body" ? mine.body : mine.shortText) = QString::fromUtf8(c.myText);
        // The four cases give: both rewrite the body differently, which is a Conflict and keeps
        // bob's body; each changes a different field, so both changes are kept; both type the same
        // text, which is no clash; and alice writes alone.
        const NoteWrite w = m_notes.writeNote(mine, base);
        EXPECT_EQ(w.status, c.status);
        const Note stored = readNote(number);
        EXPECT_EQ(stored.body, QString::fromUtf8(c.body));
        EXPECT_EQ(stored.shortText, QString::fromUtf8(c.shortText));
        if (c.status == NoteWrite::Conflict) {
            // The clash names who wrote the stored note; nothing of alice's was written.
            EXPECT_EQ(w.note.lastModifiedBy, QStringLiteral("bob"));
            EXPECT_EQ(w.note.body, QStringLiteral("bob's body"));
            EXPECT_EQ(stored.lastModifiedBy, QStringLiteral("bob"));
        } else {
            // Every write that went through names alice as its writer, including the one merged
            // with bob's body.
            EXPECT_EQ(stored.lastModifiedBy, QStringLiteral("alice"));
        }
    }
}

TEST_F(Notes, InUseMarksNameTheOtherUserUntilTheyGoStale)
{
    m_clock.fix(QDateTime(QDate(2027, 3, 4), QTime(9, 0)));
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    // bob is a second NotesDatabase in this process. It shares the engine and the opened file
    // through useOpened but has its own host and its own NotesFileUsers.
    NotesFileUsers bobsMarks;
    m_marks.start(m_notes.fileName(), m_notes.userName());
    TestNotesHost bobsHost{&m_messages};
    NotesDatabase bob(bobsHost, m_engine, notesFor(QStringLiteral("bob"), &m_clock, &bobsMarks));
    bob.useOpened(m_notes.opened());
    bobsMarks.start(bob.fileName(), bob.userName());

    // markInUse returns the other user's mark when there is one; alice marks note 5 first and
    // finds nobody.
    EXPECT_FALSE(m_notes.markInUse(5, true).isSet());
    InUseMark seen = bob.markInUse(5, true);
    EXPECT_EQ(seen.by, QStringLiteral("alice"));
    EXPECT_EQ(seen.since, QDateTime(QDate(2027, 3, 4), QTime(9, 0)));
    // Each sees the other while both have it open; closing takes only one's own mark.
    EXPECT_EQ(m_notes.markInUse(5, true).by, QStringLiteral("bob"));
    // The returned mark is not needed when a note is closed.
    static_cast<void>(bob.markInUse(5, false));
    EXPECT_FALSE(m_notes.markInUse(5, true).isSet());
    // No one has note 6 open, so the returned name is empty.
    EXPECT_EQ(bob.markInUse(6, true).by, QString());
    EXPECT_EQ(bob.markInUse(5, true).by, QStringLiteral("alice"));
    static_cast<void>(bob.markInUse(5, false));
    // After bob has let go and alice closes too, neither mark is left, so bob then marks note 5
    // and finds nobody.
    EXPECT_FALSE(m_notes.markInUse(5, false).isSet());
    EXPECT_FALSE(bob.markInUse(5, true).isSet());

    // A mark not refreshed for its stale time belongs to a program that died.
    m_clock.fix(QDateTime(QDate(2027, 3, 4), QTime(9, 0).addSecs(NotesFileUsers::kStaleSeconds + 60)));
    // At stale time plus 60 seconds, the mark bob set at 09:00 counts as stale, so alice finds
    // nobody and marks note 5 herself.
    EXPECT_FALSE(m_notes.markInUse(5, true).isSet());
    m_clock.fix(QDateTime(QDate(2027, 3, 4), QTime(9, 0).addSecs(NotesFileUsers::kStaleSeconds + 120)));
    // Sixty seconds later, alice's mark is only one minute old, so bob sees it.
    EXPECT_EQ(bob.markInUse(5, true).by, QStringLiteral("alice"));
}

// Opening a note of 10 MB and closing it unchanged writes nothing to the notes
// file: the marks on the way cost a few small files beside it.
TEST_F(Notes, AnUnchangedBigNoteOpenedAndClosedWritesNothingToTheNotesFile)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    m_marks.start(m_notes.fileName(), m_notes.userName());
    Note big = readNote(5);
    Note mine = big;
    // 10 << 20 is 10,485,760 characters. The note is written first so that the later read really
    // loads a big body.
    mine.body = QString(10 << 20, QLatin1Char('x'));
    ASSERT_EQ(m_notes.writeNote(mine, big).status, NoteWrite::Written);
    // The counter must be available, shown by a non-negative value, before the difference can mean
    // anything.
    const auto written = bytesWrittenByThisProcess;
    const QByteArray stampBefore = m_notes.fileStamp();
    const qint64 before = written();
    ASSERT_GE(before, 0);
    ASSERT_EQ(readNote(5).body.size(), 10 << 20);
    EXPECT_FALSE(m_notes.markInUse(5, true).isSet());
    // The second call stands for the refresh a window makes while it stays open.
    EXPECT_FALSE(m_notes.markInUse(5, true).isSet());  // the refresh a window makes while it stays open
    EXPECT_FALSE(m_notes.markInUse(5, false).isSet());
    // A read and three mark calls may write at most 1 MiB, far less than the note; the unchanged
    // fileStamp shows the notes file itself was not written.
    EXPECT_LE(written() - before, qint64(1) << 20);
    EXPECT_EQ(m_notes.fileStamp(), stampBefore) << "the notes file was written";
}

// Another user's Quillbox, a process of its own, holds the file and note 7: a
// restore waits for it while it runs, and not one moment after a kill -9.
TEST_F(Notes, MarksOfALiveProgramHoldAndThoseOfAKilledOneGoAtOnce)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    const QString backup = m_dir.filePath(QStringLiteral("copy.MDB"));
    // The backup gives the restore attempts below something to restore from.
    ASSERT_TRUE(m_notes.backupTo(backup, {}, nullptr));
    NotesFileUsers &users = m_marks;
    users.start(m_notes.fileName(), m_notes.userName());
    QProcess bob;
    // The other process marks the file and note 7 as bob and prints "ready" once both marks are in
    // place.
    bob.start(QStringLiteral(NOTES_WRITER), {m_path, QStringLiteral("hold-marks"), QStringLiteral("bob"), QStringLiteral("7")});
    ASSERT_TRUE(bob.waitForReadyRead(30000)) << "the other program never marked the file";
    ASSERT_EQ(bob.readAllStandardOutput().trimmed(), QByteArray("ready"));
    const QDateTime now = m_clock.now();
    EXPECT_EQ(users.others(now), QStringList{QStringLiteral("bob")});
    EXPECT_EQ(users.othersOnNote(7, now).size(), 1);
    // Opening note 7 here says who has it open there.
    EXPECT_EQ(m_notes.markInUse(7, true).by, QStringLiteral("bob"));
    static_cast<void>(m_notes.markInUse(7, false));
    // The answer the program shows before it starts, and the restore's own refusal, are one rule.
    const NotesDatabase::RestoreAnswer asked = m_notes.mayRestoreFrom(backup);
    EXPECT_EQ(asked.refusal, NotesDatabase::RestoreAnswer::Refusal::InUse);
    EXPECT_EQ(asked.holders, QStringList{QStringLiteral("bob")});
    DbError error;
    QStringList holders;
    EXPECT_FALSE(m_notes.restoreFrom(backup, &error, &holders));
    EXPECT_EQ(error.outcome, DbOutcome::FileLocked);
    EXPECT_EQ(holders, QStringList{QStringLiteral("bob")});

    ::kill(static_cast<pid_t>(bob.processId()), SIGKILL);
    ASSERT_TRUE(bob.waitForFinished(10000));
    // Its marks are seconds old, yet the process behind them is gone.
    EXPECT_EQ(users.others(now), QStringList());
    EXPECT_TRUE(users.othersOnNote(7, now).isEmpty());
    EXPECT_FALSE(m_notes.markInUse(7, true).isSet());
    static_cast<void>(m_notes.markInUse(7, false));
    EXPECT_TRUE(m_notes.mayRestoreFrom(backup).allowed());
    EXPECT_TRUE(m_notes.restoreFrom(backup, &error)) << error.description.toStdString();
}

// Both kinds of mark, a program's use of the file and a note's in-use mark,
// and the restore that waits for them, follow one rule: evidence of this
// machine's processes first, then the mark's age.
TEST_F(Notes, AMarkIsJudgedByItsProcessFirstAndThenByItsAge)
{
    ASSERT_TRUE(m_notes.openDatabaseFile(m_path));
    const QString backup = m_dir.filePath(QStringLiteral("copy.MDB"));
    ASSERT_TRUE(m_notes.backupTo(backup, {}, nullptr));
    NotesFileUsers &users = m_marks;
    users.start(m_notes.fileName(), m_notes.userName());
    // The real current time is used, so marks dated from it are fresh for the process checks.
    const QDateTime now = QDateTime::currentDateTime();
    m_clock.fix(now);

    // Another program of this machine, still running; the same pid as another program started later;
    // a pid that no longer runs anything.
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted(10000));
    // started must be non-zero for the identity to say anything about when the process began.
    const ProcessIdentity running = ProcessIdentity::of(sleeper.processId());
    ASSERT_NE(running.started, 0u);
    ProcessIdentity reused = running;
    // Same pid but a start time one unit later, as if the pid now belonged to a program started
    // afterwards.
    reused.started += 1;
    QProcess brief;
    brief.start(QStringLiteral("true"), {});
    ASSERT_TRUE(brief.waitForStarted(10000));
    // Takes the pid of a short-lived program, which has exited once waitForFinished returns.
    ProcessIdentity ended = running;
    ended.pid = brief.processId();
    ASSERT_TRUE(brief.waitForFinished(10000));
    // A boot identity other than the running one.
    ProcessIdentity earlierBoot = running;
    earlierBoot.boot = QStringLiteral("00000000-0000-0000-0000-000000000000");
    // A mark from another host cannot be checked against local processes, so only its age can
    // decide.
    ProcessIdentity elsewhere = running;
    elsewhere.host = QStringLiteral("another-machine");

    enum Age { Now, OverdueBy, AheadBy, AheadWithin };
    const struct
    {
        const char *name;
        ProcessIdentity owner;
        Age age;
        bool holds;
    } cases[] = {
        {"a running program of this machine", running, Now, true},
        {"its pid now belongs to a program started later", reused, Now, false},
        {"its pid runs no program", ended, Now, false},
        {"made before this machine's last boot", earlierBoot, Now, false},
        {"a running program that stopped refreshing its mark", running, OverdueBy, false},
        {"another machine, fresh", elsewhere, Now, true},
        {"another machine, not refreshed", elsewhere, OverdueBy, false},
        {"another machine's clock a little ahead", elsewhere, AheadWithin, true},
        {"another machine's clock far ahead", elsewhere, AheadBy, false},
        {"an older program (no identity), fresh", ProcessIdentity(), Now, true},
        {"an older program, dated far ahead", ProcessIdentity(), AheadBy, false},
    };
    // LockedSince and the Signature's number count seconds from midnight, 1 January 2000, UTC.
    const QDateTime markEpoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const QString markFile = NotesFileUsers::folderFor(m_notes.fileName()) + QStringLiteral("/elsewhere-1.user");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // dated places a mark relative to a stale limit: OverdueBy is limit + 5 seconds old,
        // AheadBy is limit + 5 seconds in the future, AheadWithin is limit - 60 seconds in the
        // future, and the default is 2 seconds old.
        const auto dated = [&](int limit) {
            switch (c.age) {
            case OverdueBy: return now.addSecs(-limit - 5);
            case AheadBy: return now.addSecs(limit + 5);
            case AheadWithin: return now.addSecs(limit - 60);
            default: return now.addSecs(-2);
            }
        };
        // The program's use of the file.
        QDir().mkpath(QFileInfo(markFile).absolutePath());
        // The user mark file holds the user name, the UTC ISO time, a 0, an empty line and the
        // owner's identity text, one per line.
        TestEnvironment::writeFile(markFile, ("carol\n" + dated(NotesFileUsers::kStaleSeconds).toUTC().toString(Qt::ISODate)
                                              + "\n0\n\n" + c.owner.toText() + "\n")
                                                 .toUtf8());
        EXPECT_EQ(users.others(now), c.holds ? QStringList{QStringLiteral("carol")} : QStringList());
        // The restore succeeds exactly when the mark does not hold.
        EXPECT_EQ(m_notes.restoreFrom(backup), !c.holds) << "restore, the file's mark";
        QFile::remove(markFile);

        // A note's in-use mark, as it stands in the record.
        const qint64 since = markEpoch.secsTo(dated(NotesDatabase::kStaleMarkSeconds));
        // The note's own mark: Locked, LockedBy, LockedSince, and a Signature made of the same
        // seconds followed by the owner's identity.
        const QByteArray sql = "UPDATE Notes1 SET Locked=1, LockedBy='carol', LockedSince=" + QByteArray::number(since)
                               + ", Signature='" + QByteArray::number(since) + ' ' + c.owner.toText().toUtf8()
                               + "' WHERE Number=7";
        rawSql(sql.constData());
        EXPECT_EQ(m_notes.restoreFrom(backup), !c.holds) << "restore, the note's mark";
        // The restore just above may have replaced the file with the backup, which has no mark, so
        // the mark is written again before markInUse is checked.
        rawSql(sql.constData());
        EXPECT_EQ(m_notes.markInUse(7, true).by, c.holds ? QStringLiteral("carol") : QString());
        // Clears the mark so the next case starts from an unmarked note.
        rawSql("UPDATE Notes1 SET Locked=0, LockedBy=NULL, Signature=NULL WHERE Number=7");
    }
    // An older program's later mark is not judged by the identity a mark of ours left in the record.
    rawSql(("UPDATE Notes1 SET Locked=1, LockedBy='carol', LockedSince="
            + QByteArray::number(markEpoch.secsTo(now)) + ", Signature='"
            + QByteArray::number(markEpoch.secsTo(now) - 300) + ' ' + ended.toText().toUtf8() + "' WHERE Number=7")
               .constData());
    EXPECT_EQ(m_notes.markInUse(7, true).by, QStringLiteral("carol"));
    // Stops the sleep program that stood for the running owner.
    sleeper.kill();
    sleeper.waitForFinished(10000);
}
}
