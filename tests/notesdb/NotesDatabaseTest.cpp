#include "DBEngine.h"
#include "Database.h"
#include "DbTypes.h"
#include "FileLock.h"
#include "FileSystem.h"
#include "HeldLock.h"
#include "ModQUILLBOX.h"
#include "NotesDatabase.h"
#include "Recordset.h"
#include "TestEnvironment.h"
#include "TestNotesHost.h"
#include "Workspace.h"
#include "modWindowFunctions.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct Message
{
    QString text;
    int style;
};

class Notes : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("quillbox.MDB"));
    TestNotesHost host;
    DBEngine engine;
    NotesDatabase notes{host, engine};
    QList<Message> messages;

    void SetUp() override
    {
        engine.SetLockTimeout(500);
        SetMessageHook([this](const QString &text, int style) {
            messages.append({text, style});
            return 6;
        });
        notes.UserName = QStringLiteral("alice");
    }
    void TearDown() override
    {
        SetMessageHook({});
        SetFixedDateTime(QDateTime());
    }

    std::unique_ptr<Database> openWithPassword(bool exclusive = false)
    {
        return engine.Workspaces(0)->OpenDatabase(path, exclusive, !exclusive,
                                                  QStringLiteral(";PWD=") + GetDatabasePassword() + QLatin1Char(';'));
    }

    // Runs SQL on the file behind the engine's back, as another program would.
    void rawSql(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    Note readNote(int number)
    {
        const NoteRead read = notes.ReadNote(number);
        EXPECT_TRUE(read.ok) << number;
        return read.note;
    }
};

TEST_F(Notes, NewDatabaseHasTheNotesSchemaFieldByField)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    EXPECT_TRUE(messages.isEmpty());
    auto db = openWithPassword();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->Version(), QStringLiteral("3.0"));
    EXPECT_EQ(db->Locale(), QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
    const QList<TableDef> tables = db->TableDefs();
    QStringList ordinary;
    for (const TableDef &t : tables)
        if (t.Attributes == 0)
            ordinary << t.Name;
    EXPECT_EQ(ordinary, (QStringList{QStringLiteral("Notes1"), QStringLiteral("TableList")}));

    const TableDef &n = tables[0];
    // number, type, size, zero-length (-1 not text), attributes
    const int schema[30][4] = {
        {4, 4, -1, 17},  {10, 255, 0, 32}, {10, 255, 1, 32}, {10, 255, 1, 32}, {10, 255, 1, 32}, {3, 2, -1, 32},
        {10, 255, 1, 32}, {12, 0, 1, 32},  {4, 4, -1, 32},   {10, 255, 1, 32}, {4, 4, -1, 32},   {4, 4, -1, 32},
        {10, 255, 1, 32}, {6, 4, -1, 32},  {3, 2, -1, 32},   {4, 4, -1, 32},   {4, 4, -1, 32},   {4, 4, -1, 32},
        {10, 255, 1, 32}, {4, 4, -1, 32},  {1, 1, -1, 32},   {1, 1, -1, 32},   {10, 255, 1, 32}, {4, 4, -1, 32},
        {3, 2, -1, 32},   {4, 4, -1, 32},  {4, 4, -1, 32},   {10, 255, 1, 32}, {4, 4, -1, 32},   {7, 8, -1, 32}};
    ASSERT_EQ(n.Fields.size(), 30);
    for (int i = 0; i < 30; ++i) {
        const Field &f = n.Fields[i];
        EXPECT_EQ(f.Name, GetFieldName(i + 1));
        EXPECT_EQ(f.Type, schema[i][0]) << i + 1;
        EXPECT_EQ(f.Size, schema[i][1]) << i + 1;
        if (schema[i][2] >= 0) {
            EXPECT_EQ(f.AllowZeroLength, schema[i][2] == 1) << i + 1;
        }
        EXPECT_EQ(f.Attributes, schema[i][3]) << i + 1;
    }
    ASSERT_EQ(n.Indexes.size(), 2);
    EXPECT_EQ(n.Indexes[0].Name, QStringLiteral("Notes1_Index"));
    EXPECT_EQ(n.Indexes[0].Fields, QStringList{QStringLiteral("Number")});
    EXPECT_TRUE(n.Indexes[0].Unique && n.Indexes[0].Primary);
    EXPECT_EQ(n.Indexes[1].Name, QStringLiteral("Notes1_Index2"));
    EXPECT_EQ(n.Indexes[1].Fields, QStringList{QStringLiteral("ID")});
    EXPECT_TRUE(n.Indexes[1].Unique && !n.Indexes[1].Primary);

    const TableDef &list = tables[1];
    ASSERT_EQ(list.Fields.size(), 3);
    EXPECT_EQ(list.Fields[0].Name, QStringLiteral("ID"));
    EXPECT_EQ(list.Fields[0].Attributes, 17);
    EXPECT_EQ(list.Fields[1].Name, QStringLiteral("Tablename"));
    EXPECT_TRUE(list.Fields[2].AllowZeroLength);
    ASSERT_EQ(list.Indexes.size(), 1);
    EXPECT_EQ(list.Indexes[0].Name, QStringLiteral("TableList_Index"));
    EXPECT_TRUE(list.Indexes[0].Primary);

    auto rows = db->OpenRecordset(QStringLiteral("TableList"));
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->Value(QStringLiteral("Tablename")).toString(), QStringLiteral("Notes1"));
    EXPECT_FALSE(rows->Value(QStringLiteral("Description")).isValid());
    EXPECT_EQ(rows->Value(QStringLiteral("ID")).toInt(), 1);
}

