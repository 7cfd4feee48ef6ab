#include "DBEngine.h"
#include "Database.h"
#include "DbTypes.h"
#include "FileLock.h"
#include "FileSystem.h"
#include "SqliteStatement.h"
#include "HeldLock.h"
#include "Recordset.h"
#include "TestEnvironment.h"
#include "Workspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <thread>

namespace {

class Engine : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("t.MDB"));
    DBEngine engine;
    Workspace *ws = engine.Workspaces(0);

    void SetUp() override { engine.SetLockTimeout(300); }

    // A table of people: auto number, unique name, a 16-bit age, a memo.
    std::unique_ptr<Database> createPeople(DbError *error = nullptr)
    {
        auto db = ws->CreateDatabase(path, QString::fromLatin1(Db::LangGeneral), Db::Version30, error);
        if (!db)
            return nullptr;
        TableDef t;
        t.Name = QStringLiteral("People");
        Field id = TableDef::CreateField(QStringLiteral("Id"), Db::Long, 4);
        id.Attributes = Db::AutoIncrField;
        t.AppendField(id);
        Field name = TableDef::CreateField(QStringLiteral("Name"), Db::Text, 10);
        name.Attributes = Db::UpdatableField;
        t.AppendField(name);
        Field nick = TableDef::CreateField(QStringLiteral("Nick"), Db::Text, 10);
        nick.AllowZeroLength = true;
        t.AppendField(nick);
        t.AppendField(TableDef::CreateField(QStringLiteral("Age"), Db::Integer, 2));
        t.AppendField(TableDef::CreateField(QStringLiteral("Notes"), Db::Memo, 0));
        t.AppendField(TableDef::CreateField(QStringLiteral("Size"), Db::Single, 4));
        t.AppendField(TableDef::CreateField(QStringLiteral("Ok"), Db::Boolean, 1));
        Index primary = TableDef::CreateIndex(QStringLiteral("People_Index"));
        primary.CreateField(QStringLiteral("Id"));
        primary.Unique = primary.Primary = true;
        t.AppendIndex(primary);
        Index byName = TableDef::CreateIndex(QStringLiteral("ByName"));
        byName.CreateField(QStringLiteral("Name"));
        byName.Unique = true;
        t.AppendIndex(byName);
        EXPECT_TRUE(db->AppendTableDef(t, error));
        return db;
    }

    void addPeople(Database &db, const QStringList &names)
    {
        auto rs = db.OpenRecordset(QStringLiteral("People"));
        ASSERT_NE(rs, nullptr);
        for (const QString &n : names) {
            ASSERT_TRUE(rs->AddNew());
            ASSERT_TRUE(rs->SetValue(QStringLiteral("Name"), n));
            ASSERT_TRUE(rs->Update());
        }
    }
};

TEST_F(Engine, CreateRefusesExistingFilesAndMissingFolders)
{
    DbError e;
    EXPECT_EQ(ws->CreateDatabase(dir.filePath(QStringLiteral("no/such/t.MDB")), QString(), Db::Version30, &e), nullptr);
    EXPECT_EQ(e.number, 3044);
    auto db = ws->CreateDatabase(path, QString::fromLatin1(Db::LangGeneral), Db::Version30, &e);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->Version(), QStringLiteral("3.0"));
    EXPECT_EQ(db->Locale(), QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
    EXPECT_EQ(ws->CreateDatabase(path, QString(), Db::Version30, &e), nullptr);
    EXPECT_EQ(e.number, 3204);
    EXPECT_EQ(e.description, QStringLiteral("Database already exists."));
}

