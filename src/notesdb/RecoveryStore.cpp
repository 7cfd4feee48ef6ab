#include "notesdb/RecoveryStore.h"

#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <unistd.h>

RecoveryStore::RecoveryStore(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder)
{
    m_thread = std::thread([this] { run(); });
}

RecoveryStore::~RecoveryStore()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QString RecoveryStore::fallbackFolder()
{
    return QDir::tempPath() + QStringLiteral("/quillbox-recovery-") + QString::number(::getuid());
}

void RecoveryStore::submit(const RecoveryCopy &copy, const Note &stored)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending[copy.fileName()] = Job{copy, stored};
    }
    m_wake.notify_all();
}

void RecoveryStore::discard(const QString &notesFile, int number)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending[RecoveryCopy::fileName(notesFile, number)] = Job{};
    }
    m_wake.notify_all();
}

void RecoveryStore::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.isEmpty() && !m_working; });
}

void RecoveryStore::run()
{
    for (;;) {
        QString name;
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_working = false;
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stop || !m_pending.isEmpty(); });
            if (m_pending.isEmpty())
                return;  // stopping, with nothing left to write
            name = m_pending.firstKey();
            job = m_pending.take(name);
            m_working = true;
        }
        const QString path = m_folder + QLatin1Char('/') + name;
        if (!job.copy || job.copy->sameAs(job.stored)) {
            // Back to what is stored, or stored: nothing left to recover.
            if (QFile::remove(path))
                FileSystem::syncFolder(m_folder);
            continue;
        }
        QString written;
        const int error = write(m_folder, *job.copy, &written);
        const QString notesFile = job.copy->notesFile;
        const int number = job.copy->mine.number;
        QMetaObject::invokeMethod(
            this, [this, notesFile, number, error] { emit copyWritten(notesFile, number, error); },
            Qt::QueuedConnection);
    }
}

int RecoveryStore::write(const QString &folder, const RecoveryCopy &copy, QString *path) const
{
    if (!FileSystem::folderExists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (const int made = FileSystem::makeDirectory(folder, 0700); made != 0 && !FileSystem::folderExists(folder))
            return made;
    }
    *path = folder + QLatin1Char('/') + copy.fileName();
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
        m_pending.remove(copy.fileName());
    }
    flush();
    QString path;
    *error = write(m_folder, copy, &path);
    if (*error != 0 && fallback) {
        const int first = *error;
        *error = write(fallbackFolder(), copy, &path);
        if (*error != 0)
            *error = first;
    }
    return *error == 0 ? path : QString();
}

QList<RecoveryCopy> RecoveryStore::copiesFor(const QString &notesFile, QStringList *damaged)
{
    QList<RecoveryCopy> copies;
    for (const QString &folderPath : {m_folder, fallbackFolder()}) {
        // A start with no copies does no more than this one look.
        if (!FileSystem::folderExists(folderPath))
            continue;
        const QDir folder(folderPath);
        // A copy killed while it was written left only its temporary file: the copy before it stands.
        for (const QString &name : folder.entryList({QStringLiteral("*.recovery.??????")}, QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(name));
        for (const QString &name : folder.entryList({QStringLiteral("*.recovery")}, QDir::Files)) {
            const QString path = folder.filePath(name);
            QFile file(path);
            RecoveryCopy copy;
            QString why;
            bool read = file.open(QIODevice::ReadOnly) && RecoveryCopy::decode(file.readAll(), &copy, &why);
            if (read && copy.fileName() != name) {
                read = false;
                why = QStringLiteral("its name is not that of the note it holds");
            }
            if (!read) {
                // Never deleted without the user's word: moved aside, and named.
                QDir().mkpath(damagedFolder());
                const QString aside = damagedFolder() + QLatin1Char('/') + name;
                QFile::remove(aside);
                if (QFile::rename(path, aside) && damaged)
                    *damaged << aside + QStringLiteral(" (") + why + QLatin1Char(')');
                continue;
            }
            copy.path = path;
            // Copies of other notes files stay until those files are opened.
            if (copy.notesFile == notesFile)
                copies.append(copy);
        }
    }
    std::sort(copies.begin(), copies.end(),
              [](const RecoveryCopy &a, const RecoveryCopy &b) { return a.changedAt > b.changedAt; });
    return copies;
}

void RecoveryStore::remove(const RecoveryCopy &copy)
{
    if (!copy.path.isEmpty() && QFile::remove(copy.path))
        FileSystem::syncFolder(QFileInfo(copy.path).absolutePath());
}
