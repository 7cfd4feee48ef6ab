// Each operation on the notes database through the engine, beside the same
// open, work and close done with bare SQLite calls. The closing lines give the
// ratio engine / bare SQLite for each pair, and then the same notes work on a
// notes server (a throw-away PostgreSQL cluster the bench starts itself, over
// its Unix socket and over TCP on localhost) against the notes file.
#include "bench/RatioReporter.h"
#include "engine/Engine.h"
#include "notesdb/NotesDatabase.h"
#include "tests/notesdb/TestNotesHost.h"
#include "tests/support/SlowRelay.h"
#include "tests/support/ThrowAwayServer.h"
#include "util/Clock.h"
#include "util/SystemText.h"
#include "util/WindowHelpers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace {

// Main points this at a temporary directory that lives for the whole run. Every case makes its
// files inside it, so they are removed when main returns.
QTemporaryDir *workDir;

// Gives a path in the work directory after removing any earlier file of that name, so a case never
// starts from a previous run's or iteration's file.
QString freshPath(const char *name)
{
    const QString path = workDir->filePath(QString::fromLatin1(name));
    QFile::remove(path);
    // The companion file is named by dropping the last three characters and appending "LDB". For
    // example, "create.MDB" also removes "create.LDB".
    QFile::remove(path.left(path.size() - 3) + QStringLiteral("LDB"));
    return path;
}

// A notes file made through the engine, shared by the read and write cases.
QString notesFile()
{
    // The static keeps the path, so only the first caller creates the file. Every later read or
    // write case then opens that same file, and later writes see the notes earlier cases left.
    static QString path;
    if (path.isEmpty()) {
        path = freshPath("shared.MDB");
        TestNotesHost host;
        Engine engine;
    NotesDatabase notes(host, engine);
        // The file is made through the engine. The host, engine and database used to make it go
        // out of scope right after, so the cases open it afresh.
        notes.createDatabase(path);
    }
    return path;
}

// SQLite's C calls take UTF-8 text. The returned array must stay alive for as long as SQLite uses
// its constData().
QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

// One NotesDatabase is reused across iterations, so only createDatabase is timed, not the making
// of host and engine.
void bmCreateDatabaseEngine(benchmark::State &state)
{
    TestNotesHost host;
    Engine engine;
    NotesDatabase notes(host, engine);
    for (auto _ : state) {
        // Removing the previous iteration's file stays outside the measure, so every timed create
        // starts with no file at the path.
        state.PauseTiming();
        const QString path = freshPath("create.MDB");
        state.ResumeTiming();
        notes.createDatabase(path);
    }
}

