#pragma once

#include <QString>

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

    // Creation
    void CreateDatabase(const QString &path);
    bool CreateNotesTable(Database &db);
    bool CreateTableList(Database &db);
    void FillNotesTable(Database &db);
    void AddTableListEntry(Database &db, const QString &description);
    void SetDatabasePassword(const QString &path, Workspace &workspace);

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

    NotesHost &m_host;
    DBEngine &m_engine;
};
