#pragma once

#include "engine/DbError.h"

#include <QList>
#include <QString>

#include <memory>

class Engine;
class Database;

// Opens and creates databases and runs transactions across the databases
// open in it.
class Session
{
public:
    explicit Session(Engine *engine);
    Engine *engine() const { return m_engine; }
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // A new, empty, password-less database, open exclusively and writable.
    // 3204 when the file exists, 3044 when its folder does not.
    [[nodiscard]] std::unique_ptr<Database> createDatabase(const QString &path, const QString &locale, int options,
                                             DbError *error = nullptr);

    // Opens shared (other readers may open too) or exclusively (nobody else);
    // a conflicting holder is waited for as long as the engine's lock timeout,
    // then the open fails with 3045. connect is ";PWD=password;" or empty; a
    // wrong or missing password fails with 3031.
    [[nodiscard]] std::unique_ptr<Database> openDatabase(const QString &path, bool exclusive, bool readOnly,
                                           const QString &connect, DbError *error = nullptr);
    // Opens a finished copy (a backup) to read: no lock, no lock file, no
    // journal, nothing written; nobody writes such a file any more.
    [[nodiscard]] std::unique_ptr<Database> openCopy(const QString &path, const QString &connect,
                                                     DbError *error = nullptr);

    [[nodiscard]] bool beginTrans(DbError *error = nullptr);
    [[nodiscard]] bool commitTrans(int options = 0, DbError *error = nullptr);
    [[nodiscard]] bool rollback(DbError *error = nullptr);
    int transactionLevel() const { return m_level; }

    // Closes every database open in this session.
    void close();

private:
    friend class Database;
    bool endTransaction(bool commit, DbError *error);
    void attach(Database *db);
    void detach(Database *db);

    Engine *m_engine;
    QList<Database *> m_databases;
    int m_level = 0;
};