// The floor for bmCreateDatabaseEngine: the same tables, index and 88 rows, made with bare SQLite
// calls.
void bmCreateDatabaseSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray path = utf8(freshPath("create.db"));
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // synchronous=FULL, with everything up to the COMMIT in one transaction, so the whole
        // creation is committed in a single step.
        sqlite3_exec(db, "PRAGMA synchronous=FULL; BEGIN;"
                         "CREATE TABLE Notes1(Number INTEGER PRIMARY KEY AUTOINCREMENT, ID TEXT, RefID TEXT, Title TEXT,"
                         " Signature TEXT, Type INTEGER, Note TEXT, Memo TEXT, \"Order\" INTEGER, Tooltip TEXT,"
                         " BackColor INTEGER, ForeColor INTEGER, Fontname TEXT, Fontsize REAL, Fontattribute INTEGER,"
                         " FontBackColor INTEGER, FontForeColor INTEGER, Icon INTEGER, Coordinates TEXT, Options INTEGER,"
                         " SaveSettings INTEGER, Locked INTEGER, LockedBy TEXT, LockedSince INTEGER, Status INTEGER,"
                         " Created INTEGER, LastModified INTEGER, LastModifiedBy TEXT, RenewedSubmission INTEGER,"
                         " Appointment REAL);"
                         "CREATE UNIQUE INDEX ix_id ON Notes1(ID);"
                         "CREATE TABLE TableList(ID INTEGER PRIMARY KEY AUTOINCREMENT, Tablename TEXT, Description TEXT);"
                         "CREATE TABLE props(name TEXT PRIMARY KEY, type INTEGER, value TEXT);",
                     nullptr, nullptr, nullptr);
        // One prepared insert serves all 88 rows: bind, step, then reset so the same statement
        // takes the next row's values.
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Notes1(ID, \"Order\", Created, Title, BackColor, ForeColor, FontBackColor,"
                               " FontForeColor) VALUES(?, ?, ?, ?, ?, 0, -2147483643, -2147483640)",
                           -1, &insert, nullptr);
        // p runs from 1 to 88 and becomes each row's Order and a title such as "No. 7". The back
        // colour is whatever NotesDatabase::initialBackColor gives for that number.
        for (int p = 1; p <= 88; ++p) {
            const QByteArray id = utf8(createGuidString());
            const QByteArray title = utf8(QStringLiteral("No. %1").arg(p));
            // SQLITE_TRANSIENT makes SQLite copy id and title, because both arrays are destroyed
            // at the end of each loop pass.
            sqlite3_bind_text(insert, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, p);
            sqlite3_bind_int(insert, 3, Clock().today());
            sqlite3_bind_text(insert, 4, title.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 5, NotesDatabase::initialBackColor(p));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // The table list, the props rows and the COMMIT go in one exec. The insert above was
        // already finalized, so nothing is left pending when the commit runs.
        sqlite3_exec(db, "INSERT INTO TableList(Tablename) VALUES('Notes1');"
                         "INSERT INTO props VALUES('AppName', 10, 'Quillbox'), ('AppVersion', 10, '1.0.0'),"
                         " ('DatabaseID', 10, '20260101000000A'), ('GUID', 10, '{x}'); COMMIT;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

// Each iteration makes a new host, engine and NotesDatabase and opens the shared file, so the time
// covers the open as well as readFolders.
void bmReadFoldersEngine(benchmark::State &state)
{
    const QString path = notesFile();
    for (auto _ : state) {
        TestNotesHost host;
        Engine engine;
    NotesDatabase notes(host, engine);
        notes.useOpened({path, host.passwordQuery(0)});
        benchmark::DoNotOptimize(notes.readFolders().size());
    }
}

// The floor: a read-only open, one query for at most 88 rows in rowid order, each title copied
// into a QString, then finalize and close.
void bmReadFoldersSqlite(benchmark::State &state)
{
    const QByteArray path = utf8(notesFile());
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, "SELECT Number, Title, Tooltip, BackColor, ForeColor FROM Notes1 ORDER BY rowid LIMIT 88",
                           -1, &q, nullptr);
        QVector<QString> captions;
        while (sqlite3_step(q) == SQLITE_ROW)
            captions.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 1))));
        sqlite3_finalize(q);
        sqlite3_close(db);
        benchmark::DoNotOptimize(captions.size());
    }
}

// The file is opened once before the loop, so each iteration times only readNote(42) on the
// already open database.
void bmReadNoteEngine(benchmark::State &state)
{
    TestNotesHost host;
    Engine engine;
    NotesDatabase notes(host, engine);
    notes.useOpened({notesFile(), host.passwordQuery(0)});
    for (auto _ : state) {
        benchmark::DoNotOptimize(notes.readNote(42).note.title);
    }
}

// Every pass opens, prepares, binds Number=42, reads at most one row and closes. If no row
// matches, title stays empty.
void bmReadNoteSqlite(benchmark::State &state)
{
    const QByteArray path = utf8(notesFile());
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, "SELECT Title, Note, Memo, Fontname, Fontsize, Fontattribute, FontBackColor,"
                               " FontForeColor FROM Notes1 WHERE Number=?",
                           -1, &q, nullptr);
        sqlite3_bind_int(q, 1, 42);
        QString title;
        if (sqlite3_step(q) == SQLITE_ROW)
            title = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
        sqlite3_close(db);
        benchmark::DoNotOptimize(title);
    }
}

// Note 43 is written repeatedly. Each write uses the note the previous write returned as its base,
// so the engine always compares against the last stored state.
void bmWriteNoteEngine(benchmark::State &state)
{
    TestNotesHost host;
    Engine engine;
    NotesDatabase notes(host, engine, notesFor(QStringLiteral("bench")));
    notes.useOpened({notesFile(), host.passwordQuery(0)});
    Note base = notes.readNote(43).note;
    // Every write changes the note, so SQLite really writes a page each time.
    int generation = 0;
    for (auto _ : state) {
        Note mine = base;
        // Each body is 2000 'b' characters followed by the generation number, for example "bb…b3"
        // on the third pass. No body repeats the one before it.
        mine.body = QString(2000, QLatin1Char('b')) + QString::number(++generation);
        // The returned note becomes the base for the next write.
        base = notes.writeNote(mine, base).note;
        benchmark::DoNotOptimize(base.body);
    }
}