TEST_F(Notes, NewDatabaseHolds88NumberedNotesWithTheirColours)
{
    SetFixedDateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7)));
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    auto db = openWithPassword();
    auto rs = db->OpenRecordset(QStringLiteral("Notes1"));
    ASSERT_EQ(rs->RecordCount(), 88);
    const QHash<int, int> colours = {{1, 4210752},  {2, 4210752},  {10, 4210752}, {12, 4210752}, {87, 4210752},
                                     {88, 4210752}, {3, 64},       {72, 64},      {6, 128},      {86, 128},
                                     {13, 2039583}, {14, 8421504}, {80, 8421504}, {18, 4194368}, {58, 4194368},
                                     {24, 6062643}, {65, 6062643}, {28, 32},      {46, 32},      {34, 4194304},
                                     {36, 4194304}, {39, 4210688}, {71, 4210688}, {47, 4210752}, {81, 4210752}};
    QSet<QString> ids;
    for (int p = 1; p <= 88; ++p) {
        EXPECT_EQ(rs->Value(QStringLiteral("Number")).toInt(), p);
        EXPECT_EQ(rs->Value(QStringLiteral("Order")).toInt(), p);
        EXPECT_EQ(rs->Value(QStringLiteral("Title")).toString(), QStringLiteral("No. %1").arg(p));
        EXPECT_EQ(rs->Value(QStringLiteral("Created")).toInt(), 20261213);
        EXPECT_EQ(rs->Value(QStringLiteral("ForeColor")).toInt(), 0);
        EXPECT_EQ(rs->Value(QStringLiteral("FontBackColor")).toInt(), -2147483643);
        EXPECT_EQ(rs->Value(QStringLiteral("FontForeColor")).toInt(), -2147483640);
        EXPECT_FALSE(rs->Value(QStringLiteral("Memo")).isValid());
        if (colours.contains(p)) {
            EXPECT_EQ(rs->Value(QStringLiteral("BackColor")).toInt(), colours[p]) << p;
        }
        const QString id = rs->Value(QStringLiteral("ID")).toString();
        EXPECT_EQ(id.size(), 38);
        ids.insert(id);
        ASSERT_TRUE(rs->MoveNext());
    }
    EXPECT_EQ(ids.size(), 88);
}

TEST_F(Notes, NewDatabaseCarriesItsIdentityProperties)
{
    SetFixedDateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7)));
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    auto db = openWithPassword();
    const QList<Property> props = db->Properties();
    ASSERT_EQ(props.size(), 4);
    EXPECT_EQ(props[0].Name, QStringLiteral("AppName"));
    EXPECT_EQ(props[0].Value.toString(), QStringLiteral("Quillbox"));
    EXPECT_EQ(props[1].Name, QStringLiteral("AppVersion"));
    EXPECT_EQ(props[1].Value.toString(), AppVersionText());
    EXPECT_EQ(props[2].Name, QStringLiteral("DatabaseID"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^20261213090807[A-Y]$")).match(props[2].Value.toString()).hasMatch())
        << props[2].Value.toString().toStdString();
    EXPECT_EQ(props[3].Name, QStringLiteral("GUID"));
    EXPECT_EQ(props[3].Value.toString().size(), 38);
    for (const Property &p : props)
        EXPECT_EQ(p.Type, 10);

    const QDateTime t(QDate(2008, 3, 5), QTime(23, 4, 5));
    EXPECT_EQ(MakeDatabaseID(t, 0.0), QStringLiteral("20080305230405A"));
    EXPECT_EQ(MakeDatabaseID(t, 0.9999999), QStringLiteral("20080305230405Y"));
}

TEST_F(Notes, NewDatabaseOpensOnlyWithItsPasswordButReadsWithoutAPrompt)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    DbError e;
    EXPECT_EQ(engine.Workspaces(0)->OpenDatabase(path, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.number, 3031);
    EXPECT_NE(openWithPassword(), nullptr);
    // Reading the folders found the password in its first round, without asking.
    EXPECT_EQ(host.userAsks, 0);
    EXPECT_EQ(notes.ConnectString, QStringLiteral(";PWD=xoblliuq;"));
    EXPECT_EQ(notes.ReadFolders().size(), 88);
    EXPECT_FALSE(notes.Busy);
}

TEST_F(Notes, FoldersCarryTitlesTipsNumbersAndStoredColours)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    rawSql("UPDATE Notes1 SET Tooltip='tip five' WHERE Number=5;"
           "UPDATE Notes1 SET BackColor=-5, ForeColor=255 WHERE Number=6;"
           "UPDATE Notes1 SET BackColor='not a colour', Title=NULL WHERE Number=7;");
    const QList<NoteFolder> folders = notes.ReadFolders();
    ASSERT_EQ(folders.size(), 88);
    for (int i = 0; i < 88; ++i)
        EXPECT_EQ(folders[i].Number, i + 1);
    EXPECT_EQ(folders[0].Title, QStringLiteral("No. 1"));
    EXPECT_EQ(folders[0].ToolTip, QStringLiteral("No. 1"));
    EXPECT_EQ(folders[4].ToolTip, QStringLiteral("tip five"));
    EXPECT_EQ(folders[0].BackColor, 4210752);
    EXPECT_EQ(folders[5].BackColor, -1);  // negative: the designed colour stays
    EXPECT_EQ(folders[5].ForeColor, 255);
    EXPECT_EQ(folders[6].BackColor, -1);  // not a number: absent
    EXPECT_EQ(folders[6].Title, QString());
}

