/*
 * Tests the database engine built on SQLite. An `Engine` owns a `Session`, the session creates or
 * opens `Database` objects, and each database hands out `Cursor`s over its tables. Failures are
 * reported as a `DbError`, whose `DbOutcome` and description the tests compare. The fixture gives
 * each test its own temporary folder and a short lock timeout. `createPeople` defines a People
 * table with an auto-numbered key, a unique name, a 16-bit age, a memo and two more fields, and
 * `addPeople` appends rows by name. The tests cover creating, opening, validating, seeking,
 * transactions and the crash journal, passwords, read-only copies, file locks held by others, and
 * the mapping from SQLite result codes.
 */
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "engine/SqliteStatement.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "tests/support/HeldLock.h"
#include "tests/support/OutcomeNames.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>
#include <thread>

namespace {

// The member order matters. `m_path` is built from `m_dir` and `m_ws` from `m_engine`, so each
// must follow what it uses. Destruction runs in reverse, which removes the engine, and with it its
// open files, before the folder is deleted.
class EngineTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(QStringLiteral("t.MDB"));
    Engine m_engine;
    // Points into `m_engine` and is valid for as long as the fixture lives.
    Session *m_ws = &m_engine.session();

    // Kept short so that opens against a held file fail quickly. One test raises it to outwait a
    // holder.
    void SetUp() override { m_engine.setLockTimeout(300); }

    // A table of people: auto number, unique name, a 16-bit age, a memo.
    std::unique_ptr<Database> createPeople(DbError *error = nullptr)
    {
        // Returns null, with `error` filled, when the file exists or its folder is missing.
        auto db = m_ws->createDatabase(m_path, QString::fromLatin1(Db::kGeneralSortOrder), error);
        if (!db)
            return nullptr;
        TableDef t;
        t.name = QStringLiteral("People");
        Field id = TableDef::createField(QStringLiteral("Id"), Db::Long, 4);
        // Auto-numbered: the first three records get 1, 2 and 3 without the test setting them.
        id.attributes = Db::kAutoIncrField;
        t.appendField(id);
        Field name = TableDef::createField(QStringLiteral("Name"), Db::Text, 10);
        // Name is not zero-length, so empty text is refused there but accepted in Nick.
        name.attributes = Db::kUpdatableField;
        t.appendField(name);
        Field nick = TableDef::createField(QStringLiteral("Nick"), Db::Text, 10);
        nick.allowZeroLength = true;
        t.appendField(nick);
        // A 2-byte integer, so 40000 is out of range while 41 and 99 fit.
        t.appendField(TableDef::createField(QStringLiteral("Age"), Db::Integer, 2));
        t.appendField(TableDef::createField(QStringLiteral("Notes"), Db::Memo, 0));
        t.appendField(TableDef::createField(QStringLiteral("Size"), Db::Single, 4));
        t.appendField(TableDef::createField(QStringLiteral("Ok"), Db::Boolean, 1));
        Index primary = TableDef::createIndex(QStringLiteral("People_Index"));
        primary.createField(QStringLiteral("Id"));
        primary.unique = primary.primary = true;
        t.appendIndex(primary);
        Index byName = TableDef::createIndex(QStringLiteral("ByName"));
        byName.createField(QStringLiteral("Name"));
        // Unique without being primary: a second "Abe" or "Bea" fails with `DuplicateKey`.
        byName.unique = true;
        t.appendIndex(byName);
        // A failed append is only recorded here, and the database is returned anyway. Callers
        // assert only on the pointer.
        EXPECT_TRUE(db->appendTableDef(t, error));
        return db;
    }

    // The ASSERTs in this `void` helper end only the helper, not the calling test, which carries
    // on after a failure.
    void addPeople(Database &db, const QStringList &names)
    {
        auto rs = db.openCursor(QStringLiteral("People"));
        ASSERT_NE(rs, nullptr);
        for (const QString &n : names) {
            ASSERT_TRUE(rs->addNew());
            ASSERT_TRUE(rs->setValue(QStringLiteral("Name"), n));
            ASSERT_TRUE(rs->update());
        }
    }
};

