// notes_writer DATABASE
//   Writes notes 1 to 88, each note's title, short text and body carrying
//   generation 1, then again with generation 2, and stops inside the write of
//   note 44 (its change made, not yet committed): prints "held" there and
//   waits to be killed.
// notes_writer DATABASE restore FIRST SECOND
//   Restores the notes file from FIRST, then from SECOND, and stops where
//   SECOND's replacement is whole beside the file but has not yet taken its
//   place: prints "held" there and waits to be killed.
// notes_writer DATABASE edit NUMBER USER FIELD TEXT [FIELD TEXT ...]
//   Another user's edit: reads the note, sets title, short or body to TEXT,
//   writes it as USER and prints "written", "conflict" or "failed".
// notes_writer DATABASE restore-once USER BACKUP
//   Another user's restore, made when their Quillbox saw nobody else in the
//   file: replaces the file and records it as USER's; prints "restored" or "failed".
// notes_writer DATABASE backups FOLDER [FIRST SECOND]
//   Backs the file up (FOLDER is the data folder) over and over, as the
//   program does; with FIRST and SECOND, restores them in turn after each
//   backup, as the program's Restore does. Prints "ready" after the first
//   round. Used to kill a backup or a restore part-way.
// notes_writer DATABASE restore-as USER BACKUP FOLDER
//   Another user's Restore from a Backup, as their Quillbox runs it (FOLDER
//   is their data folder): the file is backed up first, then replaced, and the
//   restore recorded; prints "restored" or "failed".
// notes_writer DATABASE copies FOLDER
//   Writes recovery copies of notes 1 to 3 into FOLDER over and over, each
//   with a body of another size; prints "ready" after the first. Used to kill
//   the writing of a copy part-way.
// notes_writer DATABASE check-copies FOLDER
//   Reads every copy in FOLDER as a start does; prints how many could not be
//   read (they are moved aside) and exits 1 when any could not.
// notes_writer DATABASE hold-marks USER NUMBER
//   Another user's Quillbox with note NUMBER open: marks the file as open and
//   the note as in use, as USER, prints "ready" and waits to be killed.
// notes_writer DATABASE create
//   Creates a new notes file.
// notes_writer DATABASE fill GENERATION
//   Writes every note once, with a body of about 60 KB naming GENERATION.
// notes_writer DATABASE backup-once FOLDER
//   Makes one backup and prints its path.
// notes_writer DATABASE backup-and-hold FOLDER
//   Starts a backup and stops once its first note is copied: prints "held"
//   there and waits to be killed. Used to kill a backup while it is built.
// notes_writer DATABASE keep-writing
//   Writes note after note (1 to 88 in turn) for ever, generation G in each
//   note's title, short text and body ("title G", "short G", "body G ..."; every
//   fifth body about 1 MB). Says where it is: "writing G N" before it reads
//   the note, "updating G" once read, just before the write, "written G N MS" after it
//   (MS the longest any write call kept its caller so far) and "failed G" when
//   it failed; the failed note is kept, as a window keeps it, and written again
//   on each "again" line read from its input.
#include "app/BackupCommands.h"
#include "app/Backups.h"
#include "engine/Engine.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesFileUsers.h"
#include "notesdb/RecoveryStore.h"
#include "tests/notesdb/TestNotesHost.h"
#include "util/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <cstring>
#include <unistd.h>

