/*
 * A session that keeps every SQLite database opened through it in one list and drives their
 * transactions together: beginTrans moves each database to the next level, and commitTrans or
 * rollback ends the current level on each. attach and detach are private and reachable only by the
 * friend SqliteDatabase.
 */
#pragma once

#include "engine/Session.h"

#include <QList>

class SqliteDatabase;

// Sessions over SQLite files: each database is a file, locked beside it.
class SqliteSession final : public Session
{
public:
    explicit SqliteSession(Engine *engine);
    ~SqliteSession() override;

    std::unique_ptr<Database> createDatabase(const QString &path, const QString &sortOrder,
                                             DbError *error) override;
    std::unique_ptr<Database> openDatabase(const QString &path, bool exclusive, bool readOnly,
                                           const QString &connect, DbError *error) override;
    std::unique_ptr<Database> openCopy(const QString &path, const QString &connect, DbError *error) override;

    bool beginTrans(DbError *error) override;
    bool commitTrans(DbError *error) override;
    bool rollback(DbError *error) override;
    int transactionLevel() const override { return m_level; }

    void close() override;

private:
    friend class SqliteDatabase;
    bool endTransaction(bool commit, DbError *error);
    void attach(SqliteDatabase *db);
    void detach(SqliteDatabase *db);

    // Databases that end and begin transaction levels together; attach skips duplicates, so each
    // appears once.
    QList<SqliteDatabase *> m_databases;
    // Transaction nesting depth, 0 meaning none; it returns to 0 on close or when the last
    // database detaches.
    int m_level = 0;
};
