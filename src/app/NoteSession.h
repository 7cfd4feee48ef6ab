#pragma once

#include "notesdb/Note.h"
#include "notesdb/NoteMerge.h"
#include "notesdb/RecoveryCopy.h"
#include "notesdb/RecoveryStore.h"
#include "util/MessageId.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class NotesDatabase;
class ProgramServices;
class RecoveryStore;
class NoteWindow;

// Moves notes between the notes file and the note window, on every path:
// a folder click, the window closing, shut-down and termination. A note is
// read before the note shown is given up, written against the note it was
// edited from, and never written onto another note.
class NoteSession : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Stored,    // written, or there was nothing to write
        Rescued,   // kept in a rescue file, named by rescueFile()
        StayOpen,  // could be stored nowhere, or the user went back to it: Quillbox must not end
    };

    // Marks are refreshed this often while the note is open.
    static constexpr int kRefreshMs = 2 * 60 * 1000;
    // A changed note's recovery copy is on disk at most this long after any
    // change, however the typing goes on: the first change after a copy starts
    // a clock that is not restarted by later keys. The clock runs shorter than
    // the promise so that taking the text out and writing it fit inside it.
    static constexpr int kCopyWithinMs = 2000;
    static constexpr int kCopyClockMs = 1500;
    // Conflicts answered at a termination before the note goes to a recovery copy instead.
    static constexpr int kMostRoundsEnding = 3;

    // Where the note window comes from: loaded hidden when there is none.
    using WindowSource = std::function<NoteWindow *()>;
    NoteSession(NotesDatabase &notes, ProgramServices &services, WindowSource window, QObject *parent = nullptr);

    // A folder click: reads the note first, and only when it was read stores
    // the note shown and shows the new one. False when the shown note stays.
    bool open(int number);
    // The note window closing (the session watches the window's close):
    // stores a changed note and lets go of its mark. False keeps the window open.
    bool close();
    // The note is stored or kept elsewhere (quitting): the window may close without asking again.
    void letGo();
    // Shut-down: stores a changed note, or rescues it into a text file (in the
    // temporary folder too when terminating).
    Outcome shutDown();

    // Where recovery copies of changed notes go; none keeps no copies.
    void setRecovery(RecoveryStore *store);
    // Opens a recovered note: its text as unsaved changes against the base it
    // was edited from, so closing it goes through the usual compare. Copies
    // after the first open in turn as each one's window closes.
    bool openRecovered(const QList<RecoveryCopy> &copies);
    // Opens the next recovered note that waits; false when none does (or it could not be read).
    bool openNextRecovered();
    // Copies the user put off: none opens by itself, but a note opened while
    // its copy waits shows the recovered text, never the stored one over it.
    void keepWaiting(const QList<RecoveryCopy> &copies);
    // Writes the window's note as a recovery copy soon, beside the window.
    void copyForRecovery();
    // The notes server is back: a note whose write failed is written now, without asking anew.
    void retryFailedWrite();

    int number() const { return m_number; }
    const Note &base() const { return m_base; }
    QString rescueFile() const { return m_rescueFile; }
    // Why the last store failed, in the user's words.
    QString failureReason() const { return m_failure; }

    // The answers to a note another user changed meanwhile.
    enum Choice { KeepBoth = 0, UseMine = 1, BackToNote = 2 };

signals:
    // A note as it now stands in the notes file, for its folder.
    void noteWritten(const Note &note);
    // The note window closed and a recovered note waits to be opened.
    void recoveredNoteWaiting();
    // A recovered note could not be opened: its copy was set aside.
    void recoveryCopySetAside(const RecoveryStore::Aside &aside);
    // The note window has closed (its note stored).
    void windowClosed(NoteWindow *window);
    // A note is about to be written (not while the program is ending).
    void aboutToWrite();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Store { Stored, Failed, Back };
    Store storeShown();
    // Writes the note shown when it changed; false keeps it (its failure told, or the user went back).
    bool storeChanges();
    QString reasonFor(const DbError &error) const;
    Choice askConflict(const Note &stored, const Note &mine, const Note &base);
    NoteMerge::Labels labels() const;
    void release();
    void reportFailure(const QString &title);
    QString rescue(const Note &note, int *error);
    void noteChanged();
    void copyWritten(const QString &notesFile, int number, int error);
    void discardCopy();
    // The copy of number waiting to be restored, taken out of the waiting ones.
    std::optional<RecoveryCopy> takeWaiting(int number);
    QString text(MessageId id) const;

    NotesDatabase &m_notes;
    ProgramServices &m_services;
    WindowSource m_windowSource;
    QPointer<NoteWindow> m_window;
    bool m_closing = false;  // a close is asking; a second one waits for it
    int m_number = 0;  // the note the window shows; 0 before the first
    Note m_base;       // that note as last read or written
    QString m_failure;
    QString m_rescueFile;
    QTimer m_refresh;
    RecoveryStore *m_recovery = nullptr;
    QString m_identity;      // of the notes file, for the copies
    QTimer m_copyClock;      // runs from the first change after a copy
    std::shared_ptr<BaseHashes> m_baseHashes;  // of m_base, for its copies
    QString m_copyNotice;    // the line the window shows while a copy fails
    QList<RecoveryCopy> m_recovered;  // copies not yet in a window
    bool m_openInTurn = false;        // each opens as the last one's window closes
    bool m_readFailed = false;        // the last open could not read its note
    bool m_writeFailed = false;       // the note shown has changes its last write could not store
    bool m_serverGone = false;        // ... because the notes server could not be reached
    bool m_serverRefused = false;     // ... or would not let this program in again
};
