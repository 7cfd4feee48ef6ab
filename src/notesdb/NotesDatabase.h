#pragma once

#include "engine/DbError.h"
#include "engine/PgConnecting.h"
#include "engine/PgConnection.h"
#include "util/MessageId.h"
#include "notesdb/Note.h"
#include "notesdb/NoteField.h"
#include "notesdb/NotesFileUsers.h"
#include "util/Clock.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <utility>

struct DbError;
struct TableDef;
class Database;
class Engine;
class NotesHost;
class NotesFileUsers;
class Cursor;
class Session;
class PgSession;
class NotesServerConnecting;
struct ProcessIdentity;

// What a notes database is given for its life.
struct NotesSettings
{
    // The login name every write and in-use mark carries.
    QString userName;
    // The password of the options file ("DatabasePassword"); empty keeps the built-in one.
    QString configuredPassword;
    // The clock marks and writes are dated by; null for a clock of its own.
    Clock *clock = nullptr;
    // Who has a notes file open, as their marks say; null for none kept.
    // Asked only while they are the marks of the open file.
    NotesFileUsers *users = nullptr;
    QString tableName = QStringLiteral("Notes") + QString::number(1);
    // How long a notes server may take to connect and to answer.
    PgConnection::Limits serverLimits;
    // Connections to a notes server begun at the program's start (null: none),
    // taken by the first open of that server under serverLimits; it outlives the database.
    NotesServerConnecting *serverConnecting = nullptr;
    // Runs when a restore's replacement is whole beside the file, just before
    // it takes the file's place: a test stops a second process there.
    std::function<void()> beforeReplacing;
};

// Creates, opens, reads and writes the notes database; notes cross it as
// values. The file is never held open between operations: reads open it
// shared and read-only, writes exclusively, and each closes it when done.
class NotesDatabase
{
public:
    static constexpr int kMaxFolders = 88;
    static constexpr int kTextFieldSize = 255;
    // A mark not refreshed for this long belongs to a program that died.
    static constexpr int kStaleMarkSeconds = 10 * 60;

    // The file (or server) an open reached and the password that opened it:
    // a value another database may read the same notes' backups with.
    struct Opened
    {
        QString file;
        QString connect;
    };

    NotesDatabase(NotesHost &host, Engine &engine, NotesSettings settings = {});

    // The open notes file (its real path) or the server's connection name; empty before an open.
    QString fileName() const { return m_file; }
    Opened opened() const { return {m_file, m_connect}; }
    // Reads what another database opened without opening it again (no check,
    // no password asked): for reading its notes and backups beside it.
    void useOpened(const Opened &opened);
    QString userName() const { return m_settings.userName; }
    const Clock &clock() const { return *m_clock; }
    // The file may be read but not written (its permissions, a read-only medium).
    bool isReadOnly() const { return m_readOnly; }
    // True while a note is written, the file is made, or a hold below lives.
    bool isBusy() const { return m_busy; }
    // Keeps the database busy while it lives: a copy that lets events run
    // between its steps holds clicks off until it is done.
    class BusyHold
    {
    public:
        explicit BusyHold(NotesDatabase &notes) : m_notes(notes), m_was(std::exchange(notes.m_busy, true)) {}
        ~BusyHold() { m_notes.m_busy = m_was; }
        BusyHold(const BusyHold &) = delete;
        BusyHold &operator=(const BusyHold &) = delete;

    private:
        NotesDatabase &m_notes;
        bool m_was;
    };
    [[nodiscard]] BusyHold holdBusy() { return BusyHold(*this); }
    // The password a new file gets and an open tries first.
    QString databasePassword() const;

    // Creation: the file exists whole when it exists at all.
    void createDatabase(const QString &path);
    // Makes a new file's name last through a crash of the system (its folder
    // synced); until then such a crash can only lose the new file, which the
    // next start builds again. Whoever shows the notes calls it once they are
    // on the screen; closing the session does it too, and the first write to
    // the file syncs the folder anyway (SQLite syncs it with a new journal).
    void settleNewFile();
    bool createNotesTable(Database &db);
    bool createTableList(Database &db);
    bool fillNotesTable(Database &db);
    bool addTableListEntry(Database &db, const QString &description);
    // identity, when given, is the new database's instead of a new one (a server's backup keeps the server's).
    void setDatabaseProperties(Database &db, const QString &identity = {});
    // Protects the new file (open exclusively) with the configured password.
    bool setDatabasePassword(Database &db);