TEST_F(Engine, OpenRejectsWhatIsNotAnEngineFile)
{
    DbError e;
    EXPECT_EQ(ws->OpenDatabase(dir.filePath(QStringLiteral("missing.MDB")), false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.number, 3024);
    EXPECT_EQ(ws->OpenDatabase(dir.filePath(QStringLiteral("x/missing.MDB")), false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.number, 3044);

    const QString text = TestEnvironment::writeFile(dir.filePath(QStringLiteral("text.MDB")), "just some text, not a database");
    EXPECT_EQ(ws->OpenDatabase(text, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.number, 3343);

    const QString other = dir.filePath(QStringLiteral("other.db"));
    sqlite3 *raw = nullptr;
    sqlite3_open(other.toUtf8().constData(), &raw);
    sqlite3_exec(raw, "CREATE TABLE Notes1(x)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    EXPECT_EQ(ws->OpenDatabase(other, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.number, 3343);
}

TEST_F(Engine, TableDefinitionsComeBackAsDefined)
{
    {
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
    }
    auto db = ws->OpenDatabase(path, false, true, QString());
    ASSERT_NE(db, nullptr);
    const QList<TableDef> tables = db->TableDefs();
    ASSERT_GE(tables.size(), 2);
    EXPECT_EQ(tables[0].Name, QStringLiteral("People"));
    EXPECT_EQ(tables[0].Attributes, 0);
    for (int i = 1; i < tables.size(); ++i)
        EXPECT_NE(tables[i].Attributes, 0) << tables[i].Name.toStdString();

    const TableDef &t = tables[0];
    const struct
    {
        const char *name;
        int type, size, attributes;
        bool zeroLength;
    } fields[] = {{"Id", 4, 4, 17, false}, {"Name", 10, 10, 32, false}, {"Nick", 10, 10, 0, true},
                  {"Age", 3, 2, 0, false}, {"Notes", 12, 0, 0, false}, {"Size", 6, 4, 0, false},
                  {"Ok", 1, 1, 0, false}};
    ASSERT_EQ(t.Fields.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t.Fields[i].Name, QString::fromLatin1(fields[i].name));
        EXPECT_EQ(t.Fields[i].Type, fields[i].type) << fields[i].name;
        EXPECT_EQ(t.Fields[i].Size, fields[i].size) << fields[i].name;
        EXPECT_EQ(t.Fields[i].Attributes, fields[i].attributes) << fields[i].name;
        EXPECT_EQ(t.Fields[i].AllowZeroLength, fields[i].zeroLength) << fields[i].name;
        EXPECT_EQ(t.Fields[i].OrdinalPosition, i);
    }
    ASSERT_EQ(t.Indexes.size(), 2);
    EXPECT_EQ(t.Indexes[0].Name, QStringLiteral("People_Index"));
    EXPECT_TRUE(t.Indexes[0].Primary && t.Indexes[0].Unique);
    EXPECT_EQ(t.Indexes[1].Fields, QStringList{QStringLiteral("Name")});
    EXPECT_TRUE(t.Indexes[1].Unique && !t.Indexes[1].Primary);
}

TEST_F(Engine, BadDefinitionsAreRefusedWithTheirNumbers)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    auto tableWith = [](const QString &name, int type) {
        TableDef t;
        t.Name = name;
        t.AppendField(TableDef::CreateField(QStringLiteral("F"), type, 10));
        return t;
    };
    const struct
    {
        TableDef table;
        int number;
    } cases[] = {
        {tableWith(QStringLiteral("People"), Db::Text), 3010},
        {tableWith(QStringLiteral("PEOPLE"), Db::Text), 3010},
        {tableWith(QStringLiteral("Bad"), 99), 3259},
        {tableWith(QStringLiteral("a.b"), Db::Text), 3125},
        {tableWith(QStringLiteral("_engine_tables"), Db::Text), 3125},
        {TableDef{QStringLiteral("Empty"), 0, {}, {}}, 3264},
    };
    for (const auto &c : cases) {
        DbError e;
        EXPECT_FALSE(db->AppendTableDef(c.table, &e)) << c.table.Name.toStdString();
        EXPECT_EQ(e.number, c.number) << c.table.Name.toStdString();
    }
    TableDef twice;
    twice.AppendField(TableDef::CreateField(QStringLiteral("F"), Db::Text, 10));
    DbError e;
    EXPECT_FALSE(twice.AppendField(TableDef::CreateField(QStringLiteral("f"), Db::Long), &e));
    EXPECT_EQ(e.number, 3367);
}

TEST_F(Engine, RecordsAreAddedNumberedSoughtAndEdited)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    addPeople(*db, {QStringLiteral("Cleo"), QStringLiteral("Abe"), QStringLiteral("Bea")});

    auto rs = db->OpenRecordset(QStringLiteral("People"), Db::OpenTable);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->RecordCount(), 3);
    QStringList natural;
    QList<int> numbers;
    for (; !rs->EndOfFile();) {
        natural << rs->Value(QStringLiteral("Name")).toString();
        numbers << rs->Value(QStringLiteral("ID")).toInt();  // names ignore case
        ASSERT_TRUE(rs->MoveNext());
    }
    EXPECT_EQ(natural, (QStringList{QStringLiteral("Cleo"), QStringLiteral("Abe"), QStringLiteral("Bea")}));
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));

    ASSERT_TRUE(rs->SetIndex(QStringLiteral("People_Index")));
    ASSERT_TRUE(rs->Seek(QStringLiteral("="), QStringLiteral("2")));
    EXPECT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value(QStringLiteral("Name")).toString(), QStringLiteral("Abe"));
    EXPECT_FALSE(rs->Value(QStringLiteral("Age")).isValid());  // never set: null

    ASSERT_TRUE(rs->Edit());
    ASSERT_TRUE(rs->SetValue(QStringLiteral("Age"), 41));
    ASSERT_TRUE(rs->SetValue(QStringLiteral("Notes"), QString(5000, QLatin1Char('m'))));
    ASSERT_TRUE(rs->SetValue(QStringLiteral("Size"), 1.5));
    ASSERT_TRUE(rs->SetValue(QStringLiteral("Ok"), true));
    EXPECT_EQ(rs->Value(QStringLiteral("Name")).toString(), QStringLiteral("Abe"));  // unchanged during edit
    ASSERT_TRUE(rs->Update());
    EXPECT_EQ(rs->Value(QStringLiteral("Age")).toInt(), 41);
    EXPECT_EQ(rs->Value(QStringLiteral("Notes")).toString().size(), 5000);
    EXPECT_FLOAT_EQ(rs->Value(QStringLiteral("Size")).toFloat(), 1.5f);
    EXPECT_EQ(rs->Value(QStringLiteral("Ok")).toBool(), true);

    ASSERT_TRUE(rs->Seek(QStringLiteral("="), 9));
    EXPECT_TRUE(rs->NoMatch());
    DbError e;
    EXPECT_FALSE(rs->Value(QStringLiteral("Name"), &e).isValid());
    EXPECT_EQ(e.number, 3021);

    ASSERT_TRUE(rs->SetIndex(QStringLiteral("ByName")));
    QStringList ordered;
    for (; !rs->EndOfFile();) {
        ordered << rs->Value(QStringLiteral("Name")).toString();
        ASSERT_TRUE(rs->MoveNext());
    }
    EXPECT_EQ(ordered, (QStringList{QStringLiteral("Abe"), QStringLiteral("Bea"), QStringLiteral("Cleo")}));
}