TEST_F(Notes, AtMost88FoldersInNaturalOrder)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    {
        auto db = openWithPassword(true);
        auto rs = db->OpenRecordset(QStringLiteral("Notes1"));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(rs->AddNew());
            ASSERT_TRUE(rs->SetValue(QStringLiteral("ID"), CreateGUIDString()));
            ASSERT_TRUE(rs->SetValue(QStringLiteral("Title"), QStringLiteral("extra")));
            ASSERT_TRUE(rs->Update());
        }
    }
    const QList<NoteFolder> folders = notes.ReadFolders();
    EXPECT_EQ(folders.size(), 88);
    EXPECT_EQ(folders.last().Title, QStringLiteral("No. 88"));
}

TEST_F(Notes, NoteRoundTripTrimsCodesTheFontStyleAndNamesTheWriter)
{
    SetFixedDateTime(QDateTime(QDate(2027, 1, 2), QTime(10, 0)));
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    const Note base = readNote(12);
    EXPECT_EQ(base.Number, 12);
    EXPECT_EQ(base.Title, QStringLiteral("No. 12"));

    Note mine = base;
    mine.Title = QStringLiteral("  Shopping  ");
    mine.ShortText = QStringLiteral("   ");
    mine.Body = QStringLiteral("  milk\r\nbread  ");
    mine.FontName = QStringLiteral("Times New Roman");
    mine.FontSize = 12;
    mine.Bold = mine.Underline = true;
    mine.BackColor = 0x00C0FFFF;
    mine.ForeColor = 0x80000008;  // a system colour is stored as the negative Long it is
    const NoteWrite w = notes.WriteNote(mine, base);
    ASSERT_EQ(w.status, NoteWrite::Written);
    EXPECT_EQ(w.note.Title, QStringLiteral("Shopping"));
    EXPECT_EQ(w.note.LastModifiedBy, QStringLiteral("alice"));

    auto db = openWithPassword();
    auto rs = db->OpenRecordset(QStringLiteral("Notes1"));
    ASSERT_TRUE(rs->SetIndex(QStringLiteral("Notes1_Index")));
    ASSERT_TRUE(rs->Seek(QStringLiteral("="), 12));
    EXPECT_EQ(rs->Value(QStringLiteral("Title")).toString(), QStringLiteral("Shopping"));
    EXPECT_EQ(rs->Value(QStringLiteral("Note")).toString(), QString());
    EXPECT_EQ(rs->Value(QStringLiteral("Tooltip")).toString(), QString());
    EXPECT_EQ(rs->Value(QStringLiteral("Memo")).toString(), QStringLiteral("  milk\r\nbread"));
    EXPECT_EQ(rs->Value(QStringLiteral("Fontname")).toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(rs->Value(QStringLiteral("Fontsize")).toFloat(), 12.0f);
    EXPECT_EQ(rs->Value(QStringLiteral("Fontattribute")).toInt(), 11010);
    EXPECT_EQ(rs->Value(QStringLiteral("FontBackColor")).toInt(), 0x00C0FFFF);
    EXPECT_EQ(rs->Value(QStringLiteral("FontForeColor")).toInt(), -2147483640);
    EXPECT_EQ(rs->Value(QStringLiteral("LastModified")).toInt(), 20270102);
    EXPECT_EQ(rs->Value(QStringLiteral("LastModifiedBy")).toString(), QStringLiteral("alice"));
    db.reset();

    const Note again = readNote(12);
    EXPECT_EQ(again.FontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(again.FontSize, 12);
    EXPECT_TRUE(again.Bold && !again.Italic && again.Underline && !again.Strikethru);
    EXPECT_EQ(again.BackColor, 0x00C0FFFF);
    EXPECT_EQ(again.ForeColor, Note().ForeColor);  // a system colour read back: the default
    EXPECT_EQ(again.Body, QStringLiteral("  milk\r\nbread"));
    EXPECT_TRUE(again.sameContent(w.note));
}

TEST_F(Notes, OverlongTitleAndShortTextAreCutSoTheBodyIsStillSaved)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    const Note base = readNote(1);
    Note mine = base;
    mine.Title = QString(300, QLatin1Char('t'));
    mine.ShortText = QString(400, QLatin1Char('s'));
    mine.Body = QStringLiteral("the body");
    ASSERT_EQ(notes.WriteNote(mine, base).status, NoteWrite::Written);
    const Note again = readNote(1);
    EXPECT_EQ(again.Title.size(), 255);
    EXPECT_EQ(again.ShortText.size(), 255);
    EXPECT_EQ(again.Body, QStringLiteral("the body"));
}

TEST_F(Notes, EveryFieldTheRecordDoesNotHoldGetsItsDefault)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    const Note designed;
    const struct
    {
        const char *sql;
        bool bold, italic, underline, strike;
        double size;
        qint64 back;
    } cases[] = {
        {"Fontattribute=10000", false, false, false, false, designed.FontSize, designed.BackColor},
        {"Fontattribute=11111", true, true, true, true, designed.FontSize, designed.BackColor},
        {"Fontattribute=10100, Fontsize=14", false, true, false, false, 14, designed.BackColor},
        {"Fontattribute=0, Fontsize=0", false, false, false, false, designed.FontSize, designed.BackColor},
        {"Fontattribute=NULL, Fontsize=-3, FontBackColor=NULL", false, false, false, false, designed.FontSize,
         designed.BackColor},
        {"Fontattribute=12000, FontBackColor=255", false, false, false, false, designed.FontSize, 255},
        {"Fontattribute=1100, FontBackColor=-2147483643", false, false, false, false, designed.FontSize,
         designed.BackColor},
        {"Fontattribute='x', FontBackColor=16777216", false, false, false, false, designed.FontSize,
         designed.BackColor},
    };
    for (const auto &c : cases) {
        rawSql((QByteArray("UPDATE Notes1 SET Fontname=NULL, FontForeColor=NULL, ") + c.sql + " WHERE Number=20")
                   .constData());
        const Note n = readNote(20);
        EXPECT_EQ(n.Bold, c.bold) << c.sql;
        EXPECT_EQ(n.Italic, c.italic) << c.sql;
        EXPECT_EQ(n.Underline, c.underline) << c.sql;
        EXPECT_EQ(n.Strikethru, c.strike) << c.sql;
        EXPECT_EQ(n.FontSize, c.size) << c.sql;
        EXPECT_EQ(n.BackColor, c.back) << c.sql;
        EXPECT_EQ(n.FontName, designed.FontName) << c.sql;
        EXPECT_EQ(n.ForeColor, designed.ForeColor) << c.sql;
    }
}

