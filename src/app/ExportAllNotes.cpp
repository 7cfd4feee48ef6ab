/*
 * Writes each note that has text into the given folder as one file. It reads all notes in one
 * call, and an empty result is handled as a read failure, reported with the database's error. It
 * keeps only notes with text and asks one question if any target name already exists. It then
 * writes the files under a window-modal progress dialog, collecting failures rather than stopping
 * on them, and ends with one summary. The return value is the number written: 0 when the question
 * is cancelled, -1 when nothing could be read.
 */
#include "app/ExportAllNotes.h"

#include "app/NoteExport.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesHost.h"
#include "platform/core/FileSystem.h"
#include "util/ProgramServices.h"
#include "util/SystemText.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <algorithm>

namespace {
// The progress dialog stays out of sight unless the export takes longer than this many
// milliseconds, so a quick export shows no window.
constexpr int kProgressAfterMs = 400;
}

int ExportAllNotes::to(const QString &folder)
{
    DbError error;
    const QList<Note> all = m_notes.readAllNotes(&error);
    if (all.isEmpty()) {
        m_host.showMessage(m_notes.fileName() + QStringLiteral("\r\n")
                        + m_services.text(MessageId::CouldNotBeRead) + QLatin1Char(' ') + error.description,
                    true, MessageId::CouldNotBeRead);
        return -1;
    }
    QList<Note> notes;
    for (const Note &n : all)
        if (NoteExport::hasText(n))
            notes.append(n);
    // One question for the whole export when files are there already.
    bool keepBoth = false;
    // The check uses the plain file names, before any renaming, and a single existing file is
    // enough to ask the question.
    const bool clash = std::any_of(notes.cbegin(), notes.cend(), [&](const Note &n) {
        return QFileInfo::exists(QDir(folder).filePath(NoteExport::fileName(n)));
    });
    if (clash) {
        const int answer = m_services.messages().ask(
            folder + QStringLiteral("\r\n")
                + m_services.text(MessageId::ExportFilesExist),
            {m_services.text(MessageId::Replace), m_services.text(MessageId::KeepBothFiles),
             m_services.text(MessageId::Cancel)},
            1);
        // Answer 2 is the third button, Cancel, which ends the export before anything is written.
        if (answer == 2)
            return 0;
        // With Replace (answer 0), keepBoth stays false and files of the same name are written
        // over.
        keepBoth = answer == 1;
    }
    QProgressDialog progress(m_services.text(MessageId::Exporting),
                             m_services.text(MessageId::Cancel), 0, static_cast<int>(notes.size()), m_window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    int written = 0;
    QStringList failures;
    for (const Note &n : notes) {
        if (progress.wasCanceled())
            break;
        QString name = NoteExport::fileName(n);
        // Only when both are kept does the name pass through NoteExport::freeName; otherwise the
        // existing file of that name is replaced.
        if (keepBoth)
            name = NoteExport::freeName(folder, name);
        const QString path = QDir(folder).filePath(name);
        // One file that fails stops none of the others; the summary names each one and why.
        if (const int failed = FileSystem::replaceFile(path, NoteExport::content(n)); failed != 0)
            failures << name + QStringLiteral(": ")
                            + systemErrorText(failed, [this](MessageId id) { return m_services.text(id); });
        else
            ++written;
        // The bar counts files attempted, not files written, so a failure still moves it on: with
        // 3 written and 1 failed, it shows 4 of notes.size().
        progress.setValue(written + static_cast<int>(failures.size()));
    }
    // The dialog is closed before the summary appears, so the two are never on screen together.
    progress.reset();
    // The singular text is used for exactly one file; zero uses the plural text.
    const MessageId said = written == 1 ? MessageId::FileWritten : MessageId::FilesWritten;
    QString summary = m_services.text(said).arg(written).arg(folder);
    if (!failures.isEmpty())
        summary += QStringLiteral("\r\n\r\n") + m_services.text(MessageId::CouldNotBeWrittenList)
                   + QStringLiteral("\r\n") + failures.join(QStringLiteral("\r\n"));
    // The flag is true only when some file failed, as it is for the read failure above.
    m_host.showMessage(summary, !failures.isEmpty(), said);
    return written;
}