namespace {

// The first restore goes through; the second stops where its replacement is whole.
int restoreAndHold(NotesDatabase &notes, bool &holdNext, char *argv[])
{
    if (!notes.restoreFrom(QString::fromLocal8Bit(argv[3])))
        return 1;
    holdNext = true;
    static_cast<void>(notes.restoreFrom(QString::fromLocal8Bit(argv[4])));
    return 1;
}

int restoreOnce(NotesDatabase &notes, char *argv[])
{
    const bool restored = notes.restoreFrom(QString::fromLocal8Bit(argv[4]));
    if (restored) {
        NotesFileUsers users;
        users.start(notes.fileName(), notes.userName());
        static_cast<void>(users.refresh(notes.clock().now()));
        users.recordRestore(notes.userName(), notes.clock().now());
    }
    std::puts(restored ? "restored" : "failed");
    return restored ? 0 : 1;
}

int writeCopies(NotesDatabase &notes, char *argv[])
{
    RecoveryStore store(QString::fromLocal8Bit(argv[3]));
    for (int round = 0;; ++round) {
        Note mine;
        mine.number = 1 + round % 3;
        mine.title = QStringLiteral("copy %1").arg(round);
        mine.body = QString(1000 + (round * 7919) % (2 * 1024 * 1024), QLatin1Char('a' + round % 26));
        int error = 0;
        if (store.writeNow(RecoveryCopy::of(notes.fileName(), {}, mine, Note(), notes.clock().now()), &error)
                .isEmpty())
            return 1;
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

int checkCopies(NotesDatabase &notes, char *argv[])
{
    RecoveryStore store(QString::fromLocal8Bit(argv[3]));
    QList<RecoveryStore::Aside> damaged;
    const QList<RecoveryCopy> copies = store.copiesFor(notes.fileName(), &damaged);
    std::printf("%lld whole, %lld damaged\n", static_cast<long long>(copies.size()),
                static_cast<long long>(damaged.size()));
    return damaged.isEmpty() ? 0 : 1;
}

int holdMarks(NotesDatabase &notes, NotesFileUsers &users, char *argv[])
{
    const int number = QByteArray(argv[4]).toInt();
    // A server knows who is connected: only a file has marks beside it.
    // On a server the program is in from its open, with a note open (NUMBER) or none (0).
    if (notes.isServer() && !notes.openDatabaseFile(notes.fileName()))
        return 1;
    if (!notes.isServer()) {
        users.start(notes.fileName(), notes.userName());
        users.setOpenNote(number, notes.clock().now());
        if (!users.refresh(notes.clock().now()))
            return 1;
    }
    if (number > 0 && notes.markInUse(number, true).isSet())
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int create(NotesDatabase &notes)
{
    notes.createDatabase(notes.fileName());
    return QFile::exists(notes.fileName()) ? 0 : 1;
}

int fill(NotesDatabase &notes, char *argv[])
{
    for (int number = 1; number <= 88; ++number) {
        const NoteRead read = notes.readNote(number);
        if (!read.ok)
            return 1;
        Note note = read.note;
        note.title = QStringLiteral("title %1 %2").arg(number).arg(QString::fromLocal8Bit(argv[3]));
        note.body = QString::fromLocal8Bit(argv[3]) + QLatin1Char(' ') + QString(60000, QLatin1Char('f'));
        if (notes.writeNote(note, read.note).status != NoteWrite::Written)
            return 1;
    }
    return 0;
}

int backUp(NotesDatabase &notes, int argc, char *argv[])
{
    Backups backups(notes);
    backups.setNotesFile(notes.fileName(), QString::fromLocal8Bit(argv[3]));
    backups.keep = 3;
    const auto hold = [] {
        std::puts("held");
        std::fflush(stdout);
        for (;;)
            ::pause();
        return false;
    };
    const bool holding = std::strcmp(argv[2], "backup-and-hold") == 0;
    for (int round = 0;; ++round) {
        QString made;
        if (!backups.backUpNow(holding ? std::function<bool()>(hold) : std::function<bool()>(), nullptr, &made))
            return 1;
        if (std::strcmp(argv[2], "backup-once") == 0) {
            std::puts(qPrintable(made));
            return 0;
        }
        if (argc == 6 && !notes.restoreFrom(QString::fromLocal8Bit(argv[4 + round % 2])))
            return 1;
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

int restoreAs(NotesDatabase &notes, NotesFileUsers &users, Clock &clock, char *argv[])
{
    users.start(notes.fileName(), notes.userName());
    static_cast<void>(users.refresh(clock.now()));
    TestNotesHost host;
    BackupCommands commands(notes, clock, host, nullptr);
    commands.backups().setNotesFile(notes.fileName(), QString::fromLocal8Bit(argv[5]));
    const QString backup = QString::fromLocal8Bit(argv[4]);
    const bool restored = commands.mayRestore(backup) && commands.restore(backup);
    std::puts(restored ? "restored" : "failed");
    return restored ? 0 : 1;
}

int edit(NotesDatabase &notes, int argc, char *argv[])
{
    const NoteRead read = notes.readNote(QByteArray(argv[3]).toInt());
    if (!read.ok)
        return 1;
    Note mine = read.note;
    for (int a = 5; a + 1 < argc; a += 2) {
        const QByteArray field = argv[a];
        const QString text = QString::fromLocal8Bit(argv[a + 1]);
        (field == "title" ? mine.title : field == "short" ? mine.shortText : mine.body) = text;
    }
    const NoteWrite w = notes.writeNote(mine, read.note);
    std::puts(w.status == NoteWrite::Written ? "written" : w.status == NoteWrite::Conflict ? "conflict" : "failed");
    return w.status == NoteWrite::Written ? 0 : 1;
}

int keepWriting(NotesDatabase &notes)
{
    // An empty database gets its notes first, as a program's start gives them.
    if (!notes.openDatabaseFile(notes.fileName()))
        return 1;
    qint64 longest = 0;
    const auto say = [](const QString &line) {
        std::puts(qPrintable(line));
        std::fflush(stdout);
    };
    for (qint64 generation = 1;; ++generation) {
        const int number = 1 + static_cast<int>((generation - 1) % 88);
        const QString g = QString::number(generation);
        say(QStringLiteral("writing %1 %2").arg(g).arg(number));
        QElapsedTimer held;
        held.start();
        const NoteRead read = notes.readNote(number);
        longest = std::max(longest, held.elapsed());
        if (!read.ok) {
            // Nothing changed yet: the same note is read again once asked to.
            say(QStringLiteral("failed ") + g);
            std::string line;
            if (!std::getline(std::cin, line))
                return 1;
            --generation;
            continue;
        }
        Note mine = read.note;
        mine.title = QStringLiteral("title ") + g;
        mine.shortText = QStringLiteral("short ") + g;
        mine.body = QStringLiteral("body ") + g + QLatin1Char(' ')
                    + QString(generation % 5 == 0 ? 1000000 : 2000, QLatin1Char('a' + generation % 26));
        for (;;) {
            say(QStringLiteral("updating ") + g);
            held.restart();
            const NoteWrite w = notes.writeNote(mine, read.note);
            longest = std::max(longest, held.elapsed());
            if (w.status == NoteWrite::Written)
                break;
            if (w.status == NoteWrite::Conflict) {
                say(QStringLiteral("conflict ") + g);
                return 1;
            }
            say(QStringLiteral("failed ") + g);
            std::string line;
            if (!std::getline(std::cin, line))
                return 1;
        }
        say(QStringLiteral("written %1 %2 %3").arg(g).arg(number).arg(longest));
    }
}

int writeAndHold(NotesDatabase &notes, Engine &engine)
{
    for (int generation = 1; generation <= 2; ++generation) {
        for (int number = 1; number <= 88; ++number) {
            if (generation == 2 && number == 44)
                engine.setBeforeCommit([] {
                    std::puts("held");
                    std::fflush(stdout);
                    for (;;)
                        ::pause();
                });
            const QString g = QString::number(generation);
            const NoteRead read = notes.readNote(number);
            if (!read.ok)
                return 1;
            Note note = read.note;
            note.title = QStringLiteral("title ") + g;
            note.shortText = QStringLiteral("short ") + g;
            note.body = QStringLiteral("body ") + g + QLatin1Char(' ') + QString(20000, QLatin1Char('x'));
            if (notes.writeNote(note, read.note).status != NoteWrite::Written)
                return 1;
        }
    }
    return 1;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    if (argc < 2)
        return 2;
    // Who each command writes as.
    const QByteArray command = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QString user = QStringLiteral("writer");
    if (command == "restore")
        user = QStringLiteral("restorer");
    else if (command == "fill")
        user = QStringLiteral("filler");
    else if (command == "backups" || command == "backup-once" || command == "backup-and-hold")
        user = QStringLiteral("backer");
    else if (command == "edit" && argc > 4)
        user = QString::fromLocal8Bit(argv[4]);
    else if ((command == "restore-once" || command == "restore-as" || command == "hold-marks") && argc > 3)
        user = QString::fromLocal8Bit(argv[3]);
    TestNotesHost host;
    Engine engine;
    Clock clock;
    NotesFileUsers marks;
    NotesSettings settings = notesFor(user, &clock, &marks);
    bool holdNext = false;
    settings.beforeReplacing = [&holdNext] {
        if (!holdNext)
            return;
        std::puts("held");
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    NotesDatabase notes(host, engine, settings);
    notes.useOpened({QString::fromLocal8Bit(argv[1]), host.passwordQuery(0)});
    if (argc == 5 && std::strcmp(argv[2], "restore") == 0)
        return restoreAndHold(notes, holdNext, argv);
    if (argc == 5 && std::strcmp(argv[2], "restore-once") == 0)
        return restoreOnce(notes, argv);
    if (argc == 6 && std::strcmp(argv[2], "restore-as") == 0)
        return restoreAs(notes, marks, clock, argv);
    if (argc == 4 && std::strcmp(argv[2], "copies") == 0)
        return writeCopies(notes, argv);
    if (argc == 4 && std::strcmp(argv[2], "check-copies") == 0)
        return checkCopies(notes, argv);
    if (argc == 5 && std::strcmp(argv[2], "hold-marks") == 0)
        return holdMarks(notes, marks, argv);
    if (argc == 3 && std::strcmp(argv[2], "create") == 0)
        return create(notes);
    if (argc == 4 && std::strcmp(argv[2], "fill") == 0)
        return fill(notes, argv);
    if ((argc == 4 || argc == 6)
        && (std::strcmp(argv[2], "backups") == 0 || std::strcmp(argv[2], "backup-once") == 0
            || std::strcmp(argv[2], "backup-and-hold") == 0))
        return backUp(notes, argc, argv);
    if (argc >= 7 && argc % 2 == 1 && std::strcmp(argv[2], "edit") == 0)
        return edit(notes, argc, argv);
    if (argc == 3 && std::strcmp(argv[2], "keep-writing") == 0)
        return keepWriting(notes);
    return writeAndHold(notes, engine);
}