    // Opening: creates a missing file, checks an existing one (its password,
    // the notes table with its fields, SQLite's quick check). A file that is
    // not a notes file is left exactly as it was, with no lock file beside it.
    // With folders given, an opened file's folders are read through the
    // connection that checked it, which saves opening the file a second time.
    bool openDatabaseFile(const QString &path, QList<NoteFolder> *folders = nullptr);
    bool checkDatabase(const QString &path, const QString &tableName);

    // Records. ReadFolders asks for the password when the stored one does not fit.
    QList<NoteFolder> readFolders();
    NoteRead readNote(int number);
    // Writes mine, edited from base. Fields only one side changed are merged;
    // when another user changed a text the user changed too, nothing is
    // written and the stored note comes back as a conflict.
    NoteWrite writeNote(const Note &mine, const Note &base);
    // Marks the note as open in this user's window, or clears the mark, in
    // this program's mark beside the notes file (users): the notes file is not
    // written. Returns the fresh mark of another user who has it open too: in
    // their program's mark, or in the record, where older versions keep it.
    InUseMark markInUse(int number, bool inUse);

    // Every note, in the folders' order, from one version of the file.
    QList<Note> readAllNotes(DbError *error = nullptr);
    // A copy of the notes file at target, made while the file stays in use;
    // between runs after each step of the copy.
    // between returns false to end the copy (Cancelled).
    bool backupTo(const QString &target, const std::function<bool()> &between, DbError *error = nullptr);
    // Checks a copy of a notes file as an open checks the notes file itself,
    // reading its catalogue afresh; leaves no lock file beside it.
    CopyFacts inspectCopy(const QString &file);
    // The open notes file's identity (its "GUID"), the same in each of its copies.
    QString fileIdentity();
    // True when facts describe a copy of the open notes file (its identity and name).
    bool isCopyOfThisFile(const CopyFacts &facts);
    // Whether source may replace the notes file now: the one rule a restore
    // follows, asked before it starts and again by the restore itself.
    struct RestoreAnswer
    {
        enum class Refusal
        {
            None,
            BackupGone,
            NotACopyOfThisFile,
            // Another user has the file open in their Quillbox, or one of its notes.
            InUse,
        };
        Refusal refusal = Refusal::None;
        QStringList holders;  // their names, where their marks give them
        bool allowed() const { return refusal == Refusal::None; }
    };
    // whileWaiting runs while those in on a server are asked again (below): the window keeps painting.
    RestoreAnswer mayRestoreFrom(const QString &source, const std::function<void()> &whileWaiting = {});
    // On a server, a program that has just ended may keep its session there a moment longer (the server ends
    // it once a statement it was running is over): those in are asked again for this long before a refusal.
    static constexpr int kSessionsEndingMs = 2000;
    // Replaces the notes file whole with source, a sound copy of this very file
    // (the real file, never a symlink to it). Refused as mayRestoreFrom says
    // (FileInUse, the names going to holders), and with FileInUse while
    // another program holds the file. A crash at any moment leaves the old
    // file or the new one.
    // kept names the backup of the file as it was, for the record others read.
    bool restoreFrom(const QString &source, DbError *error = nullptr, QStringList *holders = nullptr,
                     const QString &kept = {});
    // A note, or every note, as a backup holds it: read without a lock or a
    // write, so a copy may be read while others list, restore or remove it.
    NoteRead readNoteFromCopy(const QString &copy, int number);
    QList<Note> readAllFromCopy(const QString &copy, DbError *error = nullptr);
    // Removes what a restore killed part-way left beside the file, when nobody
    // holds it, and nothing else; each file removed is named in the log. The number removed.
    int clearRestoreLeftovers();
    // Opens path in place of the open file, with a password of its own. When
    // it cannot be opened (it said why), the file open before is open again.
    bool switchTo(const QString &path);
    // The name a restore builds its replacement of realFile under.
    static QString replacementName(const QString &realFile, const ProcessIdentity &builder);
    // (identity, size, modification time, change counter) of the notes file:
    // it changes with every write and every replacement, whoever made it. Taken
    // between operations only, when no connection of ours has the file open.
    QByteArray fileStamp() const;
    // Whole notes moved between a file and a server (backups, restore, import,
    // export): every column of every record, in the folders' order, but the
    // in-use marks, which belong to the place they were made in.
    using Records = QList<QVariantList>;
    // The open notes' records; empty with error set when they cannot be read.
    Records readRecords(DbError *error = nullptr);
    // A notes file's records (a backup, a file to import), read without a lock.
    Records readRecordsFromCopy(const QString &copy, DbError *error = nullptr);
    // How many of the records hold a short text or a body.
    static int notesWithText(const Records &records);
    // Makes a new notes file at target (nothing may be there yet) holding
    // records, with identity as its own (a new one when empty). between runs
    // after each note and ends the copy (Cancelled) by returning false. The
    // file passes the quick check an open makes, or it is removed again.
    bool writeNotesFile(const QString &target, const Records &records, const QString &identity,
                        const std::function<bool()> &between = {}, DbError *error = nullptr);
    // The file writeNotesFile builds target in until it is whole; a kill leaves it behind.
    static QString buildingFileFor(const QString &target);
    // Replaces every note on the server with records in one transaction, only
    // while no other Quillbox is in: FileLocked then, with their names in
    // holders. A restore (from set) is recorded for the others in the same transaction.
    bool replaceServerNotes(const Records &records, DbError *error = nullptr, QStringList *holders = nullptr,
                            const NotesFileUsers::Restore &restore = {});
    // The server's record of its last restore, and the last one this user was told of.
    NotesFileUsers::Restore serverRestore();
    QDateTime serverRestoreTold();
    void setServerRestoreTold(const QDateTime &when);
    // Import and Export: a whole notes file's notes onto the open server, and
    // the open notes into a notes file of their own (a new identity). Notes
    // that hold text are replaced only when replace says so; a file that is
    // no notes file never is.
    struct Transfer
    {
        enum class Outcome { Done, TargetHoldsNotes, NotANotesFile, InUse, Failed };
        Outcome outcome = Outcome::Failed;
        int notesWithText = 0;  // TargetHoldsNotes: how many notes with text the target has
        QStringList holders;    // InUse: who else is in
        DbError error;          // Failed: why
        bool done() const { return outcome == Outcome::Done; }
    };
    [[nodiscard]] Transfer importNotesFile(const QString &file, bool replace);
    [[nodiscard]] Transfer exportNotesFile(const QString &file, bool replace);