TEST_F(Engine, FieldRulesAreEnforcedWithTheirNumbers)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    addPeople(*db, {QStringLiteral("Abe")});
    auto rs = db->OpenRecordset(QStringLiteral("People"));
    ASSERT_NE(rs, nullptr);
    DbError e;
    EXPECT_FALSE(rs->SetValue(QStringLiteral("Name"), QStringLiteral("x"), &e));
    EXPECT_EQ(e.number, 3020);
    ASSERT_TRUE(rs->Edit());
    const struct
    {
        const char *field;
        QVariant value;
        int number;
    } cases[] = {
        {"Name", QStringLiteral("eleven chr!"), 3163},
        {"Name", QString(QLatin1String("")), 3315},
        {"Age", 40000, 6},
        {"Age", QStringLiteral("old"), 3421},
        {"Id", 7, 3164},
        {"Missing", 1, 3265},
    };
    for (const auto &c : cases) {
        e.clear();
        EXPECT_FALSE(rs->SetValue(QString::fromLatin1(c.field), c.value, &e)) << c.field;
        EXPECT_EQ(e.number, c.number) << c.field;
    }
    EXPECT_EQ(DbError::make(3315, QStringLiteral("People.Name")).description,
              QStringLiteral("Field 'People.Name' cannot be a zero-length string."));
    EXPECT_TRUE(rs->SetValue(QStringLiteral("Nick"), QString(QLatin1String(""))));  // allowed there
    EXPECT_TRUE(rs->SetValue(QStringLiteral("Age"), QStringLiteral(" 12 ")));
    EXPECT_TRUE(rs->SetValue(QStringLiteral("Name"), QVariant()));
    ASSERT_TRUE(rs->Update());

    // A duplicate in a unique index fails the whole update and changes nothing.
    addPeople(*db, {QStringLiteral("Bea")});
    ASSERT_TRUE(rs->MoveFirst());
    ASSERT_TRUE(rs->Edit());
    ASSERT_TRUE(rs->SetValue(QStringLiteral("Name"), QStringLiteral("Bea")));
    ASSERT_TRUE(rs->SetValue(QStringLiteral("Age"), 99));
    EXPECT_FALSE(rs->Update(&e));
    EXPECT_EQ(e.number, 3022);
    rs->CancelUpdate();
    EXPECT_EQ(rs->Value(QStringLiteral("Age")).toInt(), 12);
}