// The floor: every pass opens read-write, sets synchronous=FULL, prepares and runs one UPDATE of
// row 44, then finalizes and closes.
void bmWriteNoteSqlite(benchmark::State &state)
{
    const QByteArray path = utf8(notesFile());
    int generation = 0;
    for (auto _ : state) {
        // The same shape as the engine's body: 2000 'b's and then a rising number, so each UPDATE
        // stores new text.
        const QByteArray memo = QByteArray(2000, 'b') + QByteArray::number(++generation);
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, "UPDATE Notes1 SET Title=?, Note=?, Tooltip=?, Memo=?, Fontname=?, Fontsize=?,"
                               " Fontattribute=?, FontBackColor=?, FontForeColor=?, LastModified=? WHERE Number=?",
                           -1, &q, nullptr);
        sqlite3_bind_text(q, 1, "No. 44", -1, SQLITE_STATIC);
        sqlite3_bind_text(q, 2, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(q, 3, "", -1, SQLITE_STATIC);
        // With SQLITE_STATIC, SQLite uses memo's bytes in place. memo lives until the end of this
        // pass, after finalize, and its explicit size is the exact length.
        sqlite3_bind_text(q, 4, memo.constData(), static_cast<int>(memo.size()), SQLITE_STATIC);
        sqlite3_bind_text(q, 5, "MS Sans Serif", -1, SQLITE_STATIC);
        sqlite3_bind_double(q, 6, 8.25);
        sqlite3_bind_int(q, 7, 10000);
        sqlite3_bind_int(q, 8, -2147483643);
        sqlite3_bind_int(q, 9, -2147483640);
        sqlite3_bind_int(q, 10, 20261213);
        sqlite3_bind_int(q, 11, 44);
        benchmark::DoNotOptimize(sqlite3_step(q));
        sqlite3_finalize(q);
        sqlite3_close(db);
    }
}

// Where the notes of the server cases live: a notes file, or one database of
// the bench's own server reached over its socket or over TCP.
enum class Place { File, Socket, Tcp };

// Gives the name suffixes that registerServerCases uses and that main pairs against each other:
// "Server" and "ServerTcp" over "File".
const char *nameOf(Place place)
{
    return place == Place::File ? "File" : place == Place::Socket ? "Server" : "ServerTcp";
}

// The notes at place, made (88 notes) at the first call; empty after a
// SkipWithError when the server cannot be had.
QString notesAt(Place place, benchmark::State &state)
{
    // The file branch is made once: the static keeps the path, and the first call creates the
    // notes by opening the new path through openDatabaseFile. Its result is discarded.
    if (place == Place::File) {
        static QString file;
        if (file.isEmpty()) {
            file = freshPath("beside-server.MDB");
            TestNotesHost host;
            Engine engine;
            NotesDatabase maker(host, engine);
            static_cast<void>(maker.openDatabaseFile(file));
        }
        return file;
    }
    // Both are statics, so the server database is set up at most once per run. Once a failure is
    // recorded, every later server case skips with that same message without asking for the server
    // again.
    static QString failure;
    static QString database;
    QString why;
    // Once a failure is recorded, server stays null and the setup below is not tried.
    ThrowAwayServer *server = failure.isEmpty() ? ThrowAwayServer::shared(&why) : nullptr;
    if (server && database.isEmpty()) {
        database = server->freshDatabase();
        TestNotesHost host;
        Engine engine;
        NotesDatabase maker(host, engine);
        if (database.isEmpty() || !maker.openDatabaseFile(server->target(database)))
            why = QStringLiteral("the notes could not be made on the server");
    }
    // Only the first reason is kept, because failure is set only while it is still empty.
    if (!why.isEmpty() && failure.isEmpty())
        failure = QStringLiteral("no notes server: ") + why;
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return {};
    }
    // A socket case gets the plain target. A TCP case gets a TCP target built with the server's
    // admin name and password.
    return place == Place::Socket
               ? server->target(database)
               : server->tcpTarget(database, QString::fromLatin1(ThrowAwayServer::kAdmin),
                                   QString::fromLatin1(ThrowAwayServer::kAdminPassword));
}

