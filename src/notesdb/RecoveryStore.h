#pragma once

#include "notesdb/RecoveryCopy.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The recovery copies of one user: in recovery/ of the data folder, readable
// by the owner only, each written whole or not at all (a temporary file,
// flushed, renamed, the folder flushed). Copies are written by a thread of
// their own, so no key ever waits for one; a copy still waiting when the next
// of the same note comes is replaced by it, not queued.
class RecoveryStore : public QObject
{
    Q_OBJECT
public:
    // folder: recovery/ of the data folder.
    explicit RecoveryStore(const QString &folder, QObject *parent = nullptr);
    ~RecoveryStore() override;

    QString folder() const { return m_folder; }
    QString damagedFolder() const { return m_folder + QStringLiteral("/damaged"); }

    // Writes the copy soon, beside the window's thread; when the copy says no
    // more than stored, the note's copy goes instead.
    void submit(const RecoveryCopy &copy, const Note &stored);
    // The note's copy goes (it was written to the notes file).
    void discard(const QString &notesFile, int number);
    // Waits until every copy asked for is written or gone.
    void flush();

    // Writes the copy now, in this thread (quitting): its path, or empty with
    // the errno in *error. A folder of its own in the temporary folder is
    // tried when fallback is set and the data folder will not take it.
    QString writeNow(const RecoveryCopy &copy, int *error, bool fallback = false);
    // The temporary folder's stand-in for recovery/, when the data folder took nothing.
    static QString fallbackFolder();

    // The copies of notesFile, newest first; copies that cannot be read are
    // moved to damaged/ and named in *damaged. Nothing is even listed when
    // the folder does not exist.
    QList<RecoveryCopy> copiesFor(const QString &notesFile, QStringList *damaged);
    void remove(const RecoveryCopy &copy);

signals:
    // A copy was written (error 0) or could not be (its errno), for one note.
    void copyWritten(const QString &notesFile, int number, int error);

private:
    struct Job
    {
        std::optional<RecoveryCopy> copy;  // none: remove
        Note stored;
    };
    void run();
    int write(const QString &folder, const RecoveryCopy &copy, QString *path) const;

    QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QMap<QString, Job> m_pending;  // by file name
    bool m_working = false;
    bool m_stop = false;
    std::thread m_thread;
};