TEST_F(Notes, UnknownNoteIsNeitherReadNorWritten)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    const NoteRead read = notes.ReadNote(4711);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.number, DbErr::NoCurrentRecord);
    Note ghost;
    ghost.Number = 4711;
    EXPECT_EQ(notes.WriteNote(ghost, ghost).status, NoteWrite::Failed);
    EXPECT_FALSE(notes.Busy);
}

namespace {
// Another user's edit, made by a second process.
QString editAs(const QString &path, int number, const char *user, const char *field, const QString &text)
{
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
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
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
    int number = 40;
    for (const auto &c : cases) {
        ++number;
        const Note base = readNote(number);
        if (c.theirField) {
            ASSERT_EQ(editAs(path, number, "bob", c.theirField, QString::fromUtf8(c.theirText)), QStringLiteral("written"))
                << c.name;
        }
        Note mine = base;
        (QByteArray(c.myField) == "body" ? mine.Body : mine.ShortText) = QString::fromUtf8(c.myText);
        const NoteWrite w = notes.WriteNote(mine, base);
        EXPECT_EQ(w.status, c.status) << c.name;
        const Note stored = readNote(number);
        EXPECT_EQ(stored.Body, QString::fromUtf8(c.body)) << c.name;
        EXPECT_EQ(stored.ShortText, QString::fromUtf8(c.shortText)) << c.name;
        if (c.status == NoteWrite::Conflict) {
            // The clash names who wrote the stored note; nothing of alice's was written.
            EXPECT_EQ(w.note.LastModifiedBy, QStringLiteral("bob")) << c.name;
            EXPECT_EQ(w.note.Body, QStringLiteral("bob's body")) << c.name;
            EXPECT_EQ(stored.LastModifiedBy, QStringLiteral("bob")) << c.name;
        } else {
            EXPECT_EQ(stored.LastModifiedBy, QStringLiteral("alice")) << c.name;
        }
    }
}

TEST_F(Notes, InUseMarksNameTheOtherUserUntilTheyGoStale)
{
    SetFixedDateTime(QDateTime(QDate(2027, 3, 4), QTime(9, 0)));
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    TestNotesHost bobsHost;
    NotesDatabase bob(bobsHost, engine);
    bob.DatabaseFile = path;
    bob.ConnectString = notes.ConnectString;
    bob.UserName = QStringLiteral("bob");

    EXPECT_FALSE(notes.MarkInUse(5, true).isSet());
    InUseMark seen = bob.MarkInUse(5, true);
    EXPECT_EQ(seen.By, QStringLiteral("alice"));
    EXPECT_EQ(seen.Since, QDateTime(QDate(2027, 3, 4), QTime(9, 0)));
    // Refreshing one's own mark, and a mark's owner clearing it, need nobody's leave.
    EXPECT_FALSE(notes.MarkInUse(5, true).isSet());
    static_cast<void>(bob.MarkInUse(5, false));
    EXPECT_EQ(bob.MarkInUse(5, true).By, QStringLiteral("alice"));  // bob's clearing left alice's mark
    EXPECT_FALSE(notes.MarkInUse(5, false).isSet());
    EXPECT_FALSE(bob.MarkInUse(5, true).isSet());

    // A mark not refreshed for ten minutes belongs to a program that died.
    SetFixedDateTime(QDateTime(QDate(2027, 3, 4), QTime(9, 11)));
    EXPECT_FALSE(notes.MarkInUse(5, true).isSet());
    SetFixedDateTime(QDateTime(QDate(2027, 3, 4), QTime(9, 15)));
    EXPECT_EQ(bob.MarkInUse(5, true).By, QStringLiteral("alice"));
}

TEST_F(Notes, ReadOnlyNotesFileOpensReadOnlyAndKeepsItsPermissions)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    ::chmod(path.toUtf8().constData(), 0444);
    const QByteArray before = TestEnvironment::readFile(path);
    TestNotesHost later;
    NotesDatabase opening(later, engine);
    opening.UserName = QStringLiteral("alice");
    ASSERT_TRUE(opening.OpenDatabaseFile(path));
    EXPECT_TRUE(opening.ReadOnly);
    EXPECT_EQ(opening.ReadFolders().size(), 88);
    const NoteRead read = opening.ReadNote(3);
    ASSERT_TRUE(read.ok);
    EXPECT_FALSE(opening.MarkInUse(3, true).isSet());
    Note mine = read.note;
    mine.Body = QStringLiteral("not to be written");
    const NoteWrite w = opening.WriteNote(mine, read.note);
    EXPECT_EQ(w.status, NoteWrite::Failed);
    EXPECT_EQ(w.error.systemError, EACCES);
    EXPECT_EQ(FileSystem::permissions(path), 0444);
    EXPECT_EQ(TestEnvironment::readFile(path), before);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Notes, OtherPasswordIsAskedForUntilItFitsOrTheUserCancels)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    {
        auto db = openWithPassword(true);
        ASSERT_TRUE(db->NewPassword(GetDatabasePassword(), QStringLiteral("other")));
    }
    {
        TestNotesHost asked;
        asked.typedPasswords = {QStringLiteral("wrong"), QStringLiteral("also wrong"), QStringLiteral("still"),
                                QStringLiteral("other")};
        NotesDatabase db(asked, engine);
        EXPECT_TRUE(db.OpenDatabaseFile(path));
        EXPECT_EQ(asked.userAsks, 4);  // no limit at start-up
        EXPECT_EQ(db.ConnectString, QStringLiteral(";PWD=other;"));
        EXPECT_EQ(db.ReadFolders().size(), 88);
    }
    messages.clear();
    TestNotesHost cancelled;
    cancelled.typedPasswords = {QStringLiteral("wrong")};
    NotesDatabase db(cancelled, engine);
    EXPECT_FALSE(db.OpenDatabaseFile(path));
    EXPECT_EQ(cancelled.userAsks, 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, path + QStringLiteral("\r\nis already in use!"));
    EXPECT_EQ(messages[0].style, 16);
    EXPECT_TRUE(db.DatabaseFile.isEmpty());
}