// A notes database open at place as the program keeps it open (a server's connection stays).
struct OpenNotes
{
    // Host and engine are declared before notes. They are therefore constructed before notes,
    // which is made from them, and destroyed after it.
    TestNotesHost host;
    Engine engine;
    NotesDatabase notes{host, engine, notesFor(QStringLiteral("bench"))};
    // Returns false once the case has been marked with SkipWithError, and callers then return
    // without entering their loop. An empty target means notesAt has already skipped the case.
    bool open(Place place, benchmark::State &state)
    {
        const QString target = notesAt(place, state);
        if (target.isEmpty())
            return false;
        if (!notes.openDatabaseFile(target)) {
            state.SkipWithError("the notes did not open");
            return false;
        }
        return true;
    }
};

// The notes stay open for the whole loop, so each iteration times only readFolders over the open
// connection or file.
void readFoldersAt(benchmark::State &state, Place place)
{
    OpenNotes open;
    if (!open.open(place, state))
        return;
    for (auto _ : state) {
        const QList<NoteFolder> folders = open.notes.readFolders();
        // Any count other than 88 marks the case with an error instead of letting a short read
        // pass as a fast one.
        if (folders.size() != 88)
            state.SkipWithError("not 88 folders");
        benchmark::DoNotOptimize(folders.size());
    }
}

constexpr int kBigNote = 50;

// Note kBigNote at place holds a 10 MB body from the first call on.
QString tenMegabytes()
{
    // Appends numbered lines until the length reaches 10 × 1024 × 1024 = 10,485,760 characters.
    // The last line carries it somewhat past that, which the extra 100 reserved characters may
    // hold.
    QString body;
    body.reserve(10 * 1024 * 1024 + 100);
    for (int i = 0; body.size() < 10 * 1024 * 1024; ++i)
        body += QStringLiteral("line %1 of a big note, read and written on a server\r\n").arg(i);
    return body;
}

// Writes the 10 MB body into note kBigNote only when the stored body is shorter. A place that
// already got it from an earlier case is left as it is.
bool giveBigNote(NotesDatabase &notes, benchmark::State &state)
{
    const NoteRead read = notes.readNote(kBigNote);
    if (read.ok && read.note.body.size() >= 10 * 1024 * 1024)
        return true;
    Note big = read.note;
    big.body = tenMegabytes();
    // If the read failed, the short-circuit means writeNote is never called, and the case is
    // skipped.
    if (!read.ok || notes.writeNote(big, read.note).status != NoteWrite::Written) {
        state.SkipWithError("the 10 MB note was not written");
        return false;
    }
    return true;
}

void readA10MbNoteAt(benchmark::State &state, Place place)
{
    OpenNotes open;
    if (!open.open(place, state) || !giveBigNote(open.notes, state))
        return;
    for (auto _ : state) {
        const NoteRead read = open.notes.readNote(kBigNote);
        if (read.note.body.size() < 10 * 1024 * 1024)
            state.SkipWithError("the 10 MB note did not come back whole");
        benchmark::DoNotOptimize(read.note.body.size());
    }
}

// The body typed into each time, so the compare against the base walks every side, as a window's write does.
void writeA10MbNoteAt(benchmark::State &state, Place place)
{
    OpenNotes open;
    if (!open.open(place, state) || !giveBigNote(open.notes, state))
        return;
    Note base = open.notes.readNote(kBigNote).note;
    Note mine = base;
    int generation = 0;
    for (auto _ : state) {
        // Only the first character changes, cycling through a..z. For example, generation 1 gives
        // 'b' and generation 26 gives 'a', so each write differs from its base.
        mine.body[0] = QChar(u'a' + ++generation % 26);
        const NoteWrite w = open.notes.writeNote(mine, base);
        if (w.status != NoteWrite::Written)
            state.SkipWithError("not written");
        // The note the write returns becomes the base for the next comparison.
        base = w.note;
    }
}

