#include "notesdb/NotesFileUsers.h"

#include "platform/core/FileSystem.h"
#include "util/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {
const QString kRestoreRecord = QStringLiteral("restored");
const QString kMarkSuffix = QStringLiteral(".user");
// Per user: the last restore that user was told of.
const QString kToldSuffix = QStringLiteral(".restore-told");

QString nameSafe(QString s)
{
    for (QChar &c : s)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return s;
}

// The login name and the time, in UTC; a mark also the note shown and since
// when, and the identity of the program that made it. Older programs read the
// first four lines and leave the rest alone.
QByteArray record(const QString &user, const QDateTime &when)
{
    return (user + QLatin1Char('\n') + when.toUTC().toString(Qt::ISODate) + QLatin1Char('\n')).toUtf8();
}

QByteArray markRecord(const QString &user, const QDateTime &when, int note, const QDateTime &since,
                      const ProcessIdentity &me)
{
    return record(user, when)
           + (QString::number(note) + QLatin1Char('\n') + (note > 0 ? since.toUTC().toString(Qt::ISODate) : QString())
              + QLatin1Char('\n') + me.toText() + QLatin1Char('\n'))
                 .toUtf8();
}

bool readRecord(const QString &path, QString *user, QDateTime *when, int *note = nullptr, QDateTime *since = nullptr,
                ProcessIdentity *owner = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(f.read(4096)).split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return false;
    *user = lines.at(0);
    *when = QDateTime::fromString(lines.at(1), Qt::ISODate);
    if (note)
        *note = lines.size() > 2 ? lines.at(2).toInt() : 0;
    if (since)
        *since = lines.size() > 3 ? QDateTime::fromString(lines.at(3), Qt::ISODate) : QDateTime();
    // Marks of older programs carry no identity: only their age tells.
    if (owner)
        *owner = lines.size() > 4 ? ProcessIdentity::fromText(lines.at(4)) : ProcessIdentity();
    return !user->isEmpty() && when->isValid();
}

}

QString NotesFileUsers::folderFor(const QString &notesFile)
{
    const QFileInfo info(notesFile);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".users");
}

bool NotesFileUsers::soundFolder() const
{
    // Shared by the file's users, so owned by whoever made it: but no link, and
    // not open to everyone's writing without the sticky bit (anyone could forge a mark there).
    const FolderState state = sharedFolderState(m_folder);
    return state == FolderState::Usable || state == FolderState::Missing;
}

bool NotesFileUsers::isStale(const ProcessIdentity &owner, const QDateTime &dated, const QDateTime &now,
                             int staleSeconds)
{
    if (owner.state() == ProcessIdentity::State::Gone)
        return true;
    // A live process that stopped refreshing its mark, or one nobody here can see: the age decides.
    return !dated.isValid() || std::abs(dated.secsTo(now)) >= staleSeconds;
}

void NotesFileUsers::start(const QString &notesFile, const QString &user)
{
    withdraw();
    m_notesFile = notesFile;
    m_folder = folderFor(notesFile);
    m_user = user;
    m_me = ProcessIdentity::current();
    // The user too: a program that acts for two users keeps two marks.
    m_markName = nameSafe(QSysInfo::machineHostName()) + QLatin1Char('-')
                 + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') + nameSafe(user) + kMarkSuffix;
}

bool NotesFileUsers::refresh(const QDateTime &now)
{
    if (m_folder.isEmpty() || !soundFolder())
        return false;
    // Whoever may write the notes file may leave a mark beside it, and read the others'.
    if (!FileSystem::folderExists(m_folder) && FileSystem::makeDirectory(m_folder, 0700) == 0)
        static_cast<void>(FileSystem::shareLike(m_folder, m_notesFile));
    const QString mark = m_folder + QLatin1Char('/') + m_markName;
    // A mark matters only while this program runs: no need to wait for the disk.
    m_marked = FileSystem::replaceFile(mark, markRecord(m_user, now, m_openNote, m_openSince, m_me), -1, false) == 0;
    if (m_marked)
        static_cast<void>(FileSystem::shareLike(mark, m_notesFile));
    return m_marked;
}

