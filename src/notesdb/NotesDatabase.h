#pragma once

#include "NoteField.h"

#include <QString>

struct DbError;
struct TableDef;
class Database;
class DBEngine;
class NotesHost;
class Workspace;

// Creates, opens, reads and writes the notes database. The file is never
// held open between operations: reads open it shared and read-only, writes
// exclusively, and each closes it when done.
class NotesDatabase
{
public:
    static constexpr int kMaxFolders = 88;
    static constexpr int kTextFieldSize = 255;

    NotesDatabase(NotesHost &host, DBEngine &engine);

    // State shared with the main window.
    Workspace *DBWorkspace = nullptr;
    QString DatabaseFile;
    QString NotesTable = QStringLiteral("Notes") + QString::number(1);
    QString ConnectString;
    bool Busy = false;

    // Creation: the file exists whole when it exists at all.
    void CreateDatabase(const QString &path);
    bool CreateNotesTable(Database &db);
    bool CreateTableList(Database &db);
    bool FillNotesTable(Database &db);
    bool AddTableListEntry(Database &db, const QString &description);
    void SetDatabaseProperties(Database &db);
    // Protects the new file (open exclusively) with the configured password.
    bool SetDatabasePassword(Database &db);

    // Opening
    bool OpenDatabaseFile(const QString &path);
    bool CheckDatabase(const QString &path, const QString &tableName);

    // Records
    void ReadFolders();
    void ReadFileInfo(int number);
    bool WriteFileInfo(int number);
    bool SaveChangedNote();

    // Closes and drops the workspace (shut-down).
    void CloseWorkspace();

    // Colour of a new note's folder at position 1..88.
    static qint32 InitialBackColor(int position);
    // Font style code: "1" then a digit each for bold, italic, underline, strikethrough.
    static int FontStyleCode(bool bold, bool italic, bool underline, bool strikethru);

private:
    bool ensureWorkspace();
    QString text(int number, const QString &english) const;
    QString field(NoteField f) const;
    QString configuredConnect() const;
    bool appendTable(Database &db, const TableDef &table);
    void showOpenFailure(const QString &path, const DbError &error, bool isError);

    NotesHost &m_host;
    DBEngine &m_engine;
};
