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
        host.writeNote = [this](int n) { return notes.WriteFileInfo(n); };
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

    NoteView &openNote(int number)
    {
        notes.ReadFileInfo(number);
        return *host.NoteWindow();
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
    EXPECT_EQ(host.folders.size(), 88);
    EXPECT_FALSE(notes.Busy);
    EXPECT_FALSE(host.busyPointer);
}

TEST_F(Notes, FoldersShowTitlesTipsTagsAndColours)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    rawSql("UPDATE Notes1 SET Tooltip='tip five' WHERE Number=5;"
           "UPDATE Notes1 SET BackColor=-5, ForeColor=255 WHERE Number=6;"
           "UPDATE Notes1 SET BackColor='not a colour', Title=NULL WHERE Number=7;");
    TestNotesHost again;
    NotesDatabase reread(again, engine);
    reread.DatabaseFile = path;
    reread.ReadFolders();
    ASSERT_EQ(again.folders.size(), 88);
    const FolderState designed;
    for (int i = 0; i < 88; ++i) {
        const FolderState &f = again.folders[i];
        EXPECT_EQ(f.Tag, QString::number(i + 1));
        EXPECT_TRUE(f.Visible);
        EXPECT_EQ(f.FontName, QStringLiteral("MS Serif"));
        EXPECT_EQ(f.FontSize, 7);
        EXPECT_EQ(f.CaptionAreaLeft, 85);
        EXPECT_EQ(f.CaptionAreaTop, 85);
        EXPECT_EQ(f.CaptionAreaWidth, 675 - 85);
        EXPECT_EQ(f.CaptionAreaHeight, 1525);
        EXPECT_TRUE(f.CaptionAreaVisible && f.CaptionAreaActivated);
    }
    EXPECT_EQ(again.folders[0].Caption, QStringLiteral("No. 1"));
    EXPECT_EQ(again.folders[0].ToolTipText, QStringLiteral("No. 1"));
    EXPECT_EQ(again.folders[4].ToolTipText, QStringLiteral("tip five"));
    EXPECT_EQ(again.folders[0].BackColor, 4210752);
    EXPECT_EQ(again.folders[5].BackColor, designed.BackColor);  // negative: designed colour stays
    EXPECT_EQ(again.folders[5].ForeColor, 255);
    EXPECT_EQ(again.folders[6].BackColor, designed.BackColor);  // not a number: absent
    EXPECT_EQ(again.folders[6].Caption, QString());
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
    TestNotesHost again;
    NotesDatabase reread(again, engine);
    reread.DatabaseFile = path;
    reread.ReadFolders();
    EXPECT_EQ(again.folders.size(), 88);
    EXPECT_EQ(again.folders.last().Caption, QStringLiteral("No. 88"));
}

TEST_F(Notes, NoteRoundTripTrimsAndCodesTheFontStyle)
{
    SetFixedDateTime(QDateTime(QDate(2027, 1, 2), QTime(10, 0)));
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    NoteView &view = openNote(12);
    EXPECT_EQ(view.RecordSetID(), QStringLiteral("12"));
    EXPECT_EQ(view.Caption(), QStringLiteral("No. 12"));

    view.SetCaption(QStringLiteral("  Shopping  "));
    NoteTextState shortText = view.TxtInfo(0);
    shortText.Text = QStringLiteral("   ");
    view.SetTxtInfo(0, shortText);
    NoteTextState body = view.TxtInfo(1);
    body.Text = QStringLiteral("  milk\r\nbread  ");
    body.FontName = QStringLiteral("Times New Roman");
    body.FontSize = 12;
    body.FontBold = true;
    body.FontUnderline = true;
    body.BackColor = 0x00C0FFFF;
    body.ForeColor = 0x80000008;  // a system colour is stored as the negative Long it is
    view.SetTxtInfo(1, body);
    host.active = 11;
    ASSERT_TRUE(notes.WriteFileInfo(12));
    EXPECT_EQ(host.folders[11].Caption, QStringLiteral("Shopping"));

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
    db.reset();

    // Read back into a fresh note window: fonts and colours come along.
    host.note.reset();
    NoteView &again = openNote(12);
    for (int i = 0; i < 2; ++i) {
        const NoteTextState s = again.TxtInfo(i);
        EXPECT_EQ(s.FontName, QStringLiteral("Times New Roman"));
        EXPECT_EQ(s.FontSize, 12);
        EXPECT_TRUE(s.FontBold && !s.FontItalic && s.FontUnderline && !s.FontStrikethru);
        EXPECT_EQ(s.BackColor, 0x00C0FFFF);
        EXPECT_EQ(s.ForeColor, NoteTextState().ForeColor);  // system colour read back: left alone
    }
    EXPECT_EQ(again.TxtInfo(1).Text, QStringLiteral("  milk\r\nbread"));
}