TEST_F(Notes, ReadingFoldersAsksAtMostThreeTimesAndTriesEveryAnswer)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    {
        auto db = openWithPassword(true);
        ASSERT_TRUE(db->NewPassword(GetDatabasePassword(), QStringLiteral("other")));
    }
    for (const bool thirdFits : {false, true}) {
        TestNotesHost asked;
        asked.typedPasswords = {QStringLiteral("a"), QStringLiteral("b"),
                                thirdFits ? QStringLiteral("other") : QStringLiteral("c"), QStringLiteral("other")};
        NotesDatabase db(asked, engine);
        db.DatabaseFile = path;
        EXPECT_EQ(db.ReadFolders().size(), thirdFits ? 88 : 0);
        EXPECT_EQ(asked.userAsks, 3);
    }
}

TEST_F(Notes, FileHeldByAnotherProcessIsReportedAsInUse)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    HeldLock other(path, true);
    ASSERT_TRUE(other.isLocked());
    messages.clear();
    TestNotesHost later;
    NotesDatabase db(later, engine);
    EXPECT_FALSE(db.OpenDatabaseFile(path));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, path + QStringLiteral(" is already in use!"));
    EXPECT_EQ(messages[0].style, 64);
}

TEST_F(Notes, DatabaseOfAnotherProgramIsReportedAsUnreadable)
{
    {
        auto db = engine.Workspaces(0)->CreateDatabase(path, QString::fromLatin1(Db::LangGeneral), Db::Version30);
        TableDef t;
        t.Name = QStringLiteral("Customers");
        t.AppendField(TableDef::CreateField(QStringLiteral("Name"), Db::Text, 50));
        ASSERT_TRUE(db->AppendTableDef(t));
    }
    EXPECT_FALSE(notes.OpenDatabaseFile(path));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text,
              path + QStringLiteral("\r\nis not a notes file: its notes table or some of its fields are missing."));
    EXPECT_EQ(messages[0].style, 16);
    EXPECT_TRUE(notes.DatabaseFile.isEmpty());
}