TEST_F(EngineTest, CreateRefusesExistingFilesAndMissingFolders)
{
    DbError e;
    // A missing parent folder is reported as `FolderMissing` rather than as a generic open
    // failure.
    EXPECT_EQ(m_ws->createDatabase(m_dir.filePath(QStringLiteral("no/such/t.MDB")), QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::FolderMissing);
    auto db = m_ws->createDatabase(m_path, QString::fromLatin1(Db::kGeneralSortOrder), &e);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->version(), QStringLiteral("3.0"));
    EXPECT_EQ(db->sortOrder(), QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
    // The path is taken now that the first create succeeded, even while that database is still
    // open.
    EXPECT_EQ(m_ws->createDatabase(m_path, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::DatabaseExists);
    EXPECT_EQ(e.description, QStringLiteral("The database exists already."));
}

TEST_F(EngineTest, OpenRejectsWhatIsNotAnEngineFile)
{
    DbError e;
    // The arguments after the path are exclusive, read-only and the connect string, as the later
    // sharing and read-only tests use them.
    EXPECT_EQ(m_ws->openDatabase(m_dir.filePath(QStringLiteral("missing.MDB")), false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::FileNotFound);
    EXPECT_EQ(m_ws->openDatabase(m_dir.filePath(QStringLiteral("x/missing.MDB")), false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::FolderMissing);

    // Any file whose bytes are not a database is refused as `NotADatabase`.
    const QString text = TestEnvironment::writeFile(m_dir.filePath(QStringLiteral("text.MDB")), "just some text, not a database");
    EXPECT_EQ(m_ws->openDatabase(text, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::NotADatabase);

    // A genuine SQLite file without the engine's own tables is refused in the same way, so the
    // engine does not adopt foreign SQLite files.
    const QString other = m_dir.filePath(QStringLiteral("other.db"));
    sqlite3 *raw = nullptr;
    sqlite3_open(other.toUtf8().constData(), &raw);
    sqlite3_exec(raw, "CREATE TABLE Notes1(x)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    EXPECT_EQ(m_ws->openDatabase(other, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::NotADatabase);
}

TEST_F(EngineTest, TableDefinitionsComeBackAsDefined)
{
    {
        // The inner scope closes the created database, so the reopen below reads the definitions
        // back from disk.
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
    }
    auto db = m_ws->openDatabase(m_path, false, true, QString());
    ASSERT_NE(db, nullptr);
    const QList<TableDef> tables = db->tableDefs();
    // Beyond People, the engine keeps tables of its own. They come after the user's tables and are
    // told apart by non-zero attributes.
    ASSERT_GE(tables.size(), 2);
    EXPECT_EQ(tables[0].name, QStringLiteral("People"));
    EXPECT_EQ(tables[0].attributes, 0);
    for (int i = 1; i < tables.size(); ++i)
        EXPECT_NE(tables[i].attributes, 0) << tables[i].name.toStdString();

    const TableDef &t = tables[0];
    // The type, size and attribute numbers the engine reports for each field, in definition order.
    // Notes has size 0.
    const struct
    {
        const char *name;
        int type, size, attributes;
        bool zeroLength;
    } fields[] = {{"Id", 4, 4, 17, false}, {"Name", 10, 10, 32, false}, {"Nick", 10, 10, 0, true},
                  {"Age", 3, 2, 0, false}, {"Notes", 12, 0, 0, false}, {"Size", 6, 4, 0, false},
                  {"Ok", 1, 1, 0, false}};
    ASSERT_EQ(t.fields.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t.fields[i].name, QString::fromLatin1(fields[i].name));
        EXPECT_EQ(t.fields[i].type, fields[i].type) << fields[i].name;
        EXPECT_EQ(t.fields[i].size, fields[i].size) << fields[i].name;
        EXPECT_EQ(t.fields[i].attributes, fields[i].attributes) << fields[i].name;
        EXPECT_EQ(t.fields[i].allowZeroLength, fields[i].zeroLength) << fields[i].name;
        // Ordinal positions are zero-based and follow the order of `appendField`.
        EXPECT_EQ(t.fields[i].ordinalPosition, i);
    }
    ASSERT_EQ(t.indexes.size(), 2);
    EXPECT_EQ(t.indexes[0].name, QStringLiteral("People_Index"));
    EXPECT_TRUE(t.indexes[0].primary && t.indexes[0].unique);
    EXPECT_EQ(t.indexes[1].fields, QStringList{QStringLiteral("Name")});
    EXPECT_TRUE(t.indexes[1].unique && !t.indexes[1].primary);
}

TEST_F(EngineTest, BadDefinitionsAreRefusedWithTheirNumbers)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    auto tableWith = [](const QString &name, int type) {
        TableDef t;
        t.name = name;
        t.appendField(TableDef::createField(QStringLiteral("F"), type, 10));
        return t;
    };
    const struct
    {
        TableDef table;
        DbOutcome outcome;
    } cases[] = {
        {tableWith(QStringLiteral("People"), Db::Text), DbOutcome::TableExists},
        {tableWith(QStringLiteral("PEOPLE"), Db::Text), DbOutcome::TableExists},
        {tableWith(QStringLiteral("Bad"), 99), DbOutcome::InvalidFieldType},
        {tableWith(QStringLiteral("a.b"), Db::Text), DbOutcome::InvalidName},
        {tableWith(QStringLiteral("_engine_tables"), Db::Text), DbOutcome::InvalidName},
        {TableDef{QStringLiteral("Empty"), 0, {}, {}}, DbOutcome::NoFieldDefined},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("table " + c.table.name.toStdString());
        DbError e;
        EXPECT_FALSE(db->appendTableDef(c.table, &e));
        EXPECT_EQ(e.outcome, c.outcome);
    }
    // Field names must be unique regardless of case. `appendField` already refuses "f" beside "F",
    // before any database is involved.
    TableDef twice;
    twice.appendField(TableDef::createField(QStringLiteral("F"), Db::Text, 10));
    DbError e;
    EXPECT_FALSE(twice.appendField(TableDef::createField(QStringLiteral("f"), Db::Long), &e));
    EXPECT_EQ(e.outcome, DbOutcome::NameTaken);
}

TEST_F(EngineTest, RecordsAreAddedNumberedSoughtAndEdited)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    addPeople(*db, {QStringLiteral("Cleo"), QStringLiteral("Abe"), QStringLiteral("Bea")});

    auto rs = db->openCursor(QStringLiteral("People"));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->recordCount(), 3);
    QStringList natural;
    QList<int> numbers;
    // `moveNext` past the last record sets `endOfFile`. Without an index, records come in the
    // order they were added.
    for (; !rs->endOfFile();) {
        natural << rs->value(QStringLiteral("Name")).toString();
        numbers << rs->value(QStringLiteral("ID")).toInt();  // names ignore case
        ASSERT_TRUE(rs->moveNext());
    }
    EXPECT_EQ(natural, (QStringList{QStringLiteral("Cleo"), QStringLiteral("Abe"), QStringLiteral("Bea")}));
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));

    // `seek` works on the current index. Here the text "2" is matched against the numeric Id 2.
    ASSERT_TRUE(rs->setIndex(QStringLiteral("People_Index")));
    ASSERT_TRUE(rs->seek(QStringLiteral("="), QStringLiteral("2")));
    EXPECT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Abe"));
    // A field that was never set reads as an invalid `QVariant`, that is, null.
    EXPECT_FALSE(rs->value(QStringLiteral("Age")).isValid());  // never set: null

    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setValue(QStringLiteral("Age"), 41));
    // The memo takes 5000 characters, far beyond Name's limit of 10.
    ASSERT_TRUE(rs->setValue(QStringLiteral("Notes"), QString(5000, QLatin1Char('m'))));
    ASSERT_TRUE(rs->setValue(QStringLiteral("Size"), 1.5));
    ASSERT_TRUE(rs->setValue(QStringLiteral("Ok"), true));
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Abe"));  // unchanged during edit
    ASSERT_TRUE(rs->update());
    EXPECT_EQ(rs->value(QStringLiteral("Age")).toInt(), 41);
    EXPECT_EQ(rs->value(QStringLiteral("Notes")).toString().size(), 5000);
    EXPECT_FLOAT_EQ(rs->value(QStringLiteral("Size")).toFloat(), 1.5f);
    EXPECT_EQ(rs->value(QStringLiteral("Ok")).toBool(), true);

    // After a seek that finds nothing, there is no current record, so reading a field fails with
    // `NoCurrentRecord`.
    ASSERT_TRUE(rs->seek(QStringLiteral("="), 9));
    EXPECT_TRUE(rs->noMatch());
    DbError e;
    EXPECT_FALSE(rs->value(QStringLiteral("Name"), &e).isValid());
    EXPECT_EQ(e.outcome, DbOutcome::NoCurrentRecord);

    // Switching the index leaves the cursor on the first record in that index's order, so the loop
    // needs no `moveFirst`. ByName sorts alphabetically.
    ASSERT_TRUE(rs->setIndex(QStringLiteral("ByName")));
    QStringList ordered;
    for (; !rs->endOfFile();) {
        ordered << rs->value(QStringLiteral("Name")).toString();
        ASSERT_TRUE(rs->moveNext());
    }
    EXPECT_EQ(ordered, (QStringList{QStringLiteral("Abe"), QStringLiteral("Bea"), QStringLiteral("Cleo")}));
}