    // The other Quillboxes that have the server's notes open, by their logins.
    QStringList othersOnServer() const;
    // A folder name for a server's own things (its backups): the database and
    // server it names, never a password, and a short hash that tells two apart.
    static QString serverFolderName(const QString &target);

    // The notes are a server's (fileName() is a libpq connection name), not a file's.
    bool isServer() const;
    static bool namesServer(const QString &place);
    // Where the notes are, as a message shows it: a server's name without the password it may carry.
    static QString shownPlace(const QString &place);
    // A server's changes: the socket on which their notices arrive (-1 for a
    // file, or when the server cannot be listened to now), and whether any came.
    // The first call after an open begins listening and the later ones take
    // the listener once it is there; listening, and listening again after the
    // server went, run off the window's thread.
    int changeSocket();
    bool changesArrived();
    // The listener is there and connected: another program's write is heard.
    bool listening() const { return m_listener && m_listener->isUsable(); }
    // Listening was begun and is not decided yet: changeSocket() has more to tell soon.
    bool listenerComing() const { return m_listenerComing != nullptr; }
    // Once, when the first listener after the open listens: what others wrote before was not heard.
    bool takeUnheardChanges() { return std::exchange(m_unheardChanges, false); }
    // The notes may have been replaced whole since the last call (a restore was heard of, or the server was
    // not listened to for a while, so one may have gone unheard); a server's stamp cannot tell.
    bool takeMayHaveBeenReplaced() { return std::exchange(m_mayHaveBeenReplaced, false); }
    // The statements this program's own connection to the server has sent: what a step costs there.
    int serverStatements() const;
    // The server went away (or never answered since): nothing is being heard from it.
    bool serverLost() const;
    // Why listening to the server failed last: a refusal (serverRefusal) when it is there but will not let us in.
    const DbError &serverLossReason() const { return m_listenerFailure; }
    // The server and database as messages name them; the file's path for a file.
    QString placeName() const;
    // A server named by a connection name, as messages name it ("office on notes.example"); never a password.
    QString serverPlaceName(const QString &target) const;
    // The server could not be reached, or would not let this program in (its login, its database, its TLS):
    // a write that met this waits for the server rather than for the user.
    static bool outOfReach(const DbError &error);
    // Why the server did not let this program in, in the user's language and naming it; below stands what the
    // server or libpq said. Empty for an error that is no refusal of the connection.
    QString serverRefusal(const DbError &error) const;