TEST_F(Notes, WritesUpdateTheActiveFolderAndUnknownNumbersClearIt)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    NoteView &view = openNote(3);
    view.SetCaption(QStringLiteral("Three"));
    NoteTextState s = view.TxtInfo(0);
    s.Text = QStringLiteral(" tip ");
    view.SetTxtInfo(0, s);
    host.active = 2;
    ASSERT_TRUE(notes.WriteFileInfo(3));
    EXPECT_EQ(host.folders[2].Caption, QStringLiteral("Three"));
    EXPECT_EQ(host.folders[2].ToolTipText, QStringLiteral("tip"));

    EXPECT_FALSE(notes.WriteFileInfo(4711));
    EXPECT_EQ(host.folders[2].Caption, QString());
    EXPECT_EQ(host.folders[2].ToolTipText, QString());
    EXPECT_FALSE(notes.Busy);
}

TEST_F(Notes, OverlongTitleAndShortTextAreCutSoTheBodyIsStillSaved)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    NoteView &view = openNote(1);
    view.SetCaption(QString(300, QLatin1Char('t')));
    NoteTextState s = view.TxtInfo(0);
    s.Text = QString(400, QLatin1Char('s'));
    view.SetTxtInfo(0, s);
    NoteTextState body = view.TxtInfo(1);
    body.Text = QStringLiteral("the body");
    view.SetTxtInfo(1, body);
    ASSERT_TRUE(notes.WriteFileInfo(1));
    host.note.reset();
    NoteView &again = openNote(1);
    EXPECT_EQ(again.Caption().size(), 255);
    EXPECT_EQ(again.TxtInfo(0).Text.size(), 255);
    EXPECT_EQ(again.TxtInfo(1).Text, QStringLiteral("the body"));
}

TEST_F(Notes, StoredStyleSizeAndColoursOnlyApplyWhenValid)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    NoteTextState styled;
    styled.FontBold = styled.FontItalic = styled.FontUnderline = styled.FontStrikethru = true;
    styled.FontSize = 9;
    styled.BackColor = 0x123456;
    const struct
    {
        const char *sql;
        bool bold, italic, underline, strike;
        double size;
        qint64 back;
    } cases[] = {
        {"Fontattribute=10000", false, false, false, false, 9, 0x123456},
        {"Fontattribute=11111", true, true, true, true, 9, 0x123456},
        {"Fontattribute=10100, Fontsize=14", false, true, false, false, 14, 0x123456},
        {"Fontattribute=0, Fontsize=0", true, true, true, true, 9, 0x123456},
        {"Fontattribute=NULL, Fontsize=-3, FontBackColor=NULL", true, true, true, true, 9, 0x123456},
        {"Fontattribute=12000, FontBackColor=255", true, true, true, true, 9, 255},
        {"Fontattribute=1100, FontBackColor=-2147483643", true, true, true, true, 9, 0x123456},
        {"Fontattribute='x', FontBackColor=16777216", true, true, true, true, 9, 0x123456},
    };
    for (const auto &c : cases) {
        rawSql((QByteArray("UPDATE Notes1 SET ") + c.sql + " WHERE Number=20").constData());
        NoteView &view = *host.LoadNoteWindow();
        view.SetTxtInfo(1, styled);
        notes.ReadFileInfo(20);
        const NoteTextState s = view.TxtInfo(1);
        EXPECT_EQ(s.FontBold, c.bold) << c.sql;
        EXPECT_EQ(s.FontItalic, c.italic) << c.sql;
        EXPECT_EQ(s.FontUnderline, c.underline) << c.sql;
        EXPECT_EQ(s.FontStrikethru, c.strike) << c.sql;
        EXPECT_EQ(s.FontSize, c.size) << c.sql;
        EXPECT_EQ(s.BackColor, c.back) << c.sql;
    }
}

