#pragma once

#include "engine/DbError.h"

#include <QString>

#include <memory>

class Engine;
class Database;

// Where databases are opened and created, and the transactions that span
// the databases open in it. A backend implements it (SqliteSession for files).
class Session
{
public:
    virtual ~Session() = default;
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    Engine *engine() const { return m_engine; }

    // A new, empty, password-less database, open exclusively and writable,
    // recording the sort order its texts compare in. DatabaseExists when it
    // exists already, InvalidPath when its folder does not. Its first
    // transaction is undone from memory, not from a journal: until that ends
    // the file is its maker's alone, to be thrown away after a crash (build
    // it under a name of your own and rename it into place).
    [[nodiscard]] virtual std::unique_ptr<Database> createDatabase(const QString &path, const QString &sortOrder,
                                                                   DbError *error = nullptr) = 0;

    // Opens shared (other readers may open too) or exclusively (nobody else);
    // a conflicting holder is waited for as long as the engine's lock timeout,
    // then the open fails with FileInUse. connect is ";PWD=password;" or empty;
    // a wrong or missing password fails with InvalidPassword.
    [[nodiscard]] virtual std::unique_ptr<Database> openDatabase(const QString &path, bool exclusive, bool readOnly,
                                                                 const QString &connect, DbError *error = nullptr) = 0;
    // Opens a finished copy (a backup) to read: no lock, nothing written;
    // nobody writes such a file any more.
    [[nodiscard]] virtual std::unique_ptr<Database> openCopy(const QString &path, const QString &connect,
                                                             DbError *error = nullptr) = 0;

    [[nodiscard]] virtual bool beginTrans(DbError *error = nullptr) = 0;
    [[nodiscard]] virtual bool commitTrans(DbError *error = nullptr) = 0;
    [[nodiscard]] virtual bool rollback(DbError *error = nullptr) = 0;
    virtual int transactionLevel() const = 0;

    // Closes every database open in this session.
    virtual void close() = 0;

protected:
    explicit Session(Engine *engine) : m_engine(engine) {}

private:
    Engine *m_engine;
};