// A short note read as a window reads it, over the socket, localhost TCP, and a slow link (640 KB/s through a
// relay of the test suite's); statements counts what each read sends to the server.
void readAShortNoteAt(benchmark::State &state, Place place, bool slowLink)
{
    const QString target = notesAt(place, state);
    if (target.isEmpty())
        return;
    QString why;
    // The relay is made only for the slow link. It is declared before open, so it is destroyed
    // after the connection that runs through it.
    std::optional<SlowRelay> link;
    QString over = target;
    if (slowLink) {
        link.emplace(ThrowAwayServer::shared(&why)->port(), 640 * 1024);
        // Replaces the server's port in the TCP target with the relay's port, so every statement
        // passes through the relay at 640 × 1024 bytes per second.
        over.replace(QRegularExpression(QStringLiteral("port=\\d+")), QStringLiteral("port=%1").arg(link->port()));
    }
    OpenNotes open;
    // This is opened directly rather than through OpenNotes::open, because the target may be the
    // rewritten one.
    if (!open.notes.openDatabaseFile(over)) {
        state.SkipWithError("the notes did not open");
        return;
    }
    // kAvgIterations divides the difference by the iteration count, so "statements" reads as
    // statements sent per note read.
    const int before = open.notes.serverStatements();
    for (auto _ : state) {
        const NoteRead read = open.notes.readNote(3);
        if (!read.ok)
            state.SkipWithError("the note was not read");
        benchmark::DoNotOptimize(read.note.body.size());
    }
    state.counters["statements"] = benchmark::Counter(open.notes.serverStatements() - before, benchmark::Counter::kAvgIterations);
}

BENCHMARK(bmCreateDatabaseEngine)->Name("BM_CreateDatabase_Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(bmCreateDatabaseSqlite)->Name("BM_CreateDatabase_Sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK(bmReadFoldersEngine)->Name("BM_ReadFolders_Engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(bmReadFoldersSqlite)->Name("BM_ReadFolders_Sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK(bmReadNoteEngine)->Name("BM_ReadNote_Engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(bmReadNoteSqlite)->Name("BM_ReadNote_Sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK(bmWriteNoteEngine)->Name("BM_WriteNote_Engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(bmWriteNoteSqlite)->Name("BM_WriteNote_Sqlite")->Unit(benchmark::kMicrosecond);

// These names depend on Place, so the cases are registered at run time. main calls this before
// RunSpecifiedBenchmarks so they run in the same pass as the fixed cases.
void registerServerCases()
{
    for (const Place place : {Place::File, Place::Socket, Place::Tcp}) {
        const std::string at = nameOf(place);
        benchmark::RegisterBenchmark(("BM_ReadFolders88_" + at).c_str(), readFoldersAt, place)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_ReadA10MBNote_" + at).c_str(), readA10MbNoteAt, place)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_WriteA10MBNote_" + at).c_str(), writeA10MbNoteAt, place)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ReadAShortNote_Server", readAShortNoteAt, Place::Socket, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ReadAShortNote_ServerTcp", readAShortNoteAt, Place::Tcp, false)
        ->Unit(benchmark::kMicrosecond);
    // The slow link goes over the TCP target, because only a target with a "port=" part can be
    // sent through the relay.
    benchmark::RegisterBenchmark("BM_ReadAShortNote_SlowLink", readAShortNoteAt, Place::Tcp, true)
        ->Unit(benchmark::kMicrosecond);
}



}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    // dir lives on main's stack until return, so every case's files exist for the whole run and
    // are removed afterwards.
    QTemporaryDir dir;
    workDir = &dir;
    benchmark::Initialize(&argc, argv);
    registerServerCases();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Gives four pairs, for example "BM_ReadNote_Engine" over "BM_ReadNote_Sqlite". printRatios
    // prints only the pairs in which both cases ran.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *op : {"CreateDatabase", "ReadFolders", "ReadNote", "WriteNote"})
        pairs.emplace_back(std::string("BM_") + op + "_Engine", std::string("BM_") + op + "_Sqlite");
    reporter.printRatios("engine / bare SQLite (real time):", pairs);
    std::vector<std::pair<std::string, std::string>> server;
    // Gives six pairs, for example "BM_ReadFolders88_ServerTcp" over "BM_ReadFolders88_File".
    // Skipped server cases simply drop out of the printout.
    for (const char *op : {"ReadFolders88", "ReadA10MBNote", "WriteA10MBNote"})
        for (const char *over : {"Server", "ServerTcp"})
            server.emplace_back(std::string("BM_") + op + "_" + over, std::string("BM_") + op + "_File");
    reporter.printRatios("notes server / notes file (real time):", server);
    benchmark::Shutdown();
    return 0;
}
