/*
 * Keeps recovery copies on disk through one background writer and reads them back when a notes
 * file is opened. submit() and discard() put a Job into m_pending keyed by file name, so a later
 * job for the same note replaces an earlier one. run() takes the jobs one at a time, either
 * writing the copy or removing its file, and reports each write with a queued copyWritten. flush()
 * waits on m_idle until the map is empty and no job is in hand, while writeNow() drops a pending
 * job, flushes, then writes on the caller's thread. Each folder is checked to be private before
 * use, and odd ones are recorded through noteOdd() for takeOddFolders().
 */
#include "notesdb/RecoveryStore.h"

#include "platform/core/CheckedFile.h"
#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

RecoveryStore::RecoveryStore(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder)
{
}

RecoveryStore::~RecoveryStore()
{
    {
        // m_stop is set under the lock so run() cannot miss it between its check and its wait.
        // run() still handles every pending job before returning, and join() waits for that.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

QString RecoveryStore::fallbackFolder()
{
    // The user id in the name keeps each user's fallback folder apart in a shared temporary
    // folder.
    return QDir::tempPath() + QStringLiteral("/quillbox-recovery-") + QString::number(::getuid());
}

void RecoveryStore::submit(const RecoveryCopy &copy, const Note &stored)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Replaces any job for the same file that the writer has not taken yet.
        m_pending[copy.fileName()] = Job{copy, stored};
        startWriter();
    }
    // Notified after the lock is released, so the woken writer does not block on it straight away.
    m_wake.notify_all();
}

void RecoveryStore::discard(const QString &notesFile, int number)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending[RecoveryCopy::fileName(notesFile, number)] = Job{};
        startWriter();
    }
    m_wake.notify_all();
}

void RecoveryStore::startWriter()
{
    // Started by the first copy: most starts write none, and a start need not wait for a thread.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void RecoveryStore::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Both conditions are needed: an empty map alone could mean a job is still being written.
    m_idle.wait(lock, [this] { return m_pending.isEmpty() && !m_working; });
}

void RecoveryStore::run()
{
    for (;;) {
        QString name;
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Cleared and announced before every wait, so a flush() waiting on the job just
            // finished wakes up.
            m_working = false;
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stop || !m_pending.isEmpty(); });
            if (m_pending.isEmpty())
                return;  // stopping, with nothing left to write
            // QMap orders by key, so pending jobs run in file-name order, not in submission order;
            // only the latest job per name is kept.
            name = m_pending.firstKey();
            job = m_pending.take(name);
            m_working = true;
        }
        const QString path = m_folder + QLatin1Char('/') + name;
        // Converted outside the lock; sameAs() needs the body with LF line ends.
        if (job.copy)
            job.copy->makePlain();
        if (!job.copy || job.copy->sameAs(job.stored)) {
            // Back to what is stored, or stored: nothing left to recover.
            if (privateFolderState(m_folder) == FolderState::Usable && QFile::remove(path))
                FileSystem::syncFolder(m_folder);
            continue;
        }
        QString written;
        // write() creates the folder when it is missing; the result is 0 or an errno value.
        const int error = write(m_folder, *job.copy, &written);
        const QString notesFile = job.copy->notesFile;
        const int number = job.copy->mine.number;
        // Queued so the signal is emitted on this object's thread, not the writer's. The values
        // are copied into the lambda because job is overwritten on the next pass.
        QMetaObject::invokeMethod(
            this, [this, notesFile, number, error] { emit copyWritten(notesFile, number, error); },
            Qt::QueuedConnection);
    }
}

void RecoveryStore::noteOdd(const QString &path, FolderState state, const QString &movedTo)
{
    {
        std::lock_guard<std::mutex> lock(m_oddMutex);
        // A path already named is not named again, unless this time it was moved aside.
        if (m_oddSeen.contains(path) && movedTo.isEmpty())
            return;
        m_oddSeen << path;
        m_odd.append(OddFolder{path, state, movedTo});
    }
    // Queued because noteOdd() also runs on the writer thread.
    QMetaObject::invokeMethod(this, [this] { emit oddFolderFound(); }, Qt::QueuedConnection);
}