void NotesFileUsers::withdraw()
{
    if (m_marked)
        QFile::remove(m_folder + QLatin1Char('/') + m_markName);
    m_marked = false;
}

QList<NotesFileUsers::OtherReader> NotesFileUsers::freshMarks(const QDateTime &now, QList<int> *notes) const
{
    QList<OtherReader> marks;
    if (m_folder.isEmpty() || !soundFolder())
        return marks;
    const QDir folder(m_folder);
    for (const QString &name : FileSystem::entriesMatching(folder, QString(QLatin1Char('*') + kMarkSuffix), QDir::Files)) {
        if (name == m_markName)
            continue;
        OtherReader r;
        QDateTime when;
        int note = 0;
        ProcessIdentity owner;
        if (readRecord(folder.filePath(name), &r.user, &when, &note, &r.since, &owner)
            && !isStale(owner, when, now, kStaleSeconds)) {
            marks.append(r);
            if (notes)
                notes->append(note);
        }
    }
    return marks;
}

QStringList NotesFileUsers::others(const QDateTime &now) const
{
    QStringList users;
    for (const OtherReader &r : freshMarks(now, nullptr))
        if (!users.contains(r.user))
            users << r.user;
    return users;
}

void NotesFileUsers::recordRestore(const QString &user, const QDateTime &now, const QString &from,
                                   const QString &kept) const
{
    const QString path = m_folder + QLatin1Char('/') + kRestoreRecord;
    // Who and when first, as older readers expect; then which backup came back and which kept the file as it was.
    const QByteArray text = record(user, now) + from.toUtf8() + '\n' + kept.toUtf8() + '\n';
    if (!m_folder.isEmpty() && FileSystem::folderExists(m_folder) && soundFolder()
        && FileSystem::replaceFile(path, text) == 0)
        static_cast<void>(FileSystem::shareLike(path, m_notesFile));
}

NotesFileUsers::Restore NotesFileUsers::lastRestore() const
{
    Restore r;
    const QString path = m_folder + QLatin1Char('/') + kRestoreRecord;
    if (m_folder.isEmpty() || !soundFolder() || !readRecord(path, &r.by, &r.when))
        return {};
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(f.read(16384)).split(QLatin1Char('\n'));
        r.from = lines.value(2);
        r.kept = lines.value(3);
    }
    return r;
}

QDateTime NotesFileUsers::restoreTold() const
{
    QString user;
    QDateTime when;
    if (m_folder.isEmpty() || !readRecord(m_folder + QLatin1Char('/') + nameSafe(m_user) + kToldSuffix, &user, &when))
        return {};
    return when;
}

void NotesFileUsers::setRestoreTold(const QDateTime &when) const
{
    const QString path = m_folder + QLatin1Char('/') + nameSafe(m_user) + kToldSuffix;
    if (!m_folder.isEmpty() && FileSystem::folderExists(m_folder) && FileSystem::replaceFile(path, record(m_user, when), -1, false) == 0)
        static_cast<void>(FileSystem::shareLike(path, m_notesFile));
}

void NotesFileUsers::setOpenNote(int number, const QDateTime &now)
{
    if (number == m_openNote)
        return;
    m_openNote = number;
    m_openSince = now;
    if (m_marked)
        static_cast<void>(refresh(now));
}

QList<NotesFileUsers::OtherReader> NotesFileUsers::othersOnNote(int number, const QDateTime &now) const
{
    QList<int> notes;
    const QList<OtherReader> marks = freshMarks(now, &notes);
    QList<OtherReader> readers;
    for (qsizetype i = 0; number > 0 && i < marks.size(); ++i)
        if (notes.at(i) == number)
            readers.append(marks.at(i));
    return readers;
}
