/*
 * Reads one note out of every backup of the open notes file on a thread of its own and hands each
 * version to the dialog through queued calls that run on this object's thread. readInto stops any
 * earlier reading first, so only one thread runs at a time. A reading number and a guarded dialog
 * pointer drop versions meant for a replaced reading or a dialog that is gone. undoneFor compares
 * the notes from before a restore with those after it.
 */
#include "app/NoteVersions.h"

#include "app/Backups.h"
#include "engine/Engine.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesHost.h"
#include "notewindow/EarlierVersionsDialog.h"
#include "util/SystemText.h"

#include <QFileInfo>

namespace {
// The reading thread asks nobody anything and shows nothing.
class QuietHost : public NotesHost
{
public:
    // Texts are always English, messages go only to the warning log, and no password is ever
    // given.
    QString getResourceString(MessageId id) const override { return englishText(id); }
    void showMessage(const QString &text, bool, MessageId) override { qWarning("%s", qPrintable(text)); }
    QString passwordQuery(int) override { return {}; }
};
}

// Sets the flag the thread checks before each backup, then waits for the thread; resetting the
// flag leaves a later stop nothing to set.
void NoteVersions::stop()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_cancel.reset();
}

void NoteVersions::readInto(int number, EarlierVersionsDialog &dialog)
{
    stop();
    m_dialog = &dialog;
    // Steps that an earlier thread queued before it was joined may still wait in the event loop;
    // they carry the old number and are dropped.
    const int reading = ++m_reading;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    // The lambda holds its own share of the flag, so closing the dialog still reaches this reading
    // after m_cancel points at a newer one.
    connect(&dialog, &QObject::destroyed, this, [cancel = m_cancel] { cancel->store(true); });
    // What the thread needs, as values: it shares nothing with the window's notes database.
    struct Source
    {
        NotesDatabase::Opened opened;
        QString dataFolder;
    } source{m_notes.opened(), m_dataFolder};
    const auto deliver = [this, reading](std::function<void(EarlierVersionsDialog &)> step) {
        QMetaObject::invokeMethod(
            this,
            [this, reading, step = std::move(step)] {
                if (m_dialog && reading == m_reading)
                    step(*m_dialog);
            },
            Qt::QueuedConnection);
    };
    m_thread = std::thread([source, number, cancel = m_cancel, deliver, texts = m_texts] {
        Engine engine;
        QuietHost host;
        NotesDatabase copies(host, engine);
        copies.useOpened(source.opened);
        Backups backups(copies);
        backups.setNotesFile(source.opened.file, source.dataFolder);
        // Zero means the backups could all be listed; otherwise allRead gets the folder and
        // systemErrorText's words for the value.
        int unreadable = 0;
        const QList<Backups::Entry> entries = backups.list(&unreadable);
        for (const Backups::Entry &entry : entries) {
            if (cancel->load())
                return;
            // A backup that does not yield this note adds nothing to the dialog.
            NoteRead read = copies.readNoteFromCopy(entry.path, number);
            if (read.ok)
                deliver([version = NoteVersion{entry.made, entry.path, read.note}](EarlierVersionsDialog &shown) {
                    shown.addVersion(version);
                });
        }
        copies.closeSession();
        const QString folder = backups.folder();
        // Queued calls run in the order they were posted, so allRead arrives after every
        // addVersion.
        deliver([unreadable, folder, texts](EarlierVersionsDialog &shown) {
            shown.allRead(unreadable == 0 ? QString()
                                           : texts(MessageId::BackupsNotRead)
                                                 .arg(folder, systemErrorText(unreadable, texts)));
        });
    });
}

// For user "ann", a kept note 5 she last changed with text "a" is undone when restored note 5 says
// "b" or is missing; notes others changed are never listed.
QList<Note> NoteVersions::undoneFor(const QString &user, const QList<Note> &kept, const QList<Note> &restored)
{
    QList<Note> undone;
    for (const Note &mine : kept) {
        if (mine.lastModifiedBy != user)
            continue;
        const auto now = std::find_if(restored.cbegin(), restored.cend(),
                                      [&](const Note &n) { return n.number == mine.number; });
        if (now == restored.cend() || !now->sameContent(mine))
            undone.append(mine);
    }
    return undone;
}
