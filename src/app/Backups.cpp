#include "app/Backups.h"

#include "notesdb/NotesDatabase.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "util/Clock.h"
#include "util/UserFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {
const QString kPrefix = QStringLiteral("quillbox-");
const QString kStamp = QStringLiteral("yyyy-MM-dd-HHmmss");
const QString kSuffix = QStringLiteral(".MDB");

// The length of the part of name that is a copy under way
// (".quillbox-2026-01-02-030405.MDB-<pid><partSuffix>"), or 0 when it starts with none.
qsizetype copyNameLength(QStringView name, QStringView partSuffix)
{
    // '#' stands for a digit; the stamp is kStamp's.
    const QStringView shape = u".quillbox-####-##-##-######.MDB-";
    if (name.size() < shape.size())
        return 0;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const bool fits = shape[i] == QLatin1Char('#') ? name[i].isDigit() && name[i].unicode() < 128 : name[i] == shape[i];
        if (!fits)
            return 0;
    }
    qsizetype end = shape.size();
    while (end < name.size() && name[end].isDigit() && name[end].unicode() < 128)
        ++end;
    if (end == shape.size() || !name.mid(end).startsWith(partSuffix))
        return 0;
    return end + partSuffix.size();
}

// A folder we may make files in, that is no link to somewhere else.
bool usableFolder(const QString &folder)
{
    // Shared with the file's other users: no link, and not open to everyone's writing unless sticky.
    if (const FolderState state = sharedFolderState(folder); state != FolderState::Usable && state != FolderState::Missing)
        return false;
    if (FileSystem::folderExists(folder))
        return QFileInfo(folder).isWritable();
    const QFileInfo parent(QFileInfo(folder).absolutePath());
    return parent.isDir() && parent.isWritable();
}

// What a copy leaves under its name: the copy, the file a server's copy is built in, and what
// SQLite and the engine keep beside each.
QStringList copyFiles(const QString &path)
{
    const QString building = NotesDatabase::buildingFileFor(path);
    return {path, path + QStringLiteral("-journal"), FileLock::lockFileFor(path),
            building, building + QStringLiteral("-journal"), FileLock::lockFileFor(building)};
}

void removeCopy(const QString &path, bool logged = false)
{
    for (const QString &file : copyFiles(path))
        if (QFile::remove(file) && logged)
            qInfo("Removed %s, left by a backup that did not end.", qPrintable(file));
}

// The hidden name a copy is written under until it is whole: the backup's name and the writer's pid.
QString partName(const QString &backupName, qint64 pid)
{
    return QLatin1Char('.') + backupName + QLatin1Char('-') + QString::number(pid) + QLatin1String(Backups::kPartSuffix);
}
}

QString Backups::folderBeside(const QString &notesFile)
{
    return QFileInfo(notesFile).absolutePath() + QStringLiteral("/backups");
}