QList<RecoveryStore::OddFolder> RecoveryStore::takeOddFolders()
{
    std::lock_guard<std::mutex> lock(m_oddMutex);
    // Hands back everything gathered and leaves the list empty.
    return std::exchange(m_odd, {});
}

bool RecoveryStore::usable(const QString &folder, bool make)
{
    const FolderState state = privateFolderState(folder);
    // For example, usable(folder, false) on a missing folder returns false without creating or
    // reporting anything.
    if (state == FolderState::Usable)
        return true;
    if (state == FolderState::Missing && !make)
        return false;
    FolderState found = FolderState::Missing;
    QString aside;
    // makePrivateFolder reports what it found under the name and where an odd entry was moved;
    // only states other than Missing and Usable are named.
    const bool made = makePrivateFolder(folder, &found, &aside);
    if (found != FolderState::Missing && found != FolderState::Usable)
        noteOdd(folder, found, aside);
    return made;
}

QString RecoveryStore::fallbackForWriting()
{
    const QString plain = fallbackFolder();
    if (usable(plain, true))
        return plain;
    // Another user's folder under this user's name stays where it is: a fresh one of a name nobody can foresee.
    for (const QString &other : fallbacksForReading())
        if (other != plain)
            return other;
    QByteArray pattern = QFile::encodeName(plain) + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return QFile::decodeName(pattern);
}

QStringList RecoveryStore::fallbacksForReading()
{
    QStringList folders;
    const QString plain = fallbackFolder();
    // make is false, so reading never creates the plain fallback folder.
    if (usable(plain, false))
        folders << plain;
    const QFileInfo base(plain);
    const QDir temp = base.dir();
    for (const QString &name : FileSystem::entriesMatching(temp, QString(base.fileName() + QStringLiteral(".??????")),
                                                           QDir::AllEntries | QDir::System | QDir::Hidden)) {
        const QString path = temp.filePath(name);
        // Only folders this user made: nobody else can make one owned by this user.
        if (privateFolderState(path) == FolderState::Usable)
            folders << path;
    }
    return folders;
}

int RecoveryStore::write(const QString &folder, const RecoveryCopy &copy, QString *path)
{
    if (!usable(folder, true))
        return FileSystem::factsOf(folder).exists ? ENOTDIR : EACCES;
    *path = folder + QLatin1Char('/') + copy.fileName();
    // The file gets mode 0600, and the folder sync that follows makes the new entry durable too.
    const int error = FileSystem::replaceFile(*path, copy.encode(), 0600);
    if (error == 0)
        FileSystem::syncFolder(folder);
    return error;
}

QString RecoveryStore::writeNow(const RecoveryCopy &copy, int *error, bool fallback)
{
    // A copy waiting for the thread is older than this one.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Dropped before flush(), so the writer cannot later replace this copy with the older one;
        // flush() then waits for any job already in hand.
        m_pending.remove(copy.fileName());
    }
    flush();
    QString path;
    *error = write(m_folder, copy, &path);
    if (*error != 0 && fallback) {
        // When the fallback also fails, or none can be found, the caller gets the data folder's
        // errno.
        const int first = *error;
        const QString other = fallbackForWriting();
        *error = other.isEmpty() ? first : write(other, copy, &path);
        if (*error != 0)
            *error = first;
    }
    return *error == 0 ? path : QString();
}

RecoveryStore::Read RecoveryStore::readCopy(const QString &path)
{
    Read r;
    r.aside.path = path;
    // A link is no copy Quillbox wrote: it is not followed.
    if (FileSystem::factsOf(path).link) {
        r.aside.fault = Fault::NotAFile;
        return r;
    }
    // CheckedFile enforces the size limit. The size is recorded even on failure, for the set-aside
    // report.
    CheckedFile::Contents read = CheckedFile::read(path, kLargestCopyBytes);
    r.aside.size = read.size;
    if (!read.ok()) {
        r.aside.fault = read.state == CheckedFile::State::NotAFile ? Fault::NotAFile
                        : read.state == CheckedFile::State::TooLarge ? Fault::TooLarge
                                                                     : Fault::Unreadable;
        r.aside.error = read.error;
        return r;
    }
    const QByteArray &bytes = read.bytes;
    QString why;
    if (!RecoveryCopy::decode(bytes, &r.copy, &why)) {
        r.aside.detail = why;
        return r;
    }
    // The file name must be the one its own contents produce; for example, a copy holding note 7
    // that is found under note 8's name is rejected.
    if (r.copy.fileName() != QFileInfo(path).fileName()) {
        r.aside.detail = QStringLiteral("its name is not that of the note it holds");
        return r;
    }
    r.copy.path = path;
    r.ok = true;
    return r;
}

