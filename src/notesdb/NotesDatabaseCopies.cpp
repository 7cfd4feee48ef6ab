#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "notesdb/NoteField.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesFileUsers.h"
#include "notesdb/NotesHost.h"
#include "notesdb/NotesIdentity.h"
#include "notesdb/RecordValues.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/ProcessIdentity.h"
#include "util/Clock.h"
#include "util/FileChecks.h"
#include "util/LineEnds.h"
#include "util/SystemText.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RecordValues;

// Copies of the notes file: backups, their checks, restoring one, and who holds the file.

bool NotesDatabase::backupTo(const QString &target, const std::function<bool()> &between, DbError *error)
{
    if (!ensureSession())
        return DbError::report(error, DbOutcome::ObjectClosed);
    // A server's notes are copied note by note into a notes file that carries the server's identity.
    if (isServer()) {
        const Records records = readRecords(error);
        if (records.isEmpty())
            return false;  // the read said why
        const QString identity = fileIdentity();
        if (identity.isEmpty())
            return DbError::report(error, DbOutcome::NotFound, QStringLiteral("GUID"));
        return writeNotesFile(target, records, identity, between, error);
    }
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, false, true, m_connect, error);
    return db && db->backupTo(target, between, error);
}

CopyFacts NotesDatabase::inspectCopy(const QString &file)
{
    CopyFacts facts;
    if (!ensureSession())
        return facts;
    const QString lockFile = FileLock::lockFileFor(file);
    const bool lockExisted = QFileInfo::exists(lockFile);
    {
        // Copies are files, also a server's.
        std::unique_ptr<Database> db = m_engine.session().openDatabase(file, false, true, copyConnect());
        if (db) {
            db->readDefinitionsFresh();
            if (hasNoteFields(*db, m_settings.tableName, nullptr) && db->quickCheck()) {
                if (std::unique_ptr<Cursor> rs = seekNote(*db, 1, false, nullptr)) {
                    rs = db->openCursor(m_settings.tableName, Db::Access::ReadOnly);
                    for (const Note &note : rs ? notesIn(*rs) : QList<Note>())
                        if (!note.shortText.isEmpty() || !note.body.isEmpty())
                            ++facts.notesWithText;
                    facts.sound = rs != nullptr;
                }
            }
            if (facts.sound) {
                for (const Property &p : db->properties())
                    if (p.name.compare(QStringLiteral("GUID"), Qt::CaseInsensitive) == 0)
                        facts.identity = p.value.toString();
                facts.copiedFrom = db->copiedFrom();
            }
        }
    }
    // A look at a copy leaves nothing beside it.
    if (!lockExisted && !FileLock::isHeldExclusively(file))
        QFile::remove(lockFile);
    return facts;
}

QString NotesDatabase::fileIdentity()
{
    if (!ensureSession())
        return {};
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, false, true, m_connect);
    if (!db)
        return {};
    for (const Property &p : db->properties())
        if (p.name.compare(QStringLiteral("GUID"), Qt::CaseInsensitive) == 0)
            return p.value.toString();
    return {};
}

bool NotesDatabase::isCopyOfThisFile(const CopyFacts &facts)
{
    if (!facts.sound)
        return false;
    const QString identity = fileIdentity();
    // A server's copies are known by its identity alone: it has no file name.
    if (isServer())
        return !identity.isEmpty() && identity == facts.identity;
    if (!identity.isEmpty() && !facts.identity.isEmpty() && identity != facts.identity)
        return false;
    // A copy of the file under another name (same identity) is another file.
    const QString real = QFileInfo(m_file).canonicalFilePath();
    return facts.copiedFrom.isEmpty()
           || QFileInfo(facts.copiedFrom).fileName() == QFileInfo(real.isEmpty() ? m_file : real).fileName();
}