void Backups::setNotesFile(const QString &notesFile, const QString &dataFolder)
{
    const QFileInfo file(notesFile);
    // A server has no folder beside it: its backups are this user's, named for the server's database.
    if (NotesDatabase::namesServer(notesFile)) {
        m_private = true;
        m_folder = dataFolder + QStringLiteral("/backups/") + NotesDatabase::serverFolderName(notesFile);
        return;
    }
    const QString beside = folderBeside(notesFile);
    m_private = false;
    if (usableFolder(beside)) {
        m_folder = beside;
        return;
    }
    m_private = true;
    // A folder of the file's own: backups of two files never mix.
    const QByteArray hash = QCryptographicHash::hash(notesFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    m_folder = dataFolder + QStringLiteral("/backups/") + file.completeBaseName() + QLatin1Char('-')
               + QString::fromLatin1(hash);
}

QDateTime Backups::timeOf(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    if (!name.startsWith(kPrefix) || !name.endsWith(kSuffix) || name.size() != kPrefix.size() + kStamp.size() + kSuffix.size())
        return {};
    return QDateTime::fromString(name.mid(kPrefix.size(), kStamp.size()), kStamp);
}

QStringList Backups::files() const
{
    QStringList names;
    // Nothing is read from (or removed in) a folder that is not what it should be.
    const FolderState state = m_private ? privateFolderState(m_folder) : sharedFolderState(m_folder);
    if (state != FolderState::Usable)
        return names;
    // Regular files only: a link in the folder is nobody's backup, and never removed.
    const QStringList found = FileSystem::entriesMatching(QDir(m_folder), QString(kPrefix + QLatin1Char('*') + kSuffix),
                                                          QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::Reversed);
    for (const QString &name : found)
        if (timeOf(name).isValid())
            names << QDir(m_folder).filePath(name);
    return names;
}

bool Backups::isBackup(const QString &path) const
{
    return m_notes.isCopyOfThisFile(m_notes.inspectCopy(path));
}

QList<Backups::Entry> Backups::list(int *unreadable) const
{
    QList<Entry> entries;
    if (unreadable)
        *unreadable = 0;
    if (FileSystem::folderExists(m_folder) && !QFileInfo(m_folder).isReadable()) {
        if (unreadable)
            *unreadable = EACCES;
        return entries;
    }
    for (const QString &path : files()) {
        const CopyFacts facts = m_notes.inspectCopy(path);
        if (m_notes.isCopyOfThisFile(facts))
            entries.append({path, timeOf(path), QFileInfo(path).size(), facts.notesWithText});
    }
    return entries;
}

bool Backups::due(const QDateTime &now) const
{
    if (keep <= 0)
        return false;
    // Only a sound backup made on this very day counts: not a damaged file, nor one dated ahead.
    for (const QString &path : files()) {
        const QDate made = timeOf(path).date();
        if (made == now.date() && isBackup(path))
            return false;
        if (made < now.date())
            break;
    }
    return true;
}

int Backups::clearLeftovers()
{
    int removed = 0;
    const QDir folder(m_folder);
    const QString partSuffix = QLatin1String(kPartSuffix);
    // Only names this program gives: a backup's name and the writer's pid, hidden, and what SQLite and the
    // engine keep beside such a copy. Any other file stays.
    for (const QString &name :
         FileSystem::entriesMatching(folder, QString(QLatin1Char('.') + kPrefix + QLatin1Char('*') + partSuffix + QLatin1Char('*')),
                                     QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const qsizetype partLength = copyNameLength(name, partSuffix);
        if (partLength == 0)
            continue;
        const QString part = folder.filePath(name.left(partLength));
        if (!copyFiles(part).contains(folder.filePath(name)))
            continue;
        if (!QFileInfo::exists(folder.filePath(name)))
            continue;  // gone with an earlier one of its files
        // Its writer holds its lock while it lives.
        FileLock writer;
        if (!writer.acquire(part, FileLock::Mode::Exclusive, 0))
            continue;
        writer.release();
        removeCopy(part, true);
        ++removed;
    }
    return removed;
}

bool Backups::backUpNow(const std::function<bool()> &between, DbError *error, QString *made, const QString &spared)
{
    FolderState found = FolderState::Missing;
    QString aside;
    if (m_private && !makePrivateFolder(m_folder, &found, &aside)) {
        // This user's own backups go nowhere another hand could reach.
        DbError e = DbError::make(DbOutcome::CannotOpen, m_folder);
        e.systemError = EACCES;
        return DbError::report(error, e);
    }
    if (!aside.isEmpty())
        qWarning("The backup folder %s was not this user's alone; it was moved to %s.", qPrintable(m_folder),
                 qPrintable(aside));
    if (!FileSystem::folderExists(m_folder)) {
        QDir().mkpath(QFileInfo(m_folder).absolutePath());
        // Those who may write the notes file may also find its backups.
        if (FileSystem::makeDirectory(m_folder, 0700) == 0)
            static_cast<void>(FileSystem::shareLike(m_folder, m_notes.fileName()));
    }
    QDateTime when = m_notes.clock().now();
    QString target;
    // Two backups within one second get the next second's name.
    do {
        target = QDir(m_folder).filePath(kPrefix + when.toString(kStamp) + kSuffix);
        when = when.addSecs(1);
    } while (QFileInfo::exists(target));
    // Written under a hidden name and renamed once whole: a kill leaves no file that looks like a backup.
    const QString part =
        QDir(m_folder).filePath(partName(QFileInfo(target).fileName(), QCoreApplication::applicationPid()));
    removeCopy(part);
    FileLock writing;
    if (!writing.acquire(part, FileLock::Mode::Exclusive, 0)) {
        DbError e = DbError::make(DbOutcome::CannotOpen, part);
        e.systemError = QFileInfo(m_folder).isWritable() ? EIO : EACCES;
        return DbError::report(error, e);
    }
    bool ok = m_notes.backupTo(part, between, error);
    if (ok) {
        static_cast<void>(FileSystem::shareLike(part, m_notes.fileName()));
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
            DbError e = DbError::make(DbOutcome::ReadWriteFailed);
            e.systemError = errno;
            ok = DbError::report(error, e);
        } else {
            FileSystem::syncFolder(m_folder);
        }
    }
    writing.release();
    removeCopy(part);
    if (!ok)
        return false;
    if (made)
        *made = target;
    rotate({target, spared});
    return true;
}

void Backups::rotate(const QStringList &spared)
{
    if (keep <= 0)
        return;
    // Only sound backups of this file count; older ones beyond the number kept go,
    // but never a spared one: the backup just made, the one a restore brings back.
    const QDateTime now = m_notes.clock().now();
    int sound = 0;
    for (const QString &path : files()) {
        const bool isSpared = spared.contains(path);
        // One dated ahead (another clock) counts for nothing and stays.
        if ((!isSpared && timeOf(path) > now) || !isBackup(path))
            continue;
        if (++sound > keep && !isSpared) {
            removeCopy(path);
            qInfo("Removed the backup %s: %d newer ones are kept.", qPrintable(path), keep);
        }
    }
}