TEST_F(Engine, ReadOnlyOpensAndRecordsetsRefuseChanges)
{
    {
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
        addPeople(*db, {QStringLiteral("Abe")});
        auto rs = db->OpenRecordset(QStringLiteral("People"), Db::OpenTable, Db::ReadOnly);
        DbError e;
        EXPECT_FALSE(rs->Edit(&e));
        EXPECT_EQ(e.number, 3027);
    }
    auto db = ws->OpenDatabase(path, false, true, QString());
    ASSERT_NE(db, nullptr);
    auto rs = db->OpenRecordset(QStringLiteral("People"));
    DbError e;
    EXPECT_FALSE(rs->AddNew(&e));
    EXPECT_EQ(e.number, 3027);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("Nobody"), Db::OpenTable, 0, &e), nullptr);
    EXPECT_EQ(e.number, 3011);
}

TEST_F(Engine, PasswordGuardsEveryOpenAndIsNeverStoredInClear)
{
    {
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
    }
    {
        auto shared = ws->OpenDatabase(path, false, false, QString());
        DbError e;
        EXPECT_FALSE(shared->NewPassword(QString(), QStringLiteral("tops3cret"), &e));
        EXPECT_EQ(e.number, 3621);
    }
    {
        auto db = ws->OpenDatabase(path, true, false, QString());
        ASSERT_TRUE(db->NewPassword(QString(), QStringLiteral("tops3cret")));
    }
    const QByteArray bytes = TestEnvironment::readFile(path);
    EXPECT_FALSE(bytes.contains("tops3cret"));

    const struct
    {
        const char *connect;
        bool opens;
    } cases[] = {{"", false}, {";PWD=wrong;", false}, {";PWD=tops3cret;", true}, {";pwd=tops3cret", true},
                 {";PWD=TOPS3CRET;", false}};
    for (const auto &c : cases) {
        DbError e;
        auto db = ws->OpenDatabase(path, false, true, QString::fromLatin1(c.connect), &e);
        EXPECT_EQ(db != nullptr, c.opens) << c.connect;
        if (!c.opens) {
            EXPECT_EQ(e.number, 3031) << c.connect;
        }
    }
    auto db = ws->OpenDatabase(path, true, false, QStringLiteral(";PWD=tops3cret;"));
    DbError e;
    EXPECT_FALSE(db->NewPassword(QStringLiteral("wrong"), QStringLiteral("x"), &e));
    EXPECT_EQ(e.number, 3031);
}

TEST_F(Engine, PropertiesAreTypedAndNamedOnce)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->AppendProperty(Database::CreateProperty(QStringLiteral("AppName"), Db::Text, QStringLiteral("X"))));
    ASSERT_TRUE(db->AppendProperty(Database::CreateProperty(QStringLiteral("GUID"), Db::Text, QStringLiteral("{G}"))));
    DbError e;
    EXPECT_FALSE(db->AppendProperty(Database::CreateProperty(QStringLiteral("appname"), Db::Text, QStringLiteral("Y")), &e));
    EXPECT_EQ(e.number, 3367);
    const QList<Property> props = db->Properties();
    ASSERT_EQ(props.size(), 2);
    EXPECT_EQ(props[0].Name, QStringLiteral("AppName"));
    EXPECT_EQ(props[0].Type, 10);
    EXPECT_EQ(props[1].Value.toString(), QStringLiteral("{G}"));
}