// Every record sets Name, but only some also set Age or Nick. The test checks that a value set for
// one new record never carries over into the next.
TEST_F(EngineTest, RecordsAddedOneAfterAnotherKeepTheFieldsEachOneSet)
{
    // One cursor adds them all, inside the session's transaction and outside it.
    struct Row
    {
        const char *name;
        QVariant age;
        QVariant nick;
    };
    const QList<Row> rows = {{"Abe", {}, {}},
                             {"Bea", 30, {}},
                             {"Cy", 31, {}},
                             {"Dot", {}, QStringLiteral("D")},
                             {"Eve", 33, QStringLiteral("E")},
                             {"Fay", {}, {}}};
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    auto rs = db->openCursor(QStringLiteral("People"));
    ASSERT_NE(rs, nullptr);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Records 0 to 2 are added outside a transaction, and records 3 to 5 inside the session's
        // transaction, committed after the loop.
        if (i == 3) {
            ASSERT_TRUE(m_ws->beginTrans());
        }
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue(QStringLiteral("Name"), QString::fromLatin1(rows[i].name)));
        if (rows[i].age.isValid()) {
            ASSERT_TRUE(rs->setValue(QStringLiteral("Age"), rows[i].age));
        }
        if (rows[i].nick.isValid()) {
            ASSERT_TRUE(rs->setValue(QStringLiteral("Nick"), rows[i].nick));
        }
        ASSERT_TRUE(rs->update()) << rows[i].name;
    }
    ASSERT_TRUE(m_ws->commitTrans());

    auto read = db->openCursor(QStringLiteral("People"));
    // A new cursor starts on the first record, so the rows are read back in the order they were
    // added.
    ASSERT_EQ(read->recordCount(), rows.size());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read->value(QStringLiteral("Name")).toString(), QString::fromLatin1(row.name));
        // Age comes back as an `int` whatever type was passed in.
        EXPECT_EQ(read->value(QStringLiteral("Age")), row.age.isValid() ? QVariant(row.age.toInt()) : QVariant());
        EXPECT_EQ(read->value(QStringLiteral("Nick")), row.nick);
        ASSERT_TRUE(read->moveNext());
    }
}

