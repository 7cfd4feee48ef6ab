// The wall's backups: the day's first, Back Up Now, and Restore from a Backup.
#include "app/Backups.h"
#include "app/MainWindow.h"
#include "app/NoteExport.h"
#include "controls/DrawnPanel.h"
#include "dialogs/SystemInformationDialog.h"
#include "i18n/LanguageCatalogue.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Speller.h"
#include "util/Clock.h"
#include "util/HelpViewer.h"
#include "util/Settings.h"
#include "util/SystemText.h"
#include "util/TextSearch.h"
#include "util/WindowHelpers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QScrollArea>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>
// Reads the Backups value under Configuration in the options file and sets how many backups are
// kept. A whole number of zero or more is taken as it stands; anything else falls back to
// Backups::kDefaultKeep. For example "12" keeps 12, while "-3" or "ten" keep the default with a
// warning, and an absent or blank value keeps the default silently.
void MainWindow::loadBackupSettings()
{
    const QString keep = readProfileString(QStringLiteral("Configuration"), QStringLiteral("Backups"), QString(),
                                           m_optionsFile, false)
                             .trimmed();
    bool number = false;
    const int value = keep.toInt(&number);
    // The default is set first so that every rejected value, and a missing one, ends on it without
    // a further branch.
    m_backups->keep = Backups::kDefaultKeep;
    if (number && value >= 0)
        m_backups->keep = value;
    else if (!keep.isEmpty())
        qWarning("Backups=%s in the options file is no number of backups to keep; %d are kept.", qPrintable(keep),
                 Backups::kDefaultKeep);
    // The file the backups copy is the database file the notes report when they have one,
    // otherwise the path the program was started with.
    m_backups->setNotesFile(m_notes.databaseFile.isEmpty() ? m_databasePath : m_notes.databaseFile, m_dataFolder);
}

// A system error code, when there is one, is worded by systemReason and wins over the error's own
// description.
QString MainWindow::backupFailure(const DbError &error) const
{
    return error.systemError != 0 ? systemReason(error.systemError) : error.description;
}