QStringList NotesDatabase::usersWithANoteOpen()
{
    QStringList holders;
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, false, true, m_connect);
    std::unique_ptr<Cursor> rs = db ? db->openCursor(m_settings.tableName, Db::Access::ReadOnly) : nullptr;
    if (!rs)
        return holders;
    const QDateTime now = m_clock->now();
    // The marks older versions keep in the records; only those fields are read.
    const QList<int> at = {rs->fieldPosition(field(NoteField::Locked)), rs->fieldPosition(field(NoteField::LockedBy)),
                           rs->fieldPosition(field(NoteField::LockedSince)),
                           rs->fieldPosition(field(NoteField::Signature))};
    rs->readFieldsOnly(at);
    const int count = rs->recordCount();
    for (int n = 0; n < count; ++n) {
        const QString by = textOf(rs->valueAt(at[1]));
        const qint64 since = rs->valueAt(at[2]).toLongLong();
        if (rs->valueAt(at[0]).toBool() && !by.isEmpty() && by != m_settings.userName
            && freshMark(rs->valueAt(at[3]), since, now) && !holders.contains(by))
            holders << by;
        if (!rs->moveNext())
            break;
    }
    return holders;
}

NotesDatabase::RestoreAnswer NotesDatabase::mayRestoreFrom(const QString &source,
                                                          const std::function<void()> &whileWaiting)
{
    RestoreAnswer answer;
    if (!QFileInfo::exists(source)) {
        answer.refusal = RestoreAnswer::Refusal::BackupGone;
        return answer;
    }
    if (!isCopyOfThisFile(inspectCopy(source))) {
        answer.refusal = RestoreAnswer::Refusal::NotACopyOfThisFile;
        return answer;
    }
    // Everyone who has the notes open, with a note or without, must have left them.
    if (isServer()) {
        const QDeadlineTimer ending(kSessionsEndingMs);
        answer.holders = othersOnServer();
        while (!answer.holders.isEmpty() && !ending.hasExpired()) {
            const QDeadlineTimer nextLook(50);
            do {
                if (whileWaiting)
                    whileWaiting();
                QThread::msleep(whileWaiting ? 10 : 50);
            } while (!nextLook.hasExpired());
            answer.holders = othersOnServer();
        }
    } else {
        if (NotesFileUsers *const users = marks())
            answer.holders = users->others(m_clock->now());
        if (ensureSession()) {
            for (const QString &user : usersWithANoteOpen())
                if (!answer.holders.contains(user))
                    answer.holders << user;
        }
    }
    if (!answer.holders.isEmpty())
        answer.refusal = RestoreAnswer::Refusal::InUse;
    return answer;
}

bool NotesDatabase::restoreFrom(const QString &source, DbError *error, QStringList *holders, const QString &kept)
{
    if (m_readOnly)
        return DbError::report(error, DbOutcome::ReadOnly);
    if (!ensureSession())
        return DbError::report(error, DbOutcome::ObjectClosed);
    const RestoreAnswer answer = mayRestoreFrom(source);
    switch (answer.refusal) {
    case RestoreAnswer::Refusal::None:
        break;
    case RestoreAnswer::Refusal::BackupGone: {
        // Named as gone (removed meanwhile), not as a damaged file.
        DbError e = DbError::make(DbOutcome::FileNotFound, source);
        e.systemError = ENOENT;
        return DbError::report(error, e);
    }
    case RestoreAnswer::Refusal::NotACopyOfThisFile:
        return DbError::report(error, DbOutcome::NotADatabase, source);
    case RestoreAnswer::Refusal::InUse:
        if (holders)
            *holders = answer.holders;
        return DbError::report(error, DbOutcome::FileLocked, m_file);
    }
    if (isServer()) {
        // The server asks again inside the transaction that replaces the notes.
        const Records records = readRecordsFromCopy(source, error);
        return !records.isEmpty()
               && replaceServerNotes(records, error, holders, {m_settings.userName, m_clock->now().toUTC(), source, kept});
    }
    // The real file is replaced: a symlink to it stays a symlink.
    const QString real = QFileInfo(m_file).canonicalFilePath();
    if (real.isEmpty())
        return DbError::report(error, DbOutcome::FileNotFound, m_file);
    // Held exclusively for the whole replacement: nobody reads or writes meanwhile.
    FileLock lock;
    if (!lock.acquire(m_file, FileLock::Mode::Exclusive, m_engine.lockTimeout()))
        return DbError::report(error, DbOutcome::FileLocked, m_file);
    // A journal left by a writer that died belongs to the old file, not to the new one.
    if (QFileInfo::exists(real + QStringLiteral("-journal")))
        return DbError::report(error, DbOutcome::FileLocked, m_file);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        DbError e = DbError::make(DbOutcome::CannotOpen, source);
        e.systemError = QFileInfo::exists(source) ? EACCES : ENOENT;
        return DbError::report(error, e);
    }
    // Built beside the notes file and renamed over it, with the old file's permissions:
    // the old file or the new one, never half of either. Its name says who built it,
    // so a start after a kill finds it and nothing else.
    const QString building = replacementName(real, ProcessIdentity::current());
    QFile::remove(building);  // only this very process could have left one of this name
    const int written = FileSystem::replaceFileVia(real, building, in.readAll(), -1, true, m_settings.beforeReplacing);
    if (written != 0) {
        DbError e = DbError::make(DbOutcome::ReadWriteFailed);
        e.systemError = written;
        return DbError::report(error, e);
    }
    FileSystem::syncFolder(QFileInfo(real).absolutePath());
    if (NotesFileUsers *const users = marks())
        users->recordRestore(m_settings.userName, m_clock->now(), source, kept);
    return true;
}