TEST_F(Notes, TableNamesMatchIgnoringCaseAndOnlyTheLockFileGetsWritable)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    EXPECT_EQ(notes.ReadFolders().size(), 88);
    const QString lockFile = dir.filePath(QStringLiteral("quillbox.LDB"));
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    ::chmod(path.toUtf8().constData(), 0444);
    ::chmod(lockFile.toUtf8().constData(), 0444);
    TestNotesHost later;
    NotesDatabase db(later, engine);
    EXPECT_TRUE(db.CheckDatabase(path, QStringLiteral("NOTES1")));
    EXPECT_TRUE(db.OpenDatabaseFile(path));
    // The notes file's permissions are its owner's; the lock file is ours.
    EXPECT_EQ(FileSystem::permissions(path), 0444);
    EXPECT_TRUE(db.ReadOnly);
    EXPECT_TRUE(QFileInfo(lockFile).permissions() & QFileDevice::WriteOwner);
}

TEST_F(Notes, CreationRefusesAWriteProtectedFolder)
{
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ::chmod(dir.path().toUtf8().constData(), 0755);
    ::chmod(locked.toUtf8().constData(), 0555);
    // Running as root, the check runs as "nobody" so the folder really refuses.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    notes.CreateDatabase(locked + QStringLiteral("/quillbox.MDB"));
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, locked + QStringLiteral(" is write-protected!"));
    EXPECT_EQ(messages[0].style, 64);
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/quillbox.MDB")));
    EXPECT_FALSE(notes.Busy);
}

TEST_F(Notes, WriteWaitsForAShortReadAndFailsReliablyAfterALongOne)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    const Note base = notes.ReadNote(2).note;
    Note mine = base;
    mine.Title = QStringLiteral("two");
    {
        // A short reader that lets go by itself while the write waits.
        HeldLock reader(path, false, 200);
        ASSERT_TRUE(reader.isLocked());
        EXPECT_EQ(notes.WriteNote(mine, base).status, NoteWrite::Written);
    }
    HeldLock longReader(path, false);
    ASSERT_TRUE(longReader.isLocked());
    const NoteWrite failed = notes.WriteNote(mine, base);
    EXPECT_EQ(failed.status, NoteWrite::Failed);
    EXPECT_EQ(failed.error.number, DbErr::FileInUse);
    EXPECT_FALSE(notes.Busy);
}