TEST_F(Notes, ChangedNoteIsSavedOnlyWhenMarkedAndSwitchingWritesItFirst)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    EXPECT_FALSE(notes.SaveChangedNote());  // no note window yet
    NoteView &view = openNote(8);
    view.SetCaption(QStringLiteral("unsaved"));
    EXPECT_FALSE(notes.SaveChangedNote());  // not marked as changed
    host.note->SetDataHasChanged(true);
    EXPECT_TRUE(notes.SaveChangedNote());

    view.SetCaption(QStringLiteral("eight"));
    host.note->SetDataHasChanged(true);
    // A folder click sets the record first, which writes 8, then reads 9.
    view.SetRecordSetID(QStringLiteral("9"));
    notes.ReadFileInfo(9);
    EXPECT_EQ(view.Caption(), QStringLiteral("No. 9"));
    notes.ReadFileInfo(8);
    EXPECT_EQ(view.Caption(), QStringLiteral("eight"));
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
        EXPECT_EQ(asked.folders.size(), 88);
    }
    messages.clear();
    TestNotesHost cancelled;
    cancelled.typedPasswords = {QStringLiteral("wrong")};
    NotesDatabase db(cancelled, engine);
    EXPECT_FALSE(db.OpenDatabaseFile(path));
    EXPECT_EQ(cancelled.userAsks, 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, path + QStringLiteral("\r\nis always used!"));
    EXPECT_EQ(messages[0].style, 16);
    EXPECT_TRUE(db.DatabaseFile.isEmpty());
    EXPECT_EQ(cancelled.folders.size(), 1);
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
        db.ReadFolders();
        EXPECT_EQ(asked.userAsks, 3);
        EXPECT_EQ(asked.folders.size(), thirdFits ? 88 : 1);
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
    EXPECT_EQ(messages[0].text, path + QStringLiteral(" is always used!"));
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
    EXPECT_EQ(messages[0].text, path + QStringLiteral("\r\ncould not readed!"));
    EXPECT_EQ(messages[0].style, 16);
    EXPECT_TRUE(notes.DatabaseFile.isEmpty());
}

TEST_F(Notes, TableNamesMatchIgnoringCaseAndLockFileGetsWritable)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    const QString lockFile = dir.filePath(QStringLiteral("quillbox.LDB"));
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    ::chmod(path.toUtf8().constData(), 0444);
    ::chmod(lockFile.toUtf8().constData(), 0444);
    TestNotesHost later;
    NotesDatabase db(later, engine);
    EXPECT_TRUE(db.CheckDatabase(path, QStringLiteral("NOTES1")));
    EXPECT_TRUE(db.OpenDatabaseFile(path));
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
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
    EXPECT_EQ(messages[0].text, locked + QStringLiteral(" is writeprotected!"));
    EXPECT_EQ(messages[0].style, 64);
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/quillbox.MDB")));
    EXPECT_FALSE(notes.Busy);
}

TEST_F(Notes, WriteWaitsForAShortReadAndFailsReliablyAfterALongOne)
{
    ASSERT_TRUE(notes.OpenDatabaseFile(path));
    openNote(2).SetCaption(QStringLiteral("two"));
    {
        // A short reader that lets go by itself while the write waits.
        HeldLock reader(path, false, 200);
        ASSERT_TRUE(reader.isLocked());
        EXPECT_TRUE(notes.WriteFileInfo(2));
    }
    HeldLock longReader(path, false);
    ASSERT_TRUE(longReader.isLocked());
    EXPECT_FALSE(notes.WriteFileInfo(2));
    EXPECT_FALSE(notes.Busy);
    EXPECT_FALSE(host.busyPointer);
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

    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt *check = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(raw);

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
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("quillbox.LDB"), QStringLiteral("quillbox.MDB")}));
    EXPECT_EQ(host.folders.size(), 88);
    EXPECT_EQ(FileSystem::permissions(path), 0600);
    EXPECT_EQ(FileSystem::permissions(dir.filePath(QStringLiteral("quillbox.LDB"))), 0600);
}

TEST_F(Notes, FailedOpensSayWhatWasFound)
{
    const QString other = dir.filePath(QStringLiteral("other.MDB"));
    auto otherSqliteFile = [&] {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    };
    const struct
    {
        const char *name;
        std::function<void()> make;
        int resource;
        QString text;
    } cases[] = {
        {"zero-length file", [&] { TestEnvironment::writeFile(other, QByteArray()); }, 19,
         QStringLiteral("\r\nis not a notes file or is damaged!")},
        {"another program's SQLite file", otherSqliteFile, 19, QStringLiteral("\r\nis not a notes file or is damaged!")},
        {"damaged file",
         [&] { TestEnvironment::writeFile(other, QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(3000, 'z')); },
         19, QStringLiteral("\r\nis not a notes file or is damaged!")},
    };
    for (const auto &c : cases) {
        QFile::remove(other);
        c.make();
        messages.clear();
        TestNotesHost later;
        NotesDatabase db(later, engine);
        EXPECT_FALSE(db.OpenDatabaseFile(other)) << c.name;
        EXPECT_EQ(later.shownResources, QList<int>{c.resource}) << c.name;
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_EQ(messages[0].text, other + c.text) << c.name;
        EXPECT_EQ(later.userAsks, 0) << c.name;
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
        EXPECT_EQ(first.folders.size(), 88) << value;
        TestNotesHost later;
        NotesDatabase opening(later, engine);
        EXPECT_TRUE(opening.OpenDatabaseFile(path)) << value;
        EXPECT_EQ(later.userAsks, 0) << value;
        EXPECT_EQ(later.folders.size(), 88) << value;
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
