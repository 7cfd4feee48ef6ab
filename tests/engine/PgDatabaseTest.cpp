/*
 * Tests the PostgreSQL-backed database layer against a throwaway server. SetUp gives each test a
 * fresh database. Tests build the People table through PgDatabase and a writable cursor, then open
 * further connections to check what other sessions see. The fixture's connect opens a PgConnection
 * with optional limits and role. makePeople creates and fills the table in one committed
 * transaction, and seekPerson puts a writable cursor on one key through the primary index. The
 * cases cover table definitions, read-ahead, transaction visibility, value round-trips, long-text
 * fetching, holding a record between writers, failure outcomes, change notices, role rights and
 * properties.
 */
#include "engine/DbTypes.h"
#include "engine/PgConnection.h"
#include "engine/PgCursor.h"
#include "engine/PgDatabase.h"
#include "tests/support/OutcomeNames.h"
#include "tests/support/ThrowAwayServer.h"

#include <gtest/gtest.h>

namespace {

// Fixture shared by every test below; the tests rely on the id numbering that makePeople produces.
class PgDatabaseTest : public ::testing::Test
{
protected:
    // Set in SetUp and used by connect and by tests that run admin statements or stop the server.
    ThrowAwayServer *m_server = nullptr;
    QString m_database;

    void SetUp() override
    {
        QB_REQUIRE_SERVER(server);
        m_server = server;
        m_database = server->freshDatabase();
        // A fatal assertion in SetUp keeps the test body from running, so no test runs without a
        // database name.
        ASSERT_FALSE(m_database.isEmpty());
    }

    // An empty role uses the server's default target for the database. EXPECT is used instead of
    // ASSERT because gtest's ASSERT cannot return a value, so a failed open yields a null pointer
    // that every caller checks.
    std::shared_ptr<PgConnection> connect(const PgConnection::Limits &limits = {}, const QString &role = {})
    {
        DbError error;
        std::shared_ptr<PgConnection> connection = PgConnection::open(
            role.isEmpty() ? m_server->target(m_database) : m_server->target(m_database, role), limits, &error);
        EXPECT_TRUE(connection) << error.description.toStdString();
        return connection;
    }

    // People: a key the server numbers, a unique name, a small number, a long text, a flag.
    static TableDef people()
    {
        TableDef t;
        t.name = QStringLiteral("People");
        Field id = TableDef::createField(QStringLiteral("Id"), Db::Long, 4);
        // Id is numbered by the server, so makePeople never sets it. The tests assume rows get ids
        // 1 to count in insertion order, which seekPerson(…, 2) and the "p2" checks depend on.
        id.attributes = Db::kFixedField | Db::kAutoIncrField;
        t.appendField(id);
        Field name = TableDef::createField(QStringLiteral("Name"), Db::Text, 10);
        t.appendField(name);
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
        // The unique ByName index is what makes renaming person 2 to "p1" fail with DuplicateKey
        // further down.
        byName.unique = true;
        t.appendIndex(byName);
        return t;
    }

    // The table with count people, made in one transaction.
    void makePeople(int count)
    {
        auto connection = connect();
        // begin comes before the table is made, so the definition and every row become visible
        // together at the commit below.
        ASSERT_TRUE(connection && connection->begin());
        DbError error;
        auto db = PgDatabase::open(connection, false, false, &error);
        ASSERT_TRUE(db && db->appendTableDef(people(), &error)) << error.description.toStdString();
        auto rs = db->openCursor(QStringLiteral("People"), Db::Access::Writable, &error);
        ASSERT_TRUE(rs) << error.description.toStdString();
        for (int n = 1; n <= count; ++n) {
            // Person n gets Name "pn" and Age n; for example person 1 has Age 1, which the
            // stopped-server test expects to survive.
            ASSERT_TRUE(rs->addNew() && rs->setValue(QStringLiteral("Name"), QStringLiteral("p%1").arg(n), &error)
                        && rs->setValue(QStringLiteral("Age"), n, &error) && rs->update(&error))
                << error.description.toStdString();
        }
        ASSERT_TRUE(connection->commit(&error)) << error.description.toStdString();
    }

    // A new connection sees only committed rows. It returns -1 when the open or cursor fails, so a
    // failure is not mistaken for an empty table.
    int rowsSeen()
    {
        auto db = PgDatabase::open(connect(), false, true);
        auto rs = db ? db->openCursor(QStringLiteral("People")) : nullptr;
        return rs ? rs->recordCount() : -1;
    }