TEST_F(Notes, WriterKilledMidWriteLeavesEveryNoteWholeAndTheFileSound)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    QProcess writer;
    writer.start(QStringLiteral(NOTES_WRITER), {path});
    ASSERT_TRUE(writer.waitForStarted());
    // Let it finish at least one full round, then kill it somewhere in the next.
    ASSERT_TRUE(writer.waitForReadyRead(30000));
    QThread::msleep(137);
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    writer.waitForFinished();

    EXPECT_EQ(TestEnvironment::integrityOf(path), QStringLiteral("ok"));

    auto db = openWithPassword();
    ASSERT_NE(db, nullptr);
    auto rs = db->OpenRecordset(QStringLiteral("Notes1"));
    ASSERT_EQ(rs->RecordCount(), 88);
    for (; !rs->EndOfFile();) {
        const QString title = rs->Value(QStringLiteral("Title")).toString();
        ASSERT_TRUE(title.startsWith(QStringLiteral("title "))) << title.toStdString();
        const QString generation = title.mid(6);
        EXPECT_EQ(rs->Value(QStringLiteral("Note")).toString(), QStringLiteral("short ") + generation);
        EXPECT_TRUE(rs->Value(QStringLiteral("Memo")).toString().startsWith(QStringLiteral("body ") + generation + QLatin1Char(' ')));
        ASSERT_TRUE(rs->MoveNext());
    }
}

}

namespace {
// A host whose fifth field name the engine refuses, so creation fails half-way.
class BrokenFieldHost : public TestNotesHost
{
public:
    QString FieldName(int number) const override
    {
        return number == 5 ? QStringLiteral("bad.name") : TestNotesHost::FieldName(number);
    }
};

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
}

TEST_F(Notes, NotesFileExistsWholeOrNotAtAll)
{
    // A creation that fails half-way leaves nothing behind, not even its building file.
    BrokenFieldHost broken;
    NotesDatabase failing(broken, engine);
    failing.CreateDatabase(path);
    EXPECT_EQ(filesIn(dir.path()), QStringList());
    EXPECT_EQ(broken.shownResources.value(0), 10);  // the table could not be created
    EXPECT_FALSE(failing.Busy);

    // A building file left by a start that was killed is cleared away; the new file comes whole.
    TestEnvironment::writeFile(path + QStringLiteral(".part"), "half a file");
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    EXPECT_EQ(notes.ReadFolders().size(), 88);
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("quillbox.LDB"), QStringLiteral("quillbox.MDB")}));
    EXPECT_EQ(FileSystem::permissions(path), 0600);
    EXPECT_EQ(FileSystem::permissions(dir.filePath(QStringLiteral("quillbox.LDB"))), 0600);
}

TEST_F(Notes, DamagedAndOddFilesSayWhatIsWrongAndStayAsTheyWere)
{
    // A sound notes file with enough in it to span many pages, as a template.
    const QString sound = dir.filePath(QStringLiteral("sound.MDB"));
    {
        TestNotesHost maker;
        NotesDatabase making(maker, engine);
        ASSERT_TRUE(making.OpenDatabaseFile(sound));
        making.UserName = QStringLiteral("alice");
        for (int n = 1; n <= 20; ++n) {
            const Note base = making.ReadNote(n).note;
            Note filled = base;
            filled.Body = QString(4000, QLatin1Char('a' + n % 26));
            ASSERT_EQ(making.WriteNote(filled, base).status, NoteWrite::Written);
        }
    }
    const QString other = dir.filePath(QStringLiteral("other.MDB"));
    auto sqliteFile = [&](const char *sql) {
        return [&, sql] {
            sqlite3 *raw = nullptr;
            ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        };
    };
    auto copyOfSound = [&] { ASSERT_TRUE(QFile::copy(sound, other)); };
    auto damagedIndex = [&] {
        copyOfSound();
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master"
                           " WHERE type='index' AND tbl_name='Notes1' LIMIT 1",
                           -1, &q, nullptr);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        const qint64 page = sqlite3_column_int64(q, 0), size = sqlite3_column_int64(q, 1);
        sqlite3_finalize(q);
        sqlite3_close(raw);
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((page - 1) * size);
        f.write(QByteArray(16, '\xff'));
    };
    auto noNoteFields = [&] {
        auto db = engine.Workspaces(0)->CreateDatabase(other, QString::fromLatin1(Db::LangGeneral), Db::Version30);
        TableDef t;
        t.Name = QStringLiteral("Notes1");
        t.AppendField(TableDef::CreateField(QStringLiteral("Number"), Db::Long, 4));
        t.AppendField(TableDef::CreateField(QStringLiteral("Title"), Db::Text, 255));
        ASSERT_TRUE(db->AppendTableDef(t));
    };
    const QString notANotes = QStringLiteral("\r\nis not a notes file or is damaged!");
    const QString damaged = QStringLiteral("\r\nis damaged; Quillbox has left it as it is.");
    const QString missing = QStringLiteral("\r\nis not a notes file: its notes table or some of its fields are missing.");
    const struct
    {
        const char *name;
        std::function<void()> make;
        int resource;
        QString text;
    } cases[] = {
        {"zero-length file", [&] { TestEnvironment::writeFile(other, QByteArray()); }, 19, notANotes},
        {"another program's SQLite file", sqliteFile("CREATE TABLE t(x)"), 19, notANotes},
        {"random bytes",
         [&] {
             QByteArray bytes(65536, Qt::Uninitialized);
             for (qsizetype i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
             TestEnvironment::writeFile(other, bytes);
         },
         19, notANotes},
        {"damaged header",
         [&] { TestEnvironment::writeFile(other, QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(3000, 'z')); },
         19, notANotes},
        {"notes table without its fields", noNoteFields, 30, missing},
        // The cut shows as soon as the file is opened: the general message fits it.
        {"tail cut off",
         [&] {
             copyOfSound();
             ASSERT_TRUE(QFile::resize(other, QFileInfo(other).size() / 2));
         },
         19, notANotes},
        {"damaged index", damagedIndex, 29, damaged},
    };
    for (const auto &c : cases) {
        QFile::remove(other);
        c.make();
        // Making a fixture through the engine leaves a lock file; opening must not.
        QFile::remove(FileLock::lockFileFor(other));
        const QByteArray before = TestEnvironment::readFile(other);
        messages.clear();
        TestNotesHost later;
        NotesDatabase db(later, engine);
        EXPECT_FALSE(db.OpenDatabaseFile(other)) << c.name;
        EXPECT_EQ(later.shownResources, QList<int>{c.resource}) << c.name;
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_EQ(messages[0].text, other + c.text) << c.name;
        EXPECT_EQ(later.userAsks, 0) << c.name;
        EXPECT_EQ(TestEnvironment::readFile(other), before) << c.name;
        EXPECT_FALSE(QFileInfo::exists(FileLock::lockFileFor(other))) << c.name;
    }
}