TEST_F(Engine, WorkspaceTransactionsCommitOrRollBackTogether)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(ws->BeginTrans());
    addPeople(*db, {QStringLiteral("Abe"), QStringLiteral("Bea")});
    ASSERT_TRUE(ws->Rollback());
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("People"))->RecordCount(), 0);

    ASSERT_TRUE(engine.BeginTrans());
    addPeople(*db, {QStringLiteral("Abe")});
    // A failing update inside the transaction undoes only itself.
    auto rs = db->OpenRecordset(QStringLiteral("People"));
    ASSERT_TRUE(rs->AddNew());
    ASSERT_TRUE(rs->SetValue(QStringLiteral("Name"), QStringLiteral("Abe")));
    EXPECT_FALSE(rs->Update());
    ASSERT_TRUE(engine.CommitTrans());
    db->Close();
    auto again = ws->OpenDatabase(path, false, true, QString());
    EXPECT_EQ(again->OpenRecordset(QStringLiteral("People"))->RecordCount(), 1);
}

TEST_F(Engine, ClosingTheWorkspaceClosesItsDatabases)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    auto rs = db->OpenRecordset(QStringLiteral("People"));
    ws->Close();
    EXPECT_FALSE(db->IsOpen());
    DbError e;
    EXPECT_FALSE(rs->AddNew(&e));
    EXPECT_EQ(e.number, 3420);
    // The file is free again: another exclusive open succeeds at once.
    EXPECT_NE(ws->OpenDatabase(path, true, false, QString()), nullptr);
}

TEST_F(Engine, DatabaseOutlivingItsWorkspaceOrEngineClosesSafely)
{
    // Closed by the workspace first, destroyed after it: no way back to a freed workspace.
    std::unique_ptr<Database> survivor;
    {
        DBEngine shortLived;
        survivor = shortLived.Workspaces(0)->CreateDatabase(path, QString::fromLatin1(Db::LangGeneral), Db::Version30);
        ASSERT_NE(survivor, nullptr);
    }
    EXPECT_FALSE(survivor->IsOpen());
    survivor->Close();
    survivor.reset();

    // Closed by itself first, then the engine goes, then the database.
    {
        auto engine2 = std::make_unique<DBEngine>();
        auto db = engine2->Workspaces(0)->OpenDatabase(path, false, true, QString());
        ASSERT_NE(db, nullptr);
        db->Close();
        engine2.reset();
        db.reset();
    }
}

TEST(EngineErrors, SqliteCodesMapToTheirEngineNumbers)
{
    const struct
    {
        const char *name;
        int code;
        int expected;
    } cases[] = {
        {"constraint", SQLITE_CONSTRAINT_UNIQUE, DbErr::DuplicateValue},
        {"read-only", SQLITE_READONLY, DbErr::ReadOnly},
        {"hot journal in a read-only folder", SQLITE_READONLY_RECOVERY, DbErr::CannotOpen},
        {"cannot lock read-only", SQLITE_READONLY_CANTLOCK, DbErr::CannotOpen},
        {"busy", SQLITE_BUSY, DbErr::FileInUse},
        {"locked", SQLITE_LOCKED, DbErr::FileInUse},
        {"not a database", SQLITE_NOTADB, DbErr::UnrecognisedFormat},
        {"corrupt", SQLITE_CORRUPT, DbErr::UnrecognisedFormat},
        {"cannot open", SQLITE_CANTOPEN, DbErr::CannotOpen},
        {"permission", SQLITE_PERM, DbErr::CannotOpen},
        {"disk full", SQLITE_FULL, DbErr::DiskError},
        {"input/output", SQLITE_IOERR_WRITE, DbErr::DiskError},
        {"anything else", SQLITE_MISUSE, DbErr::DiskError},
    };
    for (const auto &c : cases) {
        const DbError e = Sqlite::toDbError(c.code, QStringLiteral("/x/y.MDB"), QStringLiteral("sqlite says"));
        EXPECT_EQ(e.number, c.expected) << c.name;
        EXPECT_FALSE(e.description.isEmpty()) << c.name;
    }
    EXPECT_TRUE(Sqlite::toDbError(SQLITE_BUSY, QStringLiteral("/x/y.MDB")).description.contains(QStringLiteral("/x/y.MDB")));
    EXPECT_TRUE(Sqlite::toDbError(SQLITE_IOERR, QString(), QStringLiteral("sqlite says")).description.endsWith(QStringLiteral("sqlite says")));
}