    // Closes and drops the session (shut-down).
    void closeSession();

    // Colour of a new note's folder at position 1..88.
    static qint32 initialBackColor(int position);

private:
    // The marks of the open file, when the program keeps them; else null.
    NotesFileUsers *marks() const;

    NotesSettings m_settings;
    Clock m_ownClock;
    Clock *m_clock = &m_ownClock;
    Session *m_session = nullptr;
    QString m_file;
    QString m_connect;
    QString m_folderToSettle;  // holds a new file whose name is not yet synced
    bool m_busy = false;
    bool m_readOnly = false;
    bool ensureSession();
    QString text(MessageId id) const;
    QString field(NoteField f) const;
    QString configuredConnect() const;
    bool appendTable(Database &db, const TableDef &table);
    // Makes the notes table, its 88 notes and the rest in one transaction of the session.
    bool buildNotes(const QString &where, DbError *error);
    // Opening notes kept on a server: creates them in an empty database, and
    // names the server with what went wrong otherwise.
    bool openServer(const QString &target);
    void showServerFailure(const QString &target, const DbError &error);
    // A server's place as the user's language words it.
    QString serverName(const PgConnection::Place &place) const;
    void abandonServer();
    // A note's mark on a server is tied to the session that made it by a lock
    // the server lets go when that session ends (a crash, a kill, a lost network).
    // Every mark this program holds (0: it is in) is taken again on a new
    // connection, since the locks went with the old one.
    void holdServerMark(int number, bool hold);
    void takeServerMarks(PgConnection &connection);
    bool serverMarkHeld(int number) const;
    QByteArray serverStamp() const;
    bool hasNoteFields(Database &db, const QString &tableName, DbError *error);
    static bool hasNoteFields(const QList<TableDef> &tables, const QString &tableName, DbError *error);
    void showOpenFailure(const QString &path, const DbError &error, bool isError);
    // The positions of the field table's columns in rs's records, in its order.
    QList<int> notePositions(Cursor &rs) const;
    Note noteFrom(Cursor &rs);
    Note noteFrom(Cursor &rs, const QList<int> &positions);
    // Every note of rs from its first record, up to the wall's folders.
    QList<Note> notesIn(Cursor &rs);
    bool writeValues(Cursor &rs, const Note &note, DbError *error);
    std::unique_ptr<Cursor> seekNote(Database &db, int number, bool writable, DbError *error);
    // One note of an open database, read.
    NoteRead readNoteIn(Database &db, int number);
    std::unique_ptr<Database> openCopy(const QString &copy, DbError *error);
    // The checked connection, still open; null when the file failed its check (said so).
    std::unique_ptr<Database> checkedDatabase(const QString &path, const QString &tableName);
    QList<NoteFolder> readFoldersIn(Database &db);
    // The password copies are opened with: a file's copies have the file's, a server's the configured one.
    QString copyConnect() const;
    Records recordsIn(Database &db, DbError *error);
    bool writeRecords(Database &db, const Records &records, const std::function<bool()> &between,
                      DbError *error);
    // Every server database has an identity the way a file has one; older ones get theirs at an open.
    void ensureServerIdentity(Database &db);
    bool setServerProperty(const QString &name, const QString &value, DbError *error = nullptr);
    QString serverProperty(const QString &name);
    QStringList usersWithANoteOpen();
    // Clears an in-use mark an older version left in the note's record.
    void clearRecordMark(int number);
    InUseMark markOnServer(int number, bool inUse);

    NotesHost &m_host;
    Engine &m_engine;
    std::shared_ptr<PgSession> m_serverSession;
    std::shared_ptr<PgConnection> m_listener;
    // A listening connection, or why none could be made.
    // A connection that only hears notices, made off the window's thread; dropping it ends the connect at
    // once, so a quit or a switch never waits for a silent server.
    void beginListening();
    std::unique_ptr<PgConnecting> m_listenerComing;
    // Why the listener last lost the server or could not reach it: the latest reason to tell.
    DbError m_listenerFailure;
    static constexpr int kListenAgainMs = 3000;
    QDeadlineTimer m_listenAgain{0};
    bool m_listenBegun = false;  // changeSocket() was asked since the open
    bool m_unheardChanges = false;
    bool m_serverLost = false;
    bool m_mayHaveBeenReplaced = false;
    QString m_serverName;
    QSet<int> m_serverMarks;  // the notes (0: the session) this program is in
};
