#pragma once

#include "notesdb/RecoveryCopy.h"
#include "util/UserFolders.h"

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
// of the same note comes is replaced by it, not queued. Only folders of this
// user alone are read or written: anything else standing in their place is
// set aside (and named), never entered.
class RecoveryStore : public QObject
{
    Q_OBJECT
public:
    // A copy is never larger than a note can be, with room for its header.
    static constexpr qint64 kLargestCopyBytes = Note::kLargestBodyBytes + (qint64(1) << 20);

    // Why a copy was set aside.
    enum class Fault {
        Damaged,     // cut short, damaged, from a newer Quillbox, or under another note's name: detail says
        NotAFile,    // a FIFO, a device, a folder or a link
        TooLarge,    // larger than a note can be
        Unreadable,  // no permission, or a read error: detail holds the errno
        NoSuchNote,  // the notes file has no such note
        NotOpened,   // its note could not be opened
    };
    struct Aside
    {
        QString path;     // where it was
        QString movedTo;  // where it is now; empty when it could not be moved
        Fault fault = Fault::Damaged;
        QString detail;
        qint64 size = 0;
        int error = 0;  // Unreadable: the errno
    };
    // A folder that was not used, and where it went.
    struct OddFolder
    {
        QString path;
        FolderState state = FolderState::Usable;
        QString movedTo;  // empty: left where it is
    };
    struct Read
    {
        bool ok = false;
        RecoveryCopy copy;
        Aside aside;  // when not ok
    };

    // folder: recovery/ of the data folder.
    explicit RecoveryStore(const QString &folder, QObject *parent = nullptr);
    ~RecoveryStore() override;

    QString folder() const { return m_folder; }

    // Reads one copy as a start does: a regular file of a copy's size only,
    // without ever blocking, checked whole. Nothing is moved.
    static Read readCopy(const QString &path);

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
    // moved to damaged/ beside them and listed in *setAside. Nothing is even listed when
    // the folder does not exist.
    QList<RecoveryCopy> copiesFor(const QString &notesFile, QList<Aside> *setAside);
    void remove(const RecoveryCopy &copy);
    // A copy that cannot be restored goes to damaged/, never to be offered again.
    Aside setAside(const RecoveryCopy &copy, Fault fault);
    // The folders not used since the last call (odd ones found in their place).
    QList<OddFolder> takeOddFolders();

signals:
    // A copy was written (error 0) or could not be (its errno), for one note.
    void copyWritten(const QString &notesFile, int number, int error);
    // A folder was found odd and not used: takeOddFolders() says which.
    void oddFolderFound();

private:
    struct Job
    {
        std::optional<RecoveryCopy> copy;  // none: remove
        Note stored;
    };
    void startWriter();  // with m_mutex held
    void run();
    int write(const QString &folder, const RecoveryCopy &copy, QString *path);
    // The folder as a private one, made when missing; false (and named) when odd.
    bool usable(const QString &folder, bool make);
    QString fallbackForWriting();
    QStringList fallbacksForReading();
    Aside moveAside(const QString &path, Fault fault, const QString &detail, qint64 size);
    void noteOdd(const QString &path, FolderState state, const QString &movedTo);

    QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QMap<QString, Job> m_pending;  // by file name
    bool m_working = false;
    bool m_stop = false;
    std::mutex m_oddMutex;
    QList<OddFolder> m_odd;
    QStringList m_oddSeen;  // each odd folder is named once
    std::thread m_thread;
};