QString NotesDatabase::replacementName(const QString &realFile, const ProcessIdentity &builder)
{
    const QFileInfo info(realFile);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".restore-%1-%2.part")
                                                     .arg(builder.pid)
                                                     .arg(builder.started));
}

int NotesDatabase::clearRestoreLeftovers()
{
    // A restore killed part-way leaves its half-built replacement beside the file,
    // under a name that says which process built it. Only while nobody holds the
    // file can none be in the making; a file of any other name is never touched.
    const QString real = QFileInfo(m_file).canonicalFilePath();
    if (real.isEmpty() || m_readOnly)
        return 0;
    FileLock lock;
    if (!lock.acquire(m_file, FileLock::Mode::Exclusive, 0))
        return 0;
    const QFileInfo info(real);
    int removed = 0;
    const QString head = QLatin1Char('.') + info.fileName() + QStringLiteral(".restore-");
    const QString tail = QStringLiteral(".part");
    const QStringList names = FileSystem::entriesMatching(info.dir(), QString(head + QLatin1Char('*') + tail),
                                                          QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    const auto digitsAlone = [](QStringView s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    for (const QString &name : names) {
        // ".<file>.restore-<pid>-<start>.part", named by replacementName.
        if (!name.startsWith(head) || !name.endsWith(tail) || name.size() < head.size() + tail.size())
            continue;
        const QStringView numbers = QStringView(name).mid(head.size(), name.size() - head.size() - tail.size());
        const qsizetype dash = numbers.indexOf(QLatin1Char('-'));
        if (dash < 0 || !digitsAlone(numbers.left(dash)) || !digitsAlone(numbers.mid(dash + 1)))
            continue;
        // Its builder must be gone; here that is certain unless the same process still runs.
        ProcessIdentity builder = ProcessIdentity::of(numbers.left(dash).toLongLong());
        builder.started = numbers.mid(dash + 1).toULongLong();
        const QString path = info.dir().filePath(name);
        if (builder.state() == ProcessIdentity::State::Running || path != replacementName(real, builder))
            continue;
        if (QFile::remove(path)) {
            qInfo("Removed %s, left by a restore that did not end.", qPrintable(path));
            ++removed;
        }
    }
    return removed;
}

QByteArray NotesDatabase::fileStamp() const
{
    if (isServer())
        return serverStamp();
    // Closing this descriptor cannot drop a lock SQLite holds on it: no connection of ours has the file open.
    const QByteArray name = QFile::encodeName(m_file);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return {};
    QByteArray stamp;
    QDataStream out(&stamp, QIODevice::WriteOnly);
    out << quint64(st.st_dev) << quint64(st.st_ino) << qint64(st.st_size) << qint64(st.st_mtim.tv_sec)
        << qint64(st.st_mtim.tv_nsec);
    // SQLite's change counter (bytes 24..27 of the header) moves with every
    // write, also where the file system's times are coarse (network shares).
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        char counter[4] = {};
        if (::pread(fd, counter, sizeof counter, 24) == static_cast<ssize_t>(sizeof counter))
            out.writeRawData(counter, sizeof counter);
        ::close(fd);
    }
    return stamp;
}