// Runs one backup through m_backups->backUpNow and fills made with what it reports. On failure it
// also fills reason (when given) with the wording of backupFailure. Returns whether the copy
// succeeded.
bool MainWindow::backUp(QString *made, QString *reason)
{
    DbError error;
    // The wall keeps painting while the copy runs; clicks wait for its end. Quitting
    // (a termination, the window closed) ends the copy, and the note is written after it.
    const bool busy = std::exchange(m_notes.busy, true);
    m_backupRunning = true;
    const bool ok = m_backups->backUpNow(
        [this] {
            // Called while the copy runs: paints and timers are served but user input is not, and
            // a false result (a termination asked or a close waiting) stops the copy.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return !m_terminationRequested && !m_closeAfterBackup;
        },
        &error, made);
    m_backupRunning = false;
    m_notes.busy = busy;
    if (!ok && reason)
        *reason = backupFailure(error);
    // A close asked during the copy was held back in m_closeAfterBackup; it is queued with a zero
    // timer so it runs only after backUp has returned to its caller.
    if (m_closeAfterBackup) {
        m_closeAfterBackup = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return ok;
}

// Skipped for read-only notes, when no backup folder is set, or when Backups::due says no backup
// is due at the clock's current time.
void MainWindow::dailyBackup()
{
    if (m_notes.readOnly || m_backups->folder().isEmpty() || !m_backups->due(m_clock.now()))
        return;
    QString made, reason;
    if (backUp(&made, &reason))
        return;
    const QString text = getResourceString(89, QStringLiteral("The daily backup of the notes could not be made: %1"))
                             .arg(reason);
    // Every failure goes to the log; only the message box is limited.
    qWarning("%s", qPrintable(text));
    // Said once a day, not before every write.
    const QDate today = m_clock.now().date();
    // m_dailyFailureShown holds the date of the last failure shown, so a second failure on the
    // same day is only logged, and none is shown while the program is ending.
    if (m_dailyFailureShown != today && !m_terminationRequested && !m_closeAfterBackup) {
        m_dailyFailureShown = today;
        showMessage(text, true, 89);
    }
}

// Tells the path of the new backup, or why it failed; when the failure came from quitting, nothing
// is shown.
void MainWindow::backUpNowAsked()
{
    QString made, reason;
    if (backUp(&made, &reason))
        showMessage(getResourceString(73, QStringLiteral("The backup was made: %1")).arg(made), false, 75);
    else if (!m_terminationRequested)
        showMessage(getResourceString(74, QStringLiteral("The backup could not be made: %1")).arg(reason), true, 76);
}

// Lists the backups and lets the user pick one in a modal dialog. Returns the chosen backup's
// path, or an empty string when the folder cannot be read, holds no backups, or the dialog is
// cancelled.
QString MainWindow::chooseBackup()
{
    int unreadable = 0;
    const QList<Backups::Entry> entries = m_backups->list(&unreadable);
    // A non-zero count here is treated as a system error code and worded by systemReason.
    if (unreadable != 0) {
        showMessage(getResourceString(85, QStringLiteral("The backups in %1 could not be read: %2"))
                        .arg(m_backups->folder(), systemReason(unreadable)),
                    true, 85);
        return {};
    }
    if (entries.isEmpty()) {
        showMessage(getResourceString(80, QStringLiteral("There are no backups yet.")), false, 82);
        return {};
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmRestore"));
    dialog.setWindowTitle(getResourceString(75, QStringLiteral("Restore from a backup")));
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstBackups"));
    // Each entry shows its date, its time to the second, and its notes with text and size, the
    // size in KB rounded up: 1 byte gives 1 KB, 1024 gives 1, 1025 gives 2, and 0 gives 0. The
    // singular text is chosen only when exactly one note has text.
    for (const Backups::Entry &e : entries) {
        // Backups a few seconds apart are told apart by their seconds.
        auto *item = new QListWidgetItem(
            QLocale().toString(e.made.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                + QLocale().toString(e.made.time(), QStringLiteral("HH:mm:ss")) + QStringLiteral(" \u2014 ")
                + (e.notesWithText == 1 ? getResourceString(97, QStringLiteral("%1 note with text, %2 KB"))
                                        : getResourceString(76, QStringLiteral("%1 notes with text, %2 KB")))
                      .arg(e.notesWithText)
                      .arg((e.size + 1023) / 1024),
            list);
        // The path rides in the item's UserRole so the choice is returned without matching the
        // shown text.
        item->setData(Qt::UserRole, e.path);
    }
    // The first entry is preselected, so Ok with no click restores it.
    list->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double-click or Enter on an entry accepts the dialog at once.
    connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    auto *what = new QLabel(getResourceString(99, QStringLiteral("Restore replaces the whole notes file with the backup "
                                                                 "you choose. An open note is written first, and the "
                                                                 "notes file as it is now is backed up first.")),
                            &dialog);
    what->setWordWrap(true);
    layout->addWidget(what);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(480, 320);
    // A dialog accepted with no current item counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return {};
    return list->currentItem()->data(Qt::UserRole).toString();
}

// Restores only when a backup was chosen; an empty path means nothing was picked, and any reason
// has already been shown.
void MainWindow::restoreAsked()
{
    const QString chosen = chooseBackup();
    if (!chosen.isEmpty())
        restoreBackup(chosen);
}

// Replaces the notes file with backup in an order where each step can stop it: the backup is
// checked, other users refuse it, the open note is closed, and the current file is backed up. Only
// then is the file restored and the wall reread. Returns true only when the file was replaced.
bool MainWindow::restoreBackup(const QString &backup)
{
    // Shared refusal: the holders' names are joined with commas when known, otherwise the message
    // names no one; it always returns false.
    const auto refused = [this](const QStringList &holders) {
        showMessage(holders.isEmpty()
                        ? getResourceString(79, QStringLiteral("Another user has the notes file open; it is not restored."))
                        : getResourceString(84, QStringLiteral("%1 has the notes file open; it is not restored."))
                              .arg(holders.join(QStringLiteral(", "))),
                    true, 81);
        return false;
    };
    // Only a backup of this very file, and only while nobody else has the file open.
    if (!m_notes.isCopyOfThisFile(m_notes.inspectCopy(backup))) {
        showMessage(getResourceString(78, QStringLiteral("The notes file could not be restored: %1"))
                        .arg(backup + QLatin1Char(' ') + getResourceString(19, QStringLiteral("is not a notes file or is damaged!"))),
                    true, 80);
        return false;
    }
    if (const QStringList others = m_users.others(m_clock.now()); !others.isEmpty())
        return refused(others);
    // The open note goes first: written and let go, or the restore stops.
    if (m_noteWindow) {
        // A note window that will not close (its note could not be written) stops the restore
        // before anything is copied.
        if (!m_noteWindow->close())
            return false;
    }
    // The notes as they are now are kept before anything is replaced.
    QString kept, reason;
    // The current notes are backed up first, and their path, kept, is named in the final message;
    // if that backup fails nothing is replaced.
    if (!backUp(&kept, &reason)) {
        if (!m_terminationRequested)
            showMessage(getResourceString(78, QStringLiteral("The notes file could not be restored: %1")).arg(reason),
                        true, 80);
        return false;
    }
    DbError error;
    QStringList holders;
    if (!m_notes.restoreFrom(backup, &error, &holders)) {
        // A file that others hold open when it is replaced is reported with their names, the same
        // way as a refusal before the restore.
        if (error.number == DbErr::FileInUse)
            return refused(holders);
        showMessage(getResourceString(78, QStringLiteral("The notes file could not be restored: %1"))
                        .arg(backupFailure(error)),
                    true, 80);
        return false;
    }
    // This program's own restore is no news to it.
    m_restoreSeen = m_users.lastRestore().when;
    // The new stamp is taken as followed so that the restored file is not read as a change made by
    // someone else.
    m_followedStamp = m_notes.fileStamp();
    m_wall->showFolders(m_notes.readFolders());
    m_find->notesChanged();
    showMessage(getResourceString(77, QStringLiteral("The notes file was restored from %1. The notes as they were are "
                                                     "kept in %2."))
                    .arg(backup, kept),
                false, 79);
    return true;
}
