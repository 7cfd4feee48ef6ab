// The wall's backups: the day's first, Back Up Now, and Restore from a Backup.
#include "app/BackupCommands.h"

#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesHost.h"
#include "util/Clock.h"
#include "util/Settings.h"
#include "util/SystemText.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

BackupCommands::BackupCommands(NotesDatabase &notes, Clock &clock, NotesHost &host, QWidget *window)
    : m_notes(notes), m_clock(clock), m_host(host), m_window(window), m_backups(notes)
{
}

QString BackupCommands::text(MessageId id) const
{
    return m_host.getResourceString(id);
}

MessageId BackupCommands::wordedFor(bool onServer, MessageId id)
{
    if (!onServer)
        return id;
    // On a server there is no notes file: the texts speak of the notes on it.
    switch (id) {
    case MessageId::NotRestoredOtherUser:
        return MessageId::NotRestoredOtherUserOnServer;
    case MessageId::NotRestoredUserNamed:
        return MessageId::NotRestoredUserNamedOnServer;
    case MessageId::Restored:
        return MessageId::RestoredOnServer;
    case MessageId::NotRestored:
        return MessageId::NotRestoredOnServer;
    case MessageId::RestoreExplained:
        return MessageId::RestoreExplainedOnServer;
    case MessageId::RestoredByAt:
        return MessageId::RestoredByAtOnServer;
    case MessageId::RestoredByOther:
        return MessageId::RestoredByOtherOnServer;
    case MessageId::CameBackAsBackupOf:
        return MessageId::CameBackAsBackupOfOnServer;
    default:
        return id;
    }
}

MessageId BackupCommands::worded(MessageId id) const
{
    return wordedFor(m_notes.isServer(), id);
}

QString BackupCommands::reason(int error) const
{
    return systemErrorText(error, [this](MessageId id) { return text(id); });
}

void BackupCommands::loadSettings(const ProfileFile::Snapshot &options, const QString &notesFile,
                                  const QString &dataFolder)
{
    const QString keep = options.readString(QStringLiteral("Configuration"), QStringLiteral("Backups"), QString()).trimmed();
    bool number = false;
    const int value = keep.toInt(&number);
    m_backups.keep = Backups::kDefaultKeep;
    // Digits alone but more than a number of ours holds: a number all the same, only too large.
    // (Looked at by hand: every start reads it, and a pattern would load its compiler.)
    const QStringView unsignedPart = QStringView(keep).mid(keep.startsWith(QLatin1Char('+')) ? 1 : 0);
    const bool digitsAlone = !unsignedPart.isEmpty() && std::all_of(unsignedPart.begin(), unsignedPart.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (number && value >= 0 && value <= Backups::kMostKept) {
        m_backups.keep = value;
    } else if (digitsAlone) {
        m_backups.keep = Backups::kMostKept;
        qWarning("Backups=%s in the options file is too large; %d, the most Quillbox keeps, are kept.",
                 qPrintable(keep), Backups::kMostKept);
    } else if (!keep.isEmpty()) {
        qWarning("Backups=%s in the options file is no number of backups to keep; %d are kept.", qPrintable(keep),
                 Backups::kDefaultKeep);
    }
    m_backups.setNotesFile(notesFile, dataFolder);
}

QString BackupCommands::failure(const DbError &error) const
{
    return error.systemError != 0 ? reason(error.systemError) : error.description;
}

bool BackupCommands::backUp(QString *made, QString *reason, const QString &spared)
{
    DbError error;
    // The wall keeps painting while the copy runs; clicks wait for its end. Quitting
    // (a termination, the window closed) ends the copy, and the note is written after it.
    const NotesDatabase::BusyHold busy = m_notes.holdBusy();
    m_running = true;
    const bool ok = m_backups.backUpNow(
        [this] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return !m_terminating && !m_closeAfter;
        },
        &error, made, spared);
    m_running = false;
    if (!ok && reason)
        *reason = failure(error);
    if (m_closeAfter) {
        m_closeAfter = false;
        QTimer::singleShot(0, this, &BackupCommands::closeWanted);
    }
    return ok;
}

void BackupCommands::daily()
{
    // A server that cannot be reached is said on the wall; the day's backup waits until it is back.
    if (m_notes.isReadOnly() || m_notes.serverLost() || m_backups.folder().isEmpty()
        || !m_backups.due(m_clock.now()))
        return;
    QString made, reason;
    if (backUp(&made, &reason))
        return;
    const QString told = text(MessageId::DailyBackupNotMade).arg(reason);
    qWarning("%s", qPrintable(told));
    // The attempt found the server silent: the wall's line says so, and the backup waits as above.
    if (m_notes.serverLost())
        return;
    // Said once a day, not before every write.
    const QDate today = m_clock.now().date();
    if (m_dailyFailureShown != today && !m_terminating && !m_closeAfter) {
        m_dailyFailureShown = today;
        m_host.showMessage(told, true, MessageId::DailyBackupNotMade);
    }
}