TEST_F(EngineTest, FieldsAreReadAndSetByPositionAsByName)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    addPeople(*db, {QStringLiteral("Abe"), QStringLiteral("Bea")});
    auto rs = db->openCursor(QStringLiteral("People"));
    ASSERT_NE(rs, nullptr);
    // Positions are zero-based in definition order, names are matched regardless of case, and an
    // unknown name gives -1.
    EXPECT_EQ(rs->fieldPosition(QStringLiteral("Name")), 1);
    EXPECT_EQ(rs->fieldPosition(QStringLiteral("nOTES")), 4);
    EXPECT_EQ(rs->fieldPosition(QStringLiteral("Missing")), -1);

    const int age = rs->fieldPosition(QStringLiteral("Age"));
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setValueAt(age, 33));
    // During an edit, reads return the edit buffer, so the value set by position is already
    // visible by name.
    EXPECT_EQ(rs->value(QStringLiteral("Age")).toInt(), 33);  // the edited value, before the update
    ASSERT_TRUE(rs->update());
    for (; !rs->endOfFile();) {
        const QList<Field> &fields = rs->definition().fields;
        for (int i = 0; i < fields.size(); ++i)
            EXPECT_EQ(rs->valueAt(i), rs->value(fields[i].name)) << fields[i].name.toStdString();
        ASSERT_TRUE(rs->moveNext());
    }
    ASSERT_TRUE(rs->moveFirst());
    EXPECT_EQ(rs->valueAt(age).toInt(), 33);

    // -1 and 7 lie just outside the seven fields at positions 0 to 6, and both give `NoSuchItem`.
    for (const int outside : {-1, 7}) {
        DbError e;
        EXPECT_FALSE(rs->valueAt(outside, &e).isValid()) << outside;
        EXPECT_EQ(e.outcome, DbOutcome::NoSuchItem) << outside;
    }
}

// A cursor told to read a few fields takes them with the order in one walk:
// each record gives the same values a cursor reading whole records does,
// also for values another program stored in a type of its own, and null for
// the fields it was not told to read.
TEST_F(EngineTest, ACursorReadingAFewFieldsGivesThemAsWholeRecordsDo)
{
    {
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
        addPeople(*db, {QStringLiteral("Abe"), QStringLiteral("Bea"), QStringLiteral("Cy"), QStringLiteral("Di")});
        auto rs = db->openCursor(QStringLiteral("People"));
        ASSERT_NE(rs, nullptr);
        ASSERT_TRUE(rs->edit());
        // The text includes a character outside the Basic Multilingual Plane, to check that a
        // surrogate pair survives the narrowed read.
        ASSERT_TRUE(rs->setValue(QStringLiteral("Notes"), QStringLiteral("caf\u00e9 \U0001F600")));
        ASSERT_TRUE(rs->setValue(QStringLiteral("Age"), 7));
        ASSERT_TRUE(rs->setValue(QStringLiteral("Ok"), true));
        ASSERT_TRUE(rs->update());
    }
    sqlite3 *raw = nullptr;
    // The raw SQLite handle writes past the engine's checks, the way another program would.
    ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &raw), SQLITE_OK);
    // Another program's values: a number as text, one too big for the field, text in a number field.
    ASSERT_EQ(sqlite3_exec(raw,
                           "UPDATE People SET Age='41' WHERE Name='Bea';"
                           "UPDATE People SET Age=99999999999 WHERE Name='Cy';"
                           "UPDATE People SET Age='old', Notes=12 WHERE Name='Di';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    auto db = m_ws->openDatabase(m_path, false, true, QString());
    ASSERT_NE(db, nullptr);
    auto whole = db->openCursor(QStringLiteral("People"), Db::Access::ReadOnly);
    auto few = db->openCursor(QStringLiteral("People"), Db::Access::ReadOnly);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(few, nullptr);
    // Deliberately out of order: Notes (4), Id (0), Age (3) and Ok (6).
    const QList<int> read = {few->fieldPosition(QStringLiteral("Notes")), few->fieldPosition(QStringLiteral("Id")),
                             few->fieldPosition(QStringLiteral("Age")), few->fieldPosition(QStringLiteral("Ok"))};
    // Set before the first read, so every record is fetched with only these four columns.
    few->readFieldsOnly(read);
    ASSERT_EQ(few->recordCount(), 4);
    QList<QVariant> ages;
    for (int record = 0; record < 4; ++record) {
        SCOPED_TRACE(record);
        const QList<Field> &fields = few->definition().fields;
        for (int i = 0; i < fields.size(); ++i) {
            if (read.contains(i))
                EXPECT_EQ(few->valueAt(i), whole->valueAt(i)) << fields[i].name.toStdString();
            else
                EXPECT_FALSE(few->valueAt(i).isValid()) << fields[i].name.toStdString();
        }
        // Abe's 7, Bea's text "41" read as 41, Cy's 99999999999 too big for 16 bits, and Di's
        // "old": the last two read as null, in both cursors alike.
        ages << few->valueAt(read[2]);
        ASSERT_TRUE(few->moveNext());
        ASSERT_TRUE(whole->moveNext());
    }
    EXPECT_TRUE(few->endOfFile());
    EXPECT_EQ(ages, QList<QVariant>({QVariant(7), QVariant(41), QVariant(), QVariant()}));
    ASSERT_TRUE(few->moveFirst());
    EXPECT_EQ(few->valueAt(read[0]).toString(), QStringLiteral("caf\u00e9 \U0001F600"));
    EXPECT_EQ(few->valueAt(read[3]), QVariant(true));
}

TEST_F(EngineTest, FieldRulesAreEnforcedWithTheirNumbers)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    addPeople(*db, {QStringLiteral("Abe")});
    auto rs = db->openCursor(QStringLiteral("People"));
    ASSERT_NE(rs, nullptr);
    DbError e;
    // `setValue` without a preceding `edit` or `addNew` is refused with `StoreWithoutEdit`.
    EXPECT_FALSE(rs->setValue(QStringLiteral("Name"), QStringLiteral("x"), &e));
    EXPECT_EQ(e.outcome, DbOutcome::StoreWithoutEdit);
    ASSERT_TRUE(rs->edit());
    const struct
    {
        const char *field;
        QVariant value;
        DbOutcome outcome;
    } cases[] = {
        {"Name", QStringLiteral("eleven chr!"), DbOutcome::ValueTooLong},
        {"Name", QString(QLatin1String("")), DbOutcome::EmptyTextNotAllowed},
        {"Age", 40000, DbOutcome::ValueOutOfRange},
        {"Age", QStringLiteral("old"), DbOutcome::NotConvertible},
        {"Id", 7, DbOutcome::FieldNotUpdatable},
        {"Missing", 1, DbOutcome::NoSuchItem},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.field << " = " << c.value.toString().toStdString());
        // Cleared before each case, so that an outcome left over from an earlier case cannot pass
        // for this one.
        e.clear();
        EXPECT_FALSE(rs->setValue(QString::fromLatin1(c.field), c.value, &e));
        EXPECT_EQ(e.outcome, c.outcome);
    }
    EXPECT_EQ(DbError::make(DbOutcome::EmptyTextNotAllowed, QStringLiteral("People.Name")).description,
              QStringLiteral("The field 'People.Name' may not hold empty text."));
    EXPECT_TRUE(rs->setValue(QStringLiteral("Nick"), QString(QLatin1String(""))));  // allowed there
    // Blanks around a number are accepted, and " 12 " stores 12.
    EXPECT_TRUE(rs->setValue(QStringLiteral("Age"), QStringLiteral(" 12 ")));
    // Null is not empty text, so Name, which refuses "", accepts it.
    EXPECT_TRUE(rs->setValue(QStringLiteral("Name"), QVariant()));
    ASSERT_TRUE(rs->update());

    // A duplicate in a unique index fails the whole update and changes nothing.
    addPeople(*db, {QStringLiteral("Bea")});
    // The Age of 12 stored above is what `cancelUpdate` must restore.
    ASSERT_TRUE(rs->moveFirst());
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setValue(QStringLiteral("Name"), QStringLiteral("Bea")));
    ASSERT_TRUE(rs->setValue(QStringLiteral("Age"), 99));
    EXPECT_FALSE(rs->update(&e));
    EXPECT_EQ(e.outcome, DbOutcome::DuplicateKey);
    // Discards the edit buffer, so the unsaved Age of 99 is gone and the stored 12 shows again.
    rs->cancelUpdate();
    EXPECT_EQ(rs->value(QStringLiteral("Age")).toInt(), 12);
}