RecoveryStore::Aside RecoveryStore::moveAside(const QString &path, Fault fault, const QString &detail, qint64 size)
{
    Aside aside{path, QString(), fault, detail, size};
    // Never deleted without the user's word: moved aside, and named, into
    // damaged/ of its own folder (a rename never crosses file systems).
    const QString folder = QFileInfo(path).absolutePath();
    const QString damaged = folder + QStringLiteral("/damaged");
    // The source folder must already be private and is never created here; damaged/ is created
    // when missing.
    if (!usable(folder, false) || !usable(damaged, true))
        return aside;
    QString target = damaged + QLatin1Char('/') + QFileInfo(path).fileName();
    // An earlier one of the same name stays too.
    for (int n = 2; FileSystem::factsOf(target).exists; ++n)
        target = damaged + QLatin1Char('/') + QFileInfo(path).fileName() + QStringLiteral(".%1").arg(n);
    // movedTo stays empty when rename fails, which tells the caller the file is still at path.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0) {
        aside.movedTo = target;
        FileSystem::syncFolder(QFileInfo(path).absolutePath());
    }
    return aside;
}

QList<RecoveryCopy> RecoveryStore::copiesFor(const QString &notesFile, QList<Aside> *setAside)
{
    QList<RecoveryCopy> copies;
    QStringList folders;
    // A start with no copies does no more than a look or two.
    if (usable(m_folder, false))
        folders << m_folder;
    folders << fallbacksForReading();
    for (const QString &folderPath : std::as_const(folders)) {
        const QDir folder(folderPath);
        // A copy killed while it was written left only its temporary file: the copy before it stands.
        for (const QString &name :
             FileSystem::entriesMatching(folder, u"*.recovery.??????", QDir::Files | QDir::Hidden))
            if (const FileSystem::PathFacts f = FileSystem::factsOf(folder.filePath(name)); !f.link && !f.folder)
                QFile::remove(folder.filePath(name));
        // Every kind of entry: a FIFO or a folder under a copy's name is set aside too.
        for (const QString &name :
             FileSystem::entriesMatching(folder, u"*.recovery", QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            // readCopy never moves anything; the move for each failure happens here.
            const Read r = readCopy(folder.filePath(name));
            if (!r.ok) {
                Aside aside = moveAside(r.aside.path, r.aside.fault, r.aside.detail, r.aside.size);
                aside.error = r.aside.error;
                if (setAside)
                    setAside->append(aside);
                continue;
            }
            // Copies of other notes files stay until those files are opened.
            if (r.copy.notesFile == notesFile)
                copies.append(r.copy);
        }
    }
    // Newest first by changedAt, which every copy holds in UTC.
    std::sort(copies.begin(), copies.end(),
              [](const RecoveryCopy &a, const RecoveryCopy &b) { return a.changedAt > b.changedAt; });
    return copies;
}

RecoveryStore::Aside RecoveryStore::setAside(const RecoveryCopy &copy, Fault fault)
{
    return moveAside(copy.path, fault, QString(), copy.size);
}

void RecoveryStore::remove(const RecoveryCopy &copy)
{
    // Nothing is removed for a copy that was never read from disk, or whose folder is no longer
    // private.
    if (copy.path.isEmpty() || privateFolderState(QFileInfo(copy.path).absolutePath()) != FolderState::Usable)
        return;
    if (QFile::remove(copy.path))
        FileSystem::syncFolder(QFileInfo(copy.path).absolutePath());
}