void BackupCommands::backUpNowAsked()
{
    QString made, reason;
    if (backUp(&made, &reason))
        m_host.showMessage(text(MessageId::BackupMade).arg(made), false, MessageId::BackupMade);
    else if (!m_terminating)
        m_host.showMessage(text(MessageId::BackupNotMade).arg(reason), true, MessageId::BackupNotMade);
}

QString BackupCommands::chooseBackup()
{
    int unreadable = 0;
    const QList<Backups::Entry> entries = m_backups.list(&unreadable);
    if (unreadable != 0) {
        m_host.showMessage(text(MessageId::BackupsNotRead)
                        .arg(m_backups.folder(), reason(unreadable)),
                    true, MessageId::BackupsNotRead);
        return {};
    }
    if (entries.isEmpty()) {
        m_host.showMessage(text(MessageId::NoBackupsYet), false, MessageId::NoBackupsYet);
        return {};
    }
    QDialog dialog(m_window);
    dialog.setObjectName(QStringLiteral("frmRestore"));
    dialog.setWindowTitle(text(MessageId::RestoreTitle));
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("backupList"));
    for (const Backups::Entry &e : entries) {
        // Backups a few seconds apart are told apart by their seconds.
        auto *item = new QListWidgetItem(
            m_window->locale().toString(e.made.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                + m_window->locale().toString(e.made.time(), QStringLiteral("HH:mm:ss")) + QStringLiteral(" \u2014 ")
                + (e.notesWithText == 1 ? text(MessageId::NoteWithText)
                                        : text(MessageId::NotesWithText))
                      .arg(m_window->locale().toString(e.notesWithText),
                           m_window->locale().toString((e.size + 1023) / 1024)),
            list);
        item->setData(Qt::UserRole, e.path);
    }
    list->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    auto *what = new QLabel(text(worded(MessageId::RestoreExplained)),
                            &dialog);
    what->setWordWrap(true);
    what->setBuddy(list);  // the list's name for a screen reader
    layout->addWidget(what);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(480, 320);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return {};
    return list->currentItem()->data(Qt::UserRole).toString();
}

bool BackupCommands::refused(const QStringList &holders)
{
    const MessageId said = worded(holders.isEmpty() ? MessageId::NotRestoredOtherUser : MessageId::NotRestoredUserNamed);
    m_host.showMessage(holders.isEmpty() ? text(said) : text(said).arg(holders.join(QStringLiteral(", "))), true, said);
    return false;
}

QString BackupCommands::backupFailure(const QString &backup, int systemError) const
{
    return text(worded(MessageId::NotRestored))
        .arg(systemError != 0 ? backup + QStringLiteral(": ") + reason(systemError)
                              : backup + QLatin1Char(' ') + text(MessageId::NotANotesFileOrDamaged));
}

bool BackupCommands::mayRestore(const QString &backup)
{
    // Only a backup of this very file, and only while nobody else has the file open.
    // Asking a server again for users who have just left takes up to two seconds:
    // the wall keeps painting meanwhile, and clicks wait for the answer.
    const NotesDatabase::BusyHold busy = m_notes.holdBusy();
    const NotesDatabase::RestoreAnswer answer =
        m_notes.mayRestoreFrom(backup, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    switch (answer.refusal) {
    case NotesDatabase::RestoreAnswer::Refusal::None:
        return true;
    case NotesDatabase::RestoreAnswer::Refusal::BackupGone:
        m_host.showMessage(backupFailure(backup, ENOENT), true, worded(MessageId::NotRestored));
        return false;
    case NotesDatabase::RestoreAnswer::Refusal::NotACopyOfThisFile:
        m_host.showMessage(backupFailure(backup, 0), true, worded(MessageId::NotRestored));
        return false;
    case NotesDatabase::RestoreAnswer::Refusal::InUse:
        return refused(answer.holders);
    }
    return false;
}

bool BackupCommands::restore(const QString &backup)
{
    // The notes as they are now are kept before anything is replaced.
    QString kept, reason;
    // The chosen backup is spared by the rotation this backup runs.
    if (!backUp(&kept, &reason, backup)) {
        if (!m_terminating)
            m_host.showMessage(text(worded(MessageId::NotRestored)).arg(reason), true, worded(MessageId::NotRestored));
        return false;
    }
    DbError error;
    QStringList holders;
    if (!m_notes.restoreFrom(backup, &error, &holders, kept)) {
        if (error.outcome == DbOutcome::FileLocked)
            return refused(holders);
        // What failed is named: the backup (gone, unreadable, no sound copy), or the writing of the file.
        if (error.outcome == DbOutcome::FileNotFound || error.outcome == DbOutcome::CannotOpen
            || error.outcome == DbOutcome::NotADatabase)
            m_host.showMessage(backupFailure(backup, error.systemError), true, worded(MessageId::NotRestored));
        else
            m_host.showMessage(text(worded(MessageId::NotRestored)).arg(failure(error)), true,
                               worded(MessageId::NotRestored));
        return false;
    }
    emit restored();
    m_host.showMessage(text(worded(MessageId::Restored)).arg(backup, kept), false, worded(MessageId::Restored));
    return true;
}