TEST_F(EngineTest, ReadOnlyOpensAndCursorsRefuseChanges)
{
    {
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
        addPeople(*db, {QStringLiteral("Abe")});
        // A read-only cursor refuses edits even in a database opened for writing.
        auto rs = db->openCursor(QStringLiteral("People"), Db::Access::ReadOnly);
        DbError e;
        EXPECT_FALSE(rs->edit(&e));
        EXPECT_EQ(e.outcome, DbOutcome::ReadOnly);
    }
    auto db = m_ws->openDatabase(m_path, false, true, QString());
    ASSERT_NE(db, nullptr);
    // Here the database itself was opened read-only, so even a default cursor refuses `addNew`.
    auto rs = db->openCursor(QStringLiteral("People"));
    DbError e;
    EXPECT_FALSE(rs->addNew(&e));
    EXPECT_EQ(e.outcome, DbOutcome::ReadOnly);
    EXPECT_EQ(db->openCursor(QStringLiteral("Nobody"), Db::Access::Writable, &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::NotFound);
}

// A backup is read while anyone may hold, remove or copy it: reading it takes
// no lock, makes no file beside it and changes none of its bytes.
TEST_F(EngineTest, AFinishedCopyIsReadWithoutLockOrWrite)
{
    {
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
        addPeople(*db, {QStringLiteral("Abe")});
    }
    // The engine leaves a lock file beside the database after closing. Removing it lets the
    // directory listings below show whether reading the copy creates one again.
    ASSERT_TRUE(QFile::remove(FileLock::lockFileFor(m_path)));
    const auto bytes = [this] {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    // Hidden files are listed too, so that a lock or journal file would show.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    {
        auto db = m_ws->openCopy(m_path, QString());
        ASSERT_NE(db, nullptr);
        EXPECT_FALSE(db->updatable());
        auto rs = db->openCursor(QStringLiteral("People"));
        ASSERT_NE(rs, nullptr);
        EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Abe"));
        DbError e;
        EXPECT_FALSE(rs->addNew(&e));
        EXPECT_EQ(e.outcome, DbOutcome::ReadOnly);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files) << "nothing beside it while open";
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_EQ(bytes(), before);
    // Held exclusively by someone else: an ordinary open waits and fails, the copy is read all the same.
    FileLock holder;
    // Zero wait: this holder either gets the exclusive lock at once or the test stops here.
    ASSERT_TRUE(holder.acquire(m_path, FileLock::Mode::Exclusive, 0));
    DbError e;
    // An ordinary open waits out the lock timeout set in `SetUp`, then reports `FileLocked`.
    EXPECT_EQ(m_ws->openDatabase(m_path, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::FileLocked);
    EXPECT_NE(m_ws->openCopy(m_path, QString()), nullptr);
    // A file that is not there, or not an engine file, is refused, saying which.
    EXPECT_EQ(m_ws->openCopy(m_dir.filePath(QStringLiteral("none.MDB")), QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::FileNotFound);
    // 4096 bytes of filler. Any failure outcome is accepted, only `Ok` would fail the test.
    TestEnvironment::writeFile(m_dir.filePath(QStringLiteral("junk.MDB")), QByteArray(4096, 'j'));
    EXPECT_EQ(m_ws->openCopy(m_dir.filePath(QStringLiteral("junk.MDB")), QString(), &e), nullptr);
    EXPECT_NE(e.outcome, DbOutcome::Ok);
}

TEST_F(EngineTest, PasswordGuardsEveryOpenAndIsNeverStoredInClear)
{
    {
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
    }
    {
        // An open that is neither exclusive nor read-only is shared, and a password change is
        // refused there.
        auto shared = m_ws->openDatabase(m_path, false, false, QString());
        DbError e;
        EXPECT_FALSE(shared->newPassword(QString(), QStringLiteral("tops3cret"), &e));
        EXPECT_EQ(e.outcome, DbOutcome::PasswordChangeWhileShared);
    }
    {
        // An exclusive, writable open is needed to set a password. The old password is empty here.
        auto db = m_ws->openDatabase(m_path, true, false, QString());
        ASSERT_TRUE(db->newPassword(QString(), QStringLiteral("tops3cret")));
    }
    const QByteArray bytes = TestEnvironment::readFile(m_path);
    // The password's text must not appear anywhere in the file's bytes.
    EXPECT_FALSE(bytes.contains("tops3cret"));

    const struct
    {
        const char *connect;
        bool opens;
    } cases[] = {{"", false}, {";PWD=wrong;", false}, {";PWD=tops3cret;", true}, {";pwd=tops3cret", true},
                 {";PWD=TOPS3CRET;", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE("connect \"" + std::string(c.connect) + "\"");
        DbError e;
        auto db = m_ws->openDatabase(m_path, false, true, QString::fromLatin1(c.connect), &e);
        EXPECT_EQ(db != nullptr, c.opens);
        if (!c.opens) {
            EXPECT_EQ(e.outcome, DbOutcome::WrongPassword);
        }
    }
    auto db = m_ws->openDatabase(m_path, true, false, QStringLiteral(";PWD=tops3cret;"));
    DbError e;
    // Changing the password requires the current one. A wrong old password fails even on an
    // exclusive open.
    EXPECT_FALSE(db->newPassword(QStringLiteral("wrong"), QStringLiteral("x"), &e));
    EXPECT_EQ(e.outcome, DbOutcome::WrongPassword);
}

TEST_F(EngineTest, PropertiesAreTypedAndNamedOnce)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->appendProperty(Database::createProperty(QStringLiteral("AppName"), Db::Text, QStringLiteral("X"))));
    ASSERT_TRUE(db->appendProperty(Database::createProperty(QStringLiteral("GUID"), Db::Text, QStringLiteral("{G}"))));
    DbError e;
    // Property names are unique regardless of case, so "appname" collides with "AppName".
    EXPECT_FALSE(db->appendProperty(Database::createProperty(QStringLiteral("appname"), Db::Text, QStringLiteral("Y")), &e));
    EXPECT_EQ(e.outcome, DbOutcome::NameTaken);
    const QList<Property> props = db->properties();
    // `createPeople` adds no properties, so the two appended here are the only ones, in the order
    // they were appended.
    ASSERT_EQ(props.size(), 2);
    EXPECT_EQ(props[0].name, QStringLiteral("AppName"));
    EXPECT_EQ(props[0].type, 10);
    EXPECT_EQ(props[1].value.toString(), QStringLiteral("{G}"));
}

TEST_F(EngineTest, SessionTransactionsCommitOrRollBackTogether)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(m_ws->beginTrans());
    addPeople(*db, {QStringLiteral("Abe"), QStringLiteral("Bea")});
    // Both additions are undone, although each `update` had succeeded on its own.
    ASSERT_TRUE(m_ws->rollback());
    EXPECT_EQ(db->openCursor(QStringLiteral("People"))->recordCount(), 0);

    // The engine's `beginTrans` and `commitTrans` act on the same transaction as the session's.
    ASSERT_TRUE(m_engine.beginTrans());
    addPeople(*db, {QStringLiteral("Abe")});
    // A failing update inside the transaction undoes only itself.
    auto rs = db->openCursor(QStringLiteral("People"));
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue(QStringLiteral("Name"), QStringLiteral("Abe")));
    // A second "Abe" breaks the unique ByName index. Only this update is undone, and the first
    // "Abe" stays for the commit.
    EXPECT_FALSE(rs->update());
    ASSERT_TRUE(m_engine.commitTrans());
    db->close();
    auto again = m_ws->openDatabase(m_path, false, true, QString());
    // Reopening from disk shows the one committed record.
    EXPECT_EQ(again->openCursor(QStringLiteral("People"))->recordCount(), 1);
}