    // It returns null when the cursor, index or seek fails, or when no record matches. On no match
    // the error is left untouched, so callers check the outcome only where a call failed.
    std::unique_ptr<Cursor> seekPerson(PgDatabase &db, int id, DbError *error)
    {
        auto rs = db.openCursor(QStringLiteral("People"), Db::Access::Writable, error);
        if (!rs || !rs->setIndex(QStringLiteral("People_Index"), error) || !rs->seek(QStringLiteral("="), id, error)
            || rs->noMatch())
            return nullptr;
        return rs;
    }
};

TEST_F(PgDatabaseTest, ATableComesBackWithItsFieldsTypesAndIndexes)
{
    makePeople(0);
    auto db = PgDatabase::open(connect(), false, true);
    ASSERT_TRUE(db);
    const QList<TableDef> tables = db->tableDefs();
    ASSERT_EQ(tables.size(), 1);
    const TableDef made = people();
    // Fields are compared by position, so the order of appendField calls must come back unchanged.
    ASSERT_EQ(tables[0].fields.size(), made.fields.size());
    for (int i = 0; i < made.fields.size(); ++i) {
        SCOPED_TRACE(made.fields[i].name.toStdString());
        EXPECT_EQ(tables[0].fields[i].name, made.fields[i].name);
        EXPECT_EQ(tables[0].fields[i].type, made.fields[i].type);
        EXPECT_EQ(tables[0].fields[i].size, made.fields[i].size);
        // Only the auto-increment bit of the attributes is compared.
        EXPECT_EQ(tables[0].fields[i].attributes & Db::kAutoIncrField, made.fields[i].attributes & Db::kAutoIncrField);
    }
    const Index *primary = tables[0].index(QStringLiteral("People_Index"));
    ASSERT_TRUE(primary);
    EXPECT_TRUE(primary->primary);
    EXPECT_EQ(primary->fields, QStringList{QStringLiteral("Id")});
    ASSERT_TRUE(tables[0].index(QStringLiteral("ByName")));
    EXPECT_TRUE(tables[0].index(QStringLiteral("ByName"))->unique);
}

// What a connection read ahead (tables and rights) is its first open's, that open's only: the next
// reading, or one after a table was made, asks the server again.
TEST_F(PgDatabaseTest, WhatWasReadAheadServesTheFirstOpenOnly)
{
    makePeople(0);
    auto connection = connect();
    ASSERT_TRUE(connection);
    DbError error;
    ASSERT_TRUE(PgDatabase::readAhead(*connection, &error)) << error.description.toStdString();
    // The table is made by another session after the read-ahead, so the read-ahead list cannot
    // contain it.
    ASSERT_TRUE(m_server->admin(QStringLiteral("CREATE TABLE later (id integer)"), m_database));
    const auto names = [](const QList<TableDef> &tables) {
        QStringList list;
        for (const TableDef &t : tables)
            list << t.name;
        list.sort();
        return list.join(u',').toStdString();
    };
    auto first = PgDatabase::open(connection, false, false, &error);
    ASSERT_TRUE(first) << error.description.toStdString();
    // The first read is served from what was read ahead; the second asks the server and so sees
    // "later".
    EXPECT_EQ(names(first->tableDefs()), "People");
    EXPECT_EQ(names(first->tableDefs()), "People,later");

    ASSERT_TRUE(PgDatabase::readAhead(*connection, &error)) << error.description.toStdString();
    TableDef more;
    more.name = QStringLiteral("More");
    more.appendField(TableDef::createField(QStringLiteral("Id"), Db::Long, 4));
    // Making a table after a second read-ahead must drop that cached list, or "More" would be
    // missing from the next read.
    ASSERT_TRUE(first->appendTableDef(more, &error)) << error.description.toStdString();
    EXPECT_EQ(names(first->tableDefs()), "More,People,later");
}

TEST_F(PgDatabaseTest, RowsAddedInOneTransactionAppearAllAtOnce)
{
    makePeople(0);
    auto writer = connect();
    ASSERT_TRUE(writer && writer->begin());
    auto db = PgDatabase::open(writer, false, false);
    auto rs = db->openCursor(QStringLiteral("People"));
    ASSERT_TRUE(rs);
    // All 88 rows go into the writer's open transaction; rowsSeen on its own connection sees none
    // of them until the commit.
    for (int n = 1; n <= 88; ++n)
        ASSERT_TRUE(rs->addNew() && rs->setValue(QStringLiteral("Name"), QString::number(n)) && rs->update());
    EXPECT_EQ(rowsSeen(), 0);
    ASSERT_TRUE(writer->commit());
    EXPECT_EQ(rowsSeen(), 88);
}

TEST_F(PgDatabaseTest, ValuesOfEveryTypeAreWrittenAndReadAsAFileKeepsThem)
{
    makePeople(3);
    // 9 characters repeated 100000 times gives 900,000 characters. With ä taking two bytes in
    // UTF-8 that is 1,000,000 bytes, and the CR LF pairs must come back untranslated.
    const QString longText = QString(QStringLiteral("Zeile ä\r\n")).repeated(100000);
    DbError error;
    {
        auto db = PgDatabase::open(connect(), true, false, &error);
        auto rs = db ? seekPerson(*db, 2, &error) : nullptr;
        ASSERT_TRUE(rs) << error.description.toStdString();
        ASSERT_TRUE(rs->edit(&error) && rs->setValue(QStringLiteral("Notes"), longText, &error)
                    && rs->setValue(QStringLiteral("Size"), 8.25, &error) && rs->setValue(QStringLiteral("Ok"), true, &error)
                    && rs->update(&error))
            << error.description.toStdString();
        // Committing and closing inside the block releases the writer before the reading
        // connection opens.
        ASSERT_TRUE(db->commitAndClose(&error)) << error.description.toStdString();
    }
    auto db = PgDatabase::open(connect(), false, true);
    auto rs = db->openCursor(QStringLiteral("People"));
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->recordCount(), 3);
    QStringList names;
    // moveNext's result is discarded; the loop ends on endOfFile, and the names confirm the rows
    // come back in insertion order.
    for (; !rs->endOfFile(); static_cast<void>(rs->moveNext()))
        names.append(rs->value(QStringLiteral("Name")).toString());
    EXPECT_EQ(names, (QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")}));
    // moveFirst then one moveNext lands on person 2, the only record that was edited.
    ASSERT_TRUE(rs->moveFirst() && rs->moveNext());
    EXPECT_EQ(rs->value(QStringLiteral("Notes")).toString(), longText);
    // Single is stored as a float. 8.25 is exact in binary, so the float round-trip compares
    // equal.
    EXPECT_EQ(rs->value(QStringLiteral("Size")), QVariant(8.25f));
    EXPECT_EQ(rs->value(QStringLiteral("Ok")), QVariant(true));
    EXPECT_EQ(rs->value(QStringLiteral("Age")), QVariant(2));
    ASSERT_TRUE(rs->moveNext());
    // Person 3 never got Notes or Ok, so their nulls read back as invalid QVariants.
    EXPECT_FALSE(rs->value(QStringLiteral("Notes")).isValid());
    EXPECT_FALSE(rs->value(QStringLiteral("Ok")).isValid());
}

// A sought record's long text comes with it in the seek's one statement while it is under a MB (a statement is
// given no more time for it); from a MB on (counted in bytes as sent) it is read whole by a statement given
// time by its size. Either way every value comes back as written.
TEST_F(PgDatabaseTest, ASoughtRecordBringsItsLongTextInTheSeekItselfBelowAMegabyte)
{
    makePeople(1);
    // Each case writes its Notes, commits, then reads through a fresh connection. The statement
    // count is checked only where oneStatement is true.
    const struct
    {
        const char *name;
        QVariant text;
        bool oneStatement;
    } cases[] = {
        {"no text", QVariant(), true},
        {"a short text", QStringLiteral("kurz \u00e4"), true},
        {"just under a MB", QString(int(PgConnection::Limits::kMegabyte) - 1, QLatin1Char('u')), true},
        {"a MB", QString(int(PgConnection::Limits::kMegabyte), QLatin1Char('m')), false},
        {"600 000 umlauts, over a MB in bytes", QString(600000, QChar(0x00e4)), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DbError error;
        {
            auto db = PgDatabase::open(connect(), true, false, &error);
            auto rs = db ? seekPerson(*db, 1, &error) : nullptr;
            ASSERT_TRUE(rs) << error.description.toStdString();
            ASSERT_TRUE(rs->edit(&error) && rs->setValue(QStringLiteral("Notes"), c.text, &error) && rs->update(&error))
                << error.description.toStdString();
            ASSERT_TRUE(db->commitAndClose(&error)) << error.description.toStdString();
        }
        const std::shared_ptr<PgConnection> connection = connect();
        ASSERT_TRUE(connection);
        auto db = PgDatabase::open(connection, false, true, &error);
        auto rs = db ? db->openCursor(QStringLiteral("People"), Db::Access::ReadOnly, &error) : nullptr;
        ASSERT_TRUE(rs && rs->setIndex(QStringLiteral("People_Index"), &error)) << error.description.toStdString();
        // The count is taken after open and setIndex, so only statements sent by the seek itself
        // are measured.
        const int before = connection->statementsSent();
        ASSERT_TRUE(rs->seek(QStringLiteral("="), 1, &error)) << error.description.toStdString();
        if (c.oneStatement) {
            EXPECT_EQ(connection->statementsSent() - before, 1);
        }
        const QVariant back = rs->value(QStringLiteral("Notes"));
        EXPECT_EQ(back.isValid(), c.text.isValid());
        // The strings are compared with EXPECT_TRUE so a failure prints only the returned length,
        // not up to a megabyte of text.
        EXPECT_TRUE(back.toString() == c.text.toString()) << back.toString().size() << " characters came back";
        EXPECT_EQ(rs->value(QStringLiteral("Name")), QVariant(QStringLiteral("p1")));
    }
}

// What a writer read to compare with stays as it read it until its change is in.
TEST_F(PgDatabaseTest, ARecordSoughtToChangeIsHeldAgainstOtherWritersUntilItsChangeIsIn)
{
    makePeople(1);
    DbError error;
    auto first = PgDatabase::open(connect(), true, false, &error);
    auto held = first ? seekPerson(*first, 1, &error) : nullptr;
    ASSERT_TRUE(held) << error.description.toStdString();

    // The second writer's seek on the record still held by the first must fail with FileLocked. It
    // is reset so its connection is gone before the held change goes in.
    auto second = PgDatabase::open(connect({5, 300, 120000}), true, false, &error);
    ASSERT_TRUE(second);
    EXPECT_FALSE(seekPerson(*second, 1, &error));
    EXPECT_EQ(error.outcome, DbOutcome::FileLocked) << error.description.toStdString();
    second.reset();

    // The hold ends once update succeeds, so a third writer can seek the record and reads the new
    // Age.
    ASSERT_TRUE(held->edit() && held->setValue(QStringLiteral("Age"), 40) && held->update(&error))
        << error.description.toStdString();
    auto third = PgDatabase::open(connect(), true, false, &error);
    auto rs = third ? seekPerson(*third, 1, &error) : nullptr;
    ASSERT_TRUE(rs) << error.description.toStdString();
    EXPECT_EQ(rs->value(QStringLiteral("Age")), QVariant(40));
}

// update() answers for the server: what it reports written is there for every other session.
TEST_F(PgDatabaseTest, AChangeIsOnTheServerWhenUpdateSaysSoAndAFailedOneChangesNothing)
{
    makePeople(2);
    DbError error;
    auto db = PgDatabase::open(connect(), true, false, &error);
    auto one = db ? seekPerson(*db, 1, &error) : nullptr;
    ASSERT_TRUE(one);
    // The first update succeeds on its own, before the later failure on the same database.
    ASSERT_TRUE(one->edit() && one->setValue(QStringLiteral("Age"), 99) && one->update(&error));
    auto two = seekPerson(*db, 2, &error);
    ASSERT_TRUE(two);
    ASSERT_TRUE(two->edit() && two->setValue(QStringLiteral("Name"), QStringLiteral("p1")));
    // Renaming person 2 to "p1" clashes with person 1 in the unique ByName index.
    EXPECT_FALSE(two->update(&error));
    EXPECT_EQ(error.outcome, DbOutcome::DuplicateKey) << error.description.toStdString();

    // A separate reading connection shows that Age 99 is on the server and that the failed rename
    // left "p2" in place.
    auto reader = PgDatabase::open(connect(), false, true);
    auto rs = reader ? seekPerson(*reader, 1, &error) : nullptr;
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->value(QStringLiteral("Age")), QVariant(99));
    rs = seekPerson(*reader, 2, &error);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->value(QStringLiteral("Name")), QVariant(QStringLiteral("p2")));
}

TEST_F(PgDatabaseTest, AServerStoppedBeforeAChangeLeavesTheRecordAsItWas)
{
    makePeople(1);
    DbError error;
    auto db = PgDatabase::open(connect(), true, false, &error);
    auto rs = db ? seekPerson(*db, 1, &error) : nullptr;
    ASSERT_TRUE(rs && rs->edit() && rs->setValue(QStringLiteral("Age"), 55));
    QString why;
    // The server stops between setValue and update, so update must report ServerUnreachable.
    ASSERT_TRUE(m_server->stopImmediately(&why)) << why.toStdString();
    EXPECT_FALSE(rs->update(&error));
    EXPECT_EQ(error.outcome, DbOutcome::ServerUnreachable) << error.description.toStdString();
    ASSERT_TRUE(m_server->startAgain(&why)) << why.toStdString();
    auto reader = PgDatabase::open(connect(), false, true);
    auto after = reader ? seekPerson(*reader, 1, &error) : nullptr;
    ASSERT_TRUE(after) << error.description.toStdString();
    // After the restart the record keeps the Age 1 that makePeople gave it.
    EXPECT_EQ(after->value(QStringLiteral("Age")), QVariant(1));
}

TEST_F(PgDatabaseTest, OtherSessionsAreToldOfAChangeOnceItIsCommitted)
{
    makePeople(2);
    auto listener = connect();
    // The listener subscribes before the writer changes anything, so no notice can be missed.
    ASSERT_TRUE(listener && listener->listen(QString::fromLatin1(PgDatabase::kChangeChannel)));
    auto writer = connect();
    ASSERT_TRUE(writer && writer->begin());
    auto db = PgDatabase::open(writer, true, false);
    auto rs = db ? seekPerson(*db, 2, nullptr) : nullptr;
    ASSERT_TRUE(rs && rs->edit() && rs->setValue(QStringLiteral("Age"), 7) && rs->update());
    // While the writer's transaction is open, no notice arrives within 200 ms.
    EXPECT_TRUE(listener->waitForNotices(200).isEmpty());
    ASSERT_TRUE(writer->commit());
    const QList<PgConnection::Notice> notices = listener->waitForNotices(1000);
    ASSERT_EQ(notices.size(), 1);
    // The payload names the table and the changed record's key; exactly one notice comes for one
    // committed change.
    EXPECT_EQ(notices[0].payload, QStringLiteral("People 2"));
}

// A role's rights decide what it may change, as a file's permissions do.
TEST_F(PgDatabaseTest, ARoleThatMayOnlyReadIsRefusedChanges)
{
    makePeople(1);
    // The role name carries the database name, so each fresh database gets its own role. DROP
    // first clears any role left by an earlier run, and the role is granted only SELECT on People.
    ASSERT_TRUE(m_server->admin(QStringLiteral("DROP ROLE IF EXISTS reader_%1; CREATE ROLE reader_%1 LOGIN; "
                                               "GRANT SELECT ON \"People\" TO reader_%1")
                                    .arg(m_database),
                                m_database));
    auto reader = connect({}, QStringLiteral("reader_") + m_database);
    ASSERT_TRUE(reader);
    DbError error;
    auto db = PgDatabase::open(reader, true, false, &error);
    ASSERT_TRUE(db) << error.description.toStdString();
    // seekPerson opens a Writable cursor, which this role is refused with the ReadOnly outcome.
    EXPECT_FALSE(db->mayChange(QStringLiteral("People")));
    auto rs = seekPerson(*db, 1, &error);
    EXPECT_FALSE(rs);
    EXPECT_EQ(error.outcome, DbOutcome::ReadOnly) << error.description.toStdString();

    // The default role owns the table it made, so it may change it.
    auto owner = PgDatabase::open(connect(), false, false);
    EXPECT_TRUE(owner->mayChange(QStringLiteral("People")));
}

TEST_F(PgDatabaseTest, PropertiesAreKeptBesideTheTables)
{
    makePeople(0);
    {
        auto db = PgDatabase::open(connect(), true, false);
        // The property is committed and closed before a new connection reads it back.
        ASSERT_TRUE(db && db->appendProperty({QStringLiteral("GUID"), Db::Text, QStringLiteral("{abc}")}));
        ASSERT_TRUE(db->commitAndClose());
    }
    auto db = PgDatabase::open(connect(), false, true);
    const QList<Property> properties = db->properties();
    ASSERT_EQ(properties.size(), 1);
    EXPECT_EQ(properties[0].name, QStringLiteral("GUID"));
    EXPECT_EQ(properties[0].value.toString(), QStringLiteral("{abc}"));
    const QList<TableDef> tables = db->tableDefs();
    // Storing a property adds a second table. People keeps attributes 0, and the property table
    // carries kSystemObject.
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0].attributes, 0);
    EXPECT_EQ(tables[1].attributes, Db::kSystemObject);
}

}