TEST_F(Notes, FileTheUserMayNotReadIsReportedAsSuch)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    ::chmod(dir.path().toUtf8().constData(), 0755);
    ::chmod(path.toUtf8().constData(), 0600);
    // Running as root, the open runs as "nobody" so the permission really refuses.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    TestNotesHost later;
    NotesDatabase db(later, engine);
    const bool opened = db.OpenDatabaseFile(path);
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(later.shownResources, QList<int>{20});
}

TEST_F(Notes, LockFileFollowsTheEngineRule)
{
    for (const char *name : {"x.mdb", "a.MDB.bak", "plain"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        TestNotesHost first;
        NotesDatabase creating(first, engine);
        ASSERT_TRUE(creating.OpenDatabaseFile(file)) << name;
        EXPECT_EQ(creating.ReadFolders().size(), 88) << name;
        const QString lockFile = FileLock::lockFileFor(file);
        ASSERT_TRUE(QFileInfo::exists(lockFile)) << name;
        ::chmod(lockFile.toUtf8().constData(), 0444);
        TestNotesHost later;
        NotesDatabase opening(later, engine);
        EXPECT_TRUE(opening.OpenDatabaseFile(file)) << name;
        EXPECT_TRUE(QFileInfo(lockFile).permissions() & QFileDevice::WriteOwner) << name;
    }
    // The lock file of a file named by its owner takes that file's permissions.
    const QString shared = dir.filePath(QStringLiteral("shared.MDB"));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("x.mdb")), shared));
    ::chmod(shared.toUtf8().constData(), 0640);
    TestNotesHost later;
    NotesDatabase opening(later, engine);
    EXPECT_TRUE(opening.OpenDatabaseFile(shared));
    EXPECT_EQ(FileSystem::permissions(shared), 0640);
    EXPECT_EQ(FileSystem::permissions(FileLock::lockFileFor(shared)), 0640);
}

TEST_F(Notes, ConfiguredPasswordsWithSeparatorsOpenWithoutAPrompt)
{
    const QString ini = dir.filePath(QStringLiteral("options.INI"));
    for (const char *value : {"a;b", "x=y;z", "\" both ends \"", "Grüße'\"", ";"}) {
        QFile::remove(path);
        TestEnvironment::writeFile(ini, QByteArray("[Options]\r\nDatabasePassword=") + value + "\r\n");
        SetOptionsFile(ini);
        TestNotesHost first;
        NotesDatabase creating(first, engine);
        EXPECT_TRUE(creating.OpenDatabaseFile(path)) << value;
        EXPECT_EQ(creating.ReadFolders().size(), 88) << value;
        TestNotesHost later;
        NotesDatabase opening(later, engine);
        EXPECT_TRUE(opening.OpenDatabaseFile(path)) << value;
        EXPECT_EQ(opening.ReadFolders().size(), 88) << value;
        EXPECT_EQ(later.userAsks, 0) << value;
        // The same password typed into the dialog opens it too.
        const QString typed = GetDatabasePassword();
        SetOptionsFile(QString());
        TestNotesHost asked;
        asked.typedPasswords = {typed};
        NotesDatabase prompted(asked, engine);
        EXPECT_TRUE(prompted.OpenDatabaseFile(path)) << value;
        EXPECT_EQ(asked.userAsks, 1) << value;
    }
    SetOptionsFile(QString());
}