TEST_F(EngineTest, OnlyANewFilesFirstTransactionGoesWithoutAJournalOnDisk)
{
    // The first transaction of a new file is its maker's alone and undone in
    // memory; every later one must survive a crash, from a journal beside the file.
    for (const bool builtInOneTransaction : {true, false}) {
        SCOPED_TRACE(builtInOneTransaction ? "built in the session's transaction" : "built step by step");
        // Each pass uses a new file, because `createPeople` refuses a path that exists already.
        m_path = m_dir.filePath(builtInOneTransaction ? QStringLiteral("one.MDB") : QStringLiteral("steps.MDB"));
        const QString journal = m_path + QStringLiteral("-journal");
        // In the first pass the transaction begins before the file exists, so creating it and
        // adding records all happen in one transaction.
        if (builtInOneTransaction) {
            ASSERT_TRUE(m_ws->beginTrans());
        }
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
        addPeople(*db, {QStringLiteral("Abe"), QStringLiteral("Bea")});
        if (builtInOneTransaction) {
            EXPECT_FALSE(QFileInfo::exists(journal));
            // A failing update undoes only itself, from memory as from disk.
            auto rs = db->openCursor(QStringLiteral("People"));
            ASSERT_TRUE(rs->addNew());
            ASSERT_TRUE(rs->setValue(QStringLiteral("Name"), QStringLiteral("Abe")));
            EXPECT_FALSE(rs->update());
            ASSERT_TRUE(m_ws->commitTrans());
        }
        // In both passes the duplicate has been undone and the two earlier records remain.
        EXPECT_EQ(db->openCursor(QStringLiteral("People"))->recordCount(), 2);

        // A later transaction on the same file must write its journal beside the file before it
        // changes anything.
        ASSERT_TRUE(m_ws->beginTrans());
        addPeople(*db, {QStringLiteral("Cy")});
        EXPECT_TRUE(QFileInfo::exists(journal)) << "a later write would not be undone after a crash";
        ASSERT_TRUE(m_ws->rollback());
        EXPECT_EQ(db->openCursor(QStringLiteral("People"))->recordCount(), 2);
        db->close();
        // The integrity check must report "ok" after the rollback and close.
        EXPECT_EQ(TestEnvironment::integrityOf(m_path), QStringLiteral("ok"));
    }
}

