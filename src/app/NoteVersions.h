#pragma once

#include "util/MessageId.h"
#include "notesdb/Note.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class EarlierVersionsDialog;
class NotesDatabase;

// The versions of a note that the sound backups of the open notes file hold.
// They are read beside the window, by a thread with an engine of its own
// that lists the backups as Backups does and reads the note from each without
// a lock; each version goes into the dialog as it comes, and closing the
// dialog stops the reading.
class NoteVersions : public QObject
{
    Q_OBJECT
public:
    explicit NoteVersions(NotesDatabase &notes) : m_notes(notes) {}
    ~NoteVersions() override { stop(); }
    NoteVersions(const NoteVersions &) = delete;
    NoteVersions &operator=(const NoteVersions &) = delete;

    using Texts = std::function<QString(MessageId id)>;
    // The texts of the active language, for what the dialog is told.
    void setTexts(Texts texts) { m_texts = std::move(texts); }
    // The data folder, where backups go when the notes file's own folder takes none.
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    // Starts reading note number's versions into dialog; returns at once.
    void readInto(int number, EarlierVersionsDialog &dialog);
    // Ends a reading that runs, and waits for its thread.
    void stop();

    // The notes that user had changed in kept (LastModifiedBy) and that
    // restored holds otherwise: what a restore took back from them.
    static QList<Note> undoneFor(const QString &user, const QList<Note> &kept, const QList<Note> &restored);

private:
    NotesDatabase &m_notes;
    QString m_dataFolder;
    Texts m_texts = englishText;
    std::thread m_thread;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QPointer<EarlierVersionsDialog> m_dialog;
    int m_reading = 0;  // which reading the versions that arrive belong to
};