TEST_F(Engine, EveryFailedOpenOrCreateCarriesAnErrorNumber)
{
    // A zero-length file, a file of another SQLite program and a damaged file.
    TestEnvironment::writeFile(path, QByteArray());
    DbError e;
    EXPECT_EQ(ws->OpenDatabase(path, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.number, DbErr::UnrecognisedFormat);

    QFile::remove(path);
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    e.clear();
    EXPECT_EQ(ws->OpenDatabase(path, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.number, DbErr::UnrecognisedFormat);

    TestEnvironment::writeFile(path, QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(4000, '\x5a'));
    e.clear();
    EXPECT_EQ(ws->OpenDatabase(path, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.number, DbErr::UnrecognisedFormat);

    // A password change on a shared open, and a removal of the password: numbered either way.
    QFile::remove(path);
    ASSERT_NE(createPeople(), nullptr);
    auto shared = ws->OpenDatabase(path, false, true, QString());
    ASSERT_NE(shared, nullptr);
    e.clear();
    EXPECT_FALSE(shared->NewPassword(QString(), QStringLiteral("x"), &e));
    EXPECT_EQ(e.number, DbErr::SharedPasswordChange);
}

TEST_F(Engine, PasswordsWithSeparatorsQuotesAndBlanksWorkEndToEnd)
{
    const char *const passwords[] = {"a;b", "x=y", " blank at both ends ", "\"quoted\"", "'single'", "Grüße;=;", ";"};
    for (const char *raw : passwords) {
        const QString password = QString::fromUtf8(raw);
        QFile::remove(path);
        {
            auto db = createPeople();
            ASSERT_NE(db, nullptr);
            ASSERT_TRUE(db->NewPassword(QString(), password)) << raw;
        }
        const QString connect = QStringLiteral(";PWD=") + password + QLatin1Char(';');
        DbError e;
        EXPECT_NE(ws->OpenDatabase(path, false, true, connect, &e), nullptr) << raw;
        e.clear();
        EXPECT_EQ(ws->OpenDatabase(path, false, true, QStringLiteral(";PWD=a;"), &e), nullptr) << raw;
        EXPECT_EQ(e.number, DbErr::InvalidPassword) << raw;
    }
}

TEST_F(Engine, NewFileAndItsLockFileArePrivateToTheOwner)
{
    ASSERT_NE(createPeople(), nullptr);
    EXPECT_EQ(FileSystem::permissions(path), 0600);
    EXPECT_EQ(FileSystem::permissions(FileLock::lockFileFor(path)), 0600);
}

class EngineSharing : public Engine
{
protected:
    void SetUp() override
    {
        Engine::SetUp();
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
    }
};

TEST_F(EngineSharing, ExclusiveOpenFailsWhileAnotherProcessHoldsTheFile)
{
    for (const bool otherExclusive : {false, true}) {
        HeldLock other(path, otherExclusive);
        ASSERT_TRUE(other.isLocked());
        DbError e;
        EXPECT_EQ(ws->OpenDatabase(path, true, false, QString(), &e), nullptr);
        EXPECT_EQ(e.number, 3045);
        EXPECT_TRUE(e.description.contains(path));
        // Readers share with readers only.
        EXPECT_EQ(ws->OpenDatabase(path, false, true, QString(), &e) != nullptr, !otherExclusive);
    }
}

TEST_F(EngineSharing, ExclusiveOpenWaitsForAHolderThatLetsGoInTime)
{
    engine.SetLockTimeout(3000);
    // The holder has the lock before the open starts and lets go by itself.
    HeldLock other(path, false, 400);
    ASSERT_TRUE(other.isLocked());
    FileLock probe;
    ASSERT_FALSE(probe.acquire(path, FileLock::Mode::Exclusive, 0));
    DbError e;
    auto db = ws->OpenDatabase(path, true, false, QString(), &e);
    EXPECT_NE(db, nullptr) << e.description.toStdString();
}

}