TEST_F(EngineTest, ClosingTheSessionClosesItsDatabases)
{
    auto db = createPeople();
    ASSERT_NE(db, nullptr);
    auto rs = db->openCursor(QStringLiteral("People"));
    // Closing the session closes every database it opened. Their cursors then report
    // `ObjectClosed` instead of touching the file.
    m_ws->close();
    EXPECT_FALSE(db->isOpen());
    DbError e;
    EXPECT_FALSE(rs->addNew(&e));
    EXPECT_EQ(e.outcome, DbOutcome::ObjectClosed);
    // The file is free again: another exclusive open succeeds at once.
    EXPECT_NE(m_ws->openDatabase(m_path, true, false, QString()), nullptr);
}

TEST_F(EngineTest, DatabaseOutlivingItsSessionOrEngineClosesSafely)
{
    // Closed by the session first, destroyed after it: no way back to a freed session.
    std::unique_ptr<Database> survivor;
    {
        Engine shortLived;
        survivor = shortLived.session().createDatabase(m_path, QString::fromLatin1(Db::kGeneralSortOrder));
        ASSERT_NE(survivor, nullptr);
    }
    // Destroying the engine closed the database. The second `close()` and the destructor must then
    // do nothing that reaches the freed session.
    EXPECT_FALSE(survivor->isOpen());
    survivor->close();
    survivor.reset();

    // Closed by itself first, then the engine goes, then the database.
    {
        // The reverse order: the database closes first, then the engine goes, and only then is the
        // database destroyed.
        auto engine2 = std::make_unique<Engine>();
        auto db = engine2->session().openDatabase(m_path, false, true, QString());
        ASSERT_NE(db, nullptr);
        db->close();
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
        DbOutcome expected;
    } cases[] = {
        {"constraint", SQLITE_CONSTRAINT_UNIQUE, DbOutcome::DuplicateKey},
        {"read-only", SQLITE_READONLY, DbOutcome::ReadOnly},
        {"hot journal in a read-only folder", SQLITE_READONLY_RECOVERY, DbOutcome::CannotOpen},
        {"cannot lock read-only", SQLITE_READONLY_CANTLOCK, DbOutcome::CannotOpen},
        {"busy", SQLITE_BUSY, DbOutcome::FileLocked},
        {"locked", SQLITE_LOCKED, DbOutcome::FileLocked},
        {"not a database", SQLITE_NOTADB, DbOutcome::NotADatabase},
        {"corrupt", SQLITE_CORRUPT, DbOutcome::NotADatabase},
        {"cannot open", SQLITE_CANTOPEN, DbOutcome::CannotOpen},
        {"permission", SQLITE_PERM, DbOutcome::CannotOpen},
        {"disk full", SQLITE_FULL, DbOutcome::ReadWriteFailed},
        {"input/output", SQLITE_IOERR_WRITE, DbOutcome::ReadWriteFailed},
        {"anything else", SQLITE_MISUSE, DbOutcome::ReadWriteFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DbError e = Sqlite::toDbError(c.code, QStringLiteral("/x/y.MDB"), QStringLiteral("sqlite says"));
        EXPECT_EQ(e.outcome, c.expected);
        EXPECT_FALSE(e.description.isEmpty());
    }
    // A given path is named in the description, and a given SQLite message ends it.
    EXPECT_TRUE(Sqlite::toDbError(SQLITE_BUSY, QStringLiteral("/x/y.MDB")).description.contains(QStringLiteral("/x/y.MDB")));
    EXPECT_TRUE(Sqlite::toDbError(SQLITE_IOERR, QString(), QStringLiteral("sqlite says")).description.endsWith(QStringLiteral("sqlite says")));
}

TEST_F(EngineTest, EveryFailedOpenOrCreateCarriesAnErrorNumber)
{
    // A zero-length file, a file of another SQLite program and a damaged file.
    TestEnvironment::writeFile(m_path, QByteArray());
    DbError e;
    EXPECT_EQ(m_ws->openDatabase(m_path, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::NotADatabase);

    QFile::remove(m_path);
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    e.clear();
    EXPECT_EQ(m_ws->openDatabase(m_path, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::NotADatabase);

    // The SQLite header followed by filler bytes counts as a damaged file, also reported as
    // `NotADatabase`.
    TestEnvironment::writeFile(m_path, QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(4000, '\x5a'));
    e.clear();
    EXPECT_EQ(m_ws->openDatabase(m_path, false, true, QString(), &e), nullptr);
    EXPECT_EQ(e.outcome, DbOutcome::NotADatabase);

    // A password change on a shared open, and a removal of the password: refused either way.
    QFile::remove(m_path);
    // The temporary database closes at once, so the shared open below starts on an unheld file.
    ASSERT_NE(createPeople(), nullptr);
    auto shared = m_ws->openDatabase(m_path, false, true, QString());
    ASSERT_NE(shared, nullptr);
    e.clear();
    EXPECT_FALSE(shared->newPassword(QString(), QStringLiteral("x"), &e));
    EXPECT_EQ(e.outcome, DbOutcome::PasswordChangeWhileShared);
}

TEST_F(EngineTest, PasswordsWithSeparatorsQuotesAndBlanksWorkEndToEnd)
{
    // Separators, "=", quotes, blanks at both ends, non-ASCII letters and a lone ";".
    const char *const passwords[] = {"a;b", "x=y", " blank at both ends ", "\"quoted\"", "'single'", "Grüße;=;", ";"};
    for (const char *raw : passwords) {
        const QString password = QString::fromUtf8(raw);
        // Clears the previous pass's file, because `createPeople` refuses an existing path.
        QFile::remove(m_path);
        {
            auto db = createPeople();
            ASSERT_NE(db, nullptr);
            ASSERT_TRUE(db->newPassword(QString(), password)) << raw;
        }
        // Built by plain concatenation, with no quoting, yet it must still open the file.
        const QString connect = QStringLiteral(";PWD=") + password + QLatin1Char(';');
        DbError e;
        EXPECT_NE(m_ws->openDatabase(m_path, false, true, connect, &e), nullptr) << raw;
        e.clear();
        // None of the passwords is "a", so this open must always fail with `WrongPassword`.
        EXPECT_EQ(m_ws->openDatabase(m_path, false, true, QStringLiteral(";PWD=a;"), &e), nullptr) << raw;
        EXPECT_EQ(e.outcome, DbOutcome::WrongPassword) << raw;
    }
}

TEST_F(EngineTest, NewFileAndItsLockFileArePrivateToTheOwner)
{
    ASSERT_NE(createPeople(), nullptr);
    // 0600 gives read and write to the owner only, for both the database and its lock file.
    EXPECT_EQ(FileSystem::permissions(m_path), 0600);
    EXPECT_EQ(FileSystem::permissions(FileLock::lockFileFor(m_path)), 0600);
}

// `SetUp` creates the People file and closes it again when `db` goes out of scope, so each test
// starts with the file on disk and unheld.
class EngineSharing : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        auto db = createPeople();
        ASSERT_NE(db, nullptr);
    }
};

TEST_F(EngineSharing, ExclusiveOpenFailsWhileAnotherProcessHoldsTheFile)
{
    // The other holder takes the shared lock on the first pass and the exclusive lock on the
    // second.
    for (const bool otherExclusive : {false, true}) {
        HeldLock other(m_path, otherExclusive);
        ASSERT_TRUE(other.isLocked());
        DbError e;
        EXPECT_EQ(m_ws->openDatabase(m_path, true, false, QString(), &e), nullptr);
        EXPECT_EQ(e.outcome, DbOutcome::FileLocked);
        // The description names the file, so the user can tell which one is held.
        EXPECT_TRUE(e.description.contains(m_path));
        // Readers share with readers only.
        EXPECT_EQ(m_ws->openDatabase(m_path, false, true, QString(), &e) != nullptr, !otherExclusive);
    }
}

TEST_F(EngineSharing, ExclusiveOpenWaitsForAHolderThatLetsGoInTime)
{
    // Raised well above the 400 the holder waits before letting go, so the open can outwait it.
    m_engine.setLockTimeout(3000);
    // The holder has the lock before the open starts and lets go by itself.
    HeldLock other(m_path, false, 400);
    ASSERT_TRUE(other.isLocked());
    FileLock probe;
    // A zero-wait probe confirms that the lock is really held as the open starts, so the success
    // below shows that the open waited.
    ASSERT_FALSE(probe.acquire(m_path, FileLock::Mode::Exclusive, 0));
    DbError e;
    auto db = m_ws->openDatabase(m_path, true, false, QString(), &e);
    EXPECT_NE(db, nullptr) << e.description.toStdString();
}

}
