// The main window's wall and what it follows: the folder click and the note
// window it opens, the notes file changing under it, recovery after a crash.
#include "app/MainWindow.h"
#include "app/AfterFirstFrame.h"
#include "app/BackupCommands.h"
#include "app/FindBar.h"
#include "app/FolderWall.h"
#include "app/FolderNotices.h"
#include "app/NoteSession.h"

#include "controls/DrawnPanel.h"
#include "notesdb/RecoveryStore.h"
#include "notewindow/NoteWindow.h"
#include "util/FileChecks.h"
#include "util/ReaderNotice.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStatusBar>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kBusyRetryMs = 50;
}

void MainWindow::buildWall()
{
    // The search line stands above the wall while a find is under way.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("WallArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_wall = new FolderWall(central);
    m_find = new FindBar(*m_wall, m_notes, m_notesHost, central);
    layout->addWidget(m_find);
    m_serverLine = new QLabel(central);
    m_serverLine->setObjectName(QStringLiteral("ServerNotice"));
    m_serverLine->setWordWrap(true);
    m_serverLine->setMargin(6);
    m_serverLine->setAutoFillBackground(true);
    QPalette warning = m_serverLine->palette();
    warning.setColor(QPalette::Window, QColor(255, 236, 179));
    warning.setColor(QPalette::WindowText, Qt::black);
    m_serverLine->setPalette(warning);
    m_serverLine->hide();
    layout->addWidget(m_serverLine);
    layout->addWidget(m_wall, 1);
    m_notice = new ReaderNotice(central);
    setCentralWidget(central);
    connect(m_find, &FindBar::countChanged, m_notice, &ReaderNotice::say);
    connect(m_wall, &FolderWall::noteClicked, this, &MainWindow::openNote);
    connect(m_find, &FindBar::openAsked, this, &MainWindow::openMatch);
    connect(m_find, &FindBar::closed, this, [this] {
        if (DrawnPanel *f = folder(m_activeFolder))
            f->setFocus();
    });
    buildCommands();
    // The wall's first folder is in every first frame.
    m_afterFirstFrame = new AfterFirstFrame(this, m_wall->folder(0));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
            m_services.help().show();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

DrawnPanel *MainWindow::folder(int index) const
{
    return m_wall->folder(index);
}

void MainWindow::showWrittenNote(const Note &note)
{
    m_wall->showNoteFolder(NoteFolder::fromNote(note));
    m_notice->say(m_services.text(MessageId::Saved).arg(note.title));
}

void MainWindow::showNotesAgain()
{
    m_wall->showFolders(m_notes.readFolders());
    m_find->notesChanged();
}

void MainWindow::retranslateFind()
{
    m_find->retranslate();
}

void MainWindow::folderClick(int index)
{
    if (folder(index))
        openNote(m_wall->noteAt(index));
}

void MainWindow::openNote(int number)
{
    const int index = m_wall->indexOfNote(number);
    if (number <= 0 || index < 0 || !m_session)
        return;
    // A note opened before the first frame (by the program's own caller) finds the start's work done.
    m_afterFirstFrame->runNow();
    // A write or a creation is under way (its message may be showing): come back when it is done.
    if (busy()) {
        const bool waiting = m_pendingNote > 0;
        m_pendingNote = number;
        if (!waiting) {
            auto retry = std::make_shared<std::function<void()>>();
            *retry = [this, retry] {
                if (busy()) {
                    QTimer::singleShot(kBusyRetryMs, this, *retry);
                    return;
                }
                openNote(std::exchange(m_pendingNote, 0));
            };
            QTimer::singleShot(kBusyRetryMs, this, *retry);
        }
        return;
    }
    // The new note is read first; when it cannot be, or the note shown cannot
    // be stored, the window stays on the note it shows (and has said why).
    if (m_session->open(number))
        m_activeFolder = index;
    if (m_noteWindow && m_session->number() > 0)
        showNoteWindow();
}

void MainWindow::showNoteWindow()
{
    if (!m_noteWindow)
        return;
    if (!m_noteWindow->isVisible()) {
        // A new note window opens over the wall, beside the folder that was clicked, at the last one's size.
        if (m_noteWindowSize.isValid())
            m_noteWindow->resize(m_noteWindowSize);
        const DrawnPanel *folder = this->folder(m_activeFolder);
        const QPoint anchor = folder && folder->isVisible() ? folder->mapToGlobal(QPoint(folder->width(), 0))
                                                            : frameGeometry().topLeft();
        // Wholly on the screen's free area, the window manager's frame included
        // (as this window's frame shows it): shrunk first when it is bigger.
        const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                             frameGeometry().right() - geometry().right(),
                             frameGeometry().bottom() - geometry().bottom());
        QRect placed(anchor, m_noteWindow->size().grownBy(frame));
        if (const QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            placed.setSize(placed.size().boundedTo(area.size()));
            m_noteWindow->resize(placed.size().shrunkBy(frame));
            if (placed.right() > area.right())
                placed.moveRight(area.right());
            if (placed.bottom() > area.bottom())
                placed.moveBottom(area.bottom());
            placed.moveTopLeft(QPoint(std::max(placed.left(), area.left()), std::max(placed.top(), area.top())));
        }
        m_noteWindow->move(placed.topLeft());
    }
    m_noteWindow->setWindowIcon(windowIcon());
    m_noteWindow->show();
    m_noteWindow->raise();
    m_noteWindow->activateWindow();
}

// ------------------------------------------------------------ following the notes file

void MainWindow::startFollowing()
{
    m_backupCommands->backups().setNotesFile(m_notes.fileName(), m_dataFolder);
    m_versions.setDataFolder(m_dataFolder);
    // A server knows who is connected; the marks beside a file are a file's.
    if (m_notes.isServer()) {
        // The wall's line (a role that may only read) from the first frame; listening begins after it.
        showServerState();
    } else {
        m_users.start(m_notes.fileName(), m_notes.userName());
        // A server is followed by its notices, never by a stamp.
        m_followedStamp = m_notes.fileStamp();
    }
    // Typing survives a crash: changed notes are copied into recovery/ as they are typed.
    if (!m_recovery) {
        m_recovery = std::make_unique<RecoveryStore>(m_dataFolder + QStringLiteral("/recovery"));
        // An odd folder met while copies are written is named once the window is free to speak.
        connect(m_recovery.get(), &RecoveryStore::oddFolderFound, this, [this] {
            if (!m_starting)
                tellOddFolders();
        });
    }
    m_session->setRecovery(m_recovery.get());
    // A restore told at this start is one from before it; a later one is news to a running program.
    const NotesFileUsers::Restore restore = lastRestore();
    m_restoreSeen = restore.when;
    // The rest waits until the wall is on the screen.
    m_afterFirstFrame->then([this, restore] {
        // The listener's connect is left till now so the start waits for one new server process, not two;
        // what others write meanwhile is read once it listens.
        if (m_notes.isServer())
            listenForServerChanges();
        // A new notes file's name is made to last before anything else is written beside it.
        m_notes.settleNewFile();
        // What killed backups and restores left behind goes before anything is written.
        m_backupCommands->backups().clearLeftovers();
        m_notes.clearRestoreLeftovers();
        if (!m_notes.isReadOnly()) {
            refreshMark();
            m_usersTimer.setInterval(NotesFileUsers::kRefreshMs);
            connect(&m_usersTimer, &QTimer::timeout, this, &MainWindow::refreshMark, Qt::UniqueConnection);
            m_usersTimer.start();
        }
        FolderNotices(m_services).tellOddFoldersBeside(m_notes.fileName());
        offerRecovery();
        // Another user's restore since this user last used the file is told at this start.
        if (restore.isSet() && restore.by != m_notes.userName() && restoreTold() != restore.when)
            tellRestore(restore, false);
    });
    m_followTimer.setInterval(kFollowMs);
    connect(&m_followTimer, &QTimer::timeout, this, &MainWindow::followNotesFile, Qt::UniqueConnection);
    m_followTimer.start();
}

QString MainWindow::serverNotice() const
{
    return m_serverLine->isHidden() ? QString() : m_serverLine->text();
}

void MainWindow::showServerState()
{
    const bool wasLost = m_serverGoneShown;
    m_serverGoneShown = m_notes.isServer() && m_notes.serverLost();
    // A server that is there but turns Quillbox away is not said to be out of reach; the line's tip says why.
    const QString refusal = m_serverGoneShown ? m_notes.serverRefusal(m_notes.serverLossReason()) : QString();
    const MessageId lost = refusal.isEmpty() ? MessageId::ServerGone : MessageId::ServerTurnsAway;
    // A role that may only read is told why nothing can be changed, as long as nothing more pressing is said.
    const QString text = !m_notes.isServer() ? QString()
                         : m_serverGoneShown ? m_services.text(lost).arg(m_notes.placeName())
                         : m_notes.isReadOnly() ? m_services.text(MessageId::ServerRoleMayOnlyRead).arg(m_notes.placeName())
                                                : QString();
    m_serverLine->setToolTip(refusal);
    m_serverLine->setAccessibleDescription(refusal);
    if (text.isEmpty()) {
        m_serverLine->hide();
    } else if (m_serverLine->isHidden() || m_serverLine->text() != text) {
        m_serverLine->setText(text);
        m_serverLine->show();
        m_notice->say(text);
    }
    if (m_serverGoneShown || !wasLost || !m_notes.isServer())
        return;
    // Back: what others wrote meanwhile was never announced, and a note that waited goes in now.
    m_serverChanged = true;
    QTimer::singleShot(0, this, [this] {
        if (m_session && !m_shutDown)
            m_session->retryFailedWrite();
    });
}

void MainWindow::listenForServerChanges()
{
    const int socket = m_notes.changeSocket();
    showServerState();
    if (m_notes.takeUnheardChanges()) {
        // Listening only now: what was written since the folders were read is read once.
        m_serverChanged = true;
        QTimer::singleShot(0, this, &MainWindow::followNotesFile);
    }
    if (socket < 0) {
        m_serverNotices.reset();
        if (m_notes.listenerComing() && !m_serverGoneShown && !m_shutDown)
            m_listenerLook.start();
        return;
    }
    if (m_serverNotices && m_serverNotices->socket() == socket && m_serverNotices->isEnabled())
        return;
    m_serverNotices = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(m_serverNotices.get(), &QSocketNotifier::activated, this, [this] {
        if (!m_notes.changesArrived()) {
            // A closed connection reads as ready for ever: quiet until the clock listens again.
            if (m_notes.changeSocket() < 0)
                m_serverNotices->setEnabled(false);
            showServerState();
            return;
        }
        m_serverChanged = true;
        followNotesFile();
    });
}

void MainWindow::refreshMark()
{
    static_cast<void>(m_users.refresh(m_services.clock().now()));
}

void MainWindow::stopFollowing()
{
    m_listenerLook.stop();
    m_serverNotices.reset();
    m_serverLine->hide();
    m_serverGoneShown = false;
    m_followTimer.stop();
    m_usersTimer.stop();
    m_users.withdraw();
}

void MainWindow::anotherStartNamed(const QString &path)
{
    // A notes server's name is taken as it stands, a file's by its real path.
    const bool server = NotesDatabase::namesServer(path.trimmed());
    const QString named = server ? path.trimmed() : QFileInfo(path).canonicalFilePath();
    if (m_shutDown || m_starting || path.isEmpty() || named == m_notes.fileName())
        return;
    const auto shown = &NotesDatabase::shownPlace;
    // Never silently showing another file than the one asked for: say why, or offer to switch.
    if (!server && (named.isEmpty() || !fileExists(named))) {
        showMessage(path + QStringLiteral("\r\n")
                        + m_services.text(MessageId::StartedAgainCannotOpen)
                              .arg(shown(m_notes.fileName())),
                    true, MessageId::StartedAgainCannotOpen);
        return;
    }
    // A server is named in words, with the connection's own words (never a password) beside them; the notes
    // shown now too when they are a server's, as two servers may have the same words.
    const QString shownNow = m_notes.isServer() ? m_notes.placeName() + QStringLiteral(" (") + shown(m_notes.fileName()) + QLatin1Char(')')
                                                : shown(m_notes.fileName());
    const QString question = server ? m_services.text(MessageId::StartedAgainSwitchToServer)
                                          .arg(m_notes.serverPlaceName(named), shownNow, shown(named))
                                    : m_services.text(MessageId::StartedAgainSwitch).arg(shown(named), shown(m_notes.fileName()));
    const int answer = m_services.messages().ask(question,
        {m_services.text(MessageId::Switch), m_services.text(MessageId::Stay)}, 0);
    if (answer != 0)
        return;
    if (m_noteWindow && m_noteWindow->isVisible() && !m_noteWindow->close())
        return;  // the note could not be written: it stays, and so does the file
    if (busy())
        return;
    stopFollowing();
    if (!m_notes.switchTo(named)) {
        // It said why; the file shown before came back.
        startFollowing();
        return;
    }
    m_databasePath = named;
    m_wall->showFolders(m_notes.readFolders());
    m_find->notesChanged();
    startFollowing();
}

void MainWindow::followNotesFile()
{
    if (m_shutDown || m_starting || m_backupCommands->running() || m_notes.isBusy() || m_notes.fileName().isEmpty())
        return;
    followReaders();
    QList<NoteFolder> folders;
    bool replaced = false;
    if (m_notes.isServer()) {
        // A server says when its notes change, and when they were replaced whole: the clock only sees that its
        // listener is still there, and a notice is followed by the folders' read alone, with no stamp to compare.
        listenForServerChanges();
        // Not while the server cannot be reached: the wall's line says so, and the change is read once it is back.
        if (!m_serverChanged || m_notes.serverLost())
            return;
        m_serverChanged = false;
        folders = m_notes.readFolders();
        if (folders.isEmpty())
            return;
        replaced = m_notes.takeMayHaveBeenReplaced();
    } else {
        const QByteArray stamp = m_notes.fileStamp();
        if (stamp.isEmpty() || stamp == m_followedStamp)
            return;
        folders = m_notes.readFolders();
        if (folders.isEmpty())
            return;  // another user is writing just now: the next look reads it
        // Replaced whole: another file (its device and inode) under the same name.
        replaced = stamp.left(16) != m_followedStamp.left(16);
        m_followedStamp = stamp;
    }
    m_wall->showChangedFolders(folders);
    m_find->notesChanged();
    if (!replaced)
        return;
    // Replaced whole: a restore by someone else is told once.
    const NotesFileUsers::Restore restore = lastRestore();
    if (restore.isSet() && restore.when != m_restoreSeen) {
        m_restoreSeen = restore.when;
        m_followTimer.stop();
        tellRestore(restore, true);
        m_followTimer.start();
    }
}

NotesFileUsers::Restore MainWindow::lastRestore()
{
    return m_notes.isServer() ? m_notes.serverRestore() : m_users.lastRestore();
}

namespace {
const QString kRestoresToldSection = QStringLiteral("RestoresTold");
}

QString MainWindow::restoresToldKey()
{
    // The server database by its identity: two names for one database count once.
    const QString identity = m_notes.fileIdentity();
    return identity.isEmpty() ? NotesDatabase::serverFolderName(m_notes.fileName()) : identity;
}

QDateTime MainWindow::restoreTold()
{
    if (!m_notes.isServer())
        return m_users.restoreTold();
    // Kept on the server where this role may write there, and in this computer's settings for a role that may not
    // (one that only reads, or a writer without rights to the server's properties): the later of the two counts.
    const QDateTime here =
        QDateTime::fromString(m_services.settings().read(kRestoresToldSection, restoresToldKey()), Qt::ISODate);
    const QDateTime there = m_notes.isReadOnly() ? QDateTime() : m_notes.serverRestoreTold();
    return there.isValid() && (!here.isValid() || there > here) ? there : here;
}

void MainWindow::setRestoreTold(const QDateTime &when)
{
    if (!m_notes.isServer()) {
        m_users.setRestoreTold(when);
        return;
    }
    if (!m_notes.isReadOnly())
        m_notes.setServerRestoreTold(when);
    if (!m_services.settings().write(kRestoresToldSection, restoresToldKey(), when.toUTC().toString(Qt::ISODate)))
        qWarning("The restore just told could not be kept in the settings; it is told again at the next start.");
}

void MainWindow::tellRestore(const NotesFileUsers::Restore &restore, bool running)
{
    setRestoreTold(restore.when);
    const QLocale locale = this->locale();  // the active language's way
    const auto backupTime = [&](const QString &backup) {
        const QDateTime made = Backups::timeOf(backup);
        return made.isValid() ? locale.toString(made.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                                    + locale.toString(made.time(), QStringLiteral("HH:mm:ss"))
                              : QFileInfo(backup).fileName();
    };
    const QString when = locale.toString(restore.when.toLocalTime(), QLocale::ShortFormat);
    const MessageId said =
        BackupCommands::wordedFor(m_notes.isServer(), running ? MessageId::RestoredByOther : MessageId::RestoredByAt);
    QString text = m_services.text(said).arg(restore.by, when);
    if (!restore.from.isEmpty())
        text += QLatin1Char(' ')
                + m_services.text(BackupCommands::wordedFor(m_notes.isServer(), MessageId::CameBackAsBackupOf))
                      .arg(backupTime(restore.from));
    // Restored by an older Quillbox: nothing says what the file held before.
    if (restore.kept.isEmpty()) {
        showMessage(text, false, said);
        return;
    }
    // What this user had changed before the restore and what came back in its place.
    const QList<Note> kept = m_notes.readAllFromCopy(restore.kept);
    // That backup is gone or cannot be read: nothing can be said of the notes.
    if (kept.isEmpty()) {
        showMessage(text, false, said);
        return;
    }
    QList<Note> restored = restore.from.isEmpty() ? QList<Note>() : m_notes.readAllFromCopy(restore.from);
    if (restored.isEmpty())
        restored = m_notes.readAllNotes();
    const QList<Note> undone = NoteVersions::undoneFor(m_notes.userName(), kept, restored);
    if (undone.isEmpty()) {
        showMessage(text + QStringLiteral("\r\n\r\n")
                        + m_services.text(MessageId::NothingTakenBack),
                    false, said);
        return;
    }
    text += QStringLiteral("\r\n\r\n") + m_services.text(MessageId::TookBackNotes);
    for (const Note &note : undone)
        text += QStringLiteral("\r\n    ") + QString::number(note.number) + QStringLiteral("  ") + note.title;
    text += QStringLiteral("\r\n\r\n")
            + m_services.text(MessageId::YourTextInBackup)
                  .arg(backupTime(restore.kept));
    // Each of them, the first few, one click from its earlier versions.
    constexpr qsizetype kOffered = 3;
    QStringList choices;
    for (qsizetype i = 0; i < std::min(kOffered, undone.size()); ++i) {
        QString title = undone.at(i).title;
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        choices << m_services.text(MessageId::EarlierVersionsOf)
                       .arg(i + 1)
                       .arg(locale.quoteString(title.left(40)));
    }
    choices << m_services.text(MessageId::Close);
    const int chosen = m_services.messages().ask(text, choices, 0);
    if (chosen < 0 || chosen >= choices.size() - 1)
        return;
    const int number = undone.at(chosen).number;
    openNote(number);
    if (m_noteWindow && m_noteWindow->noteNumber() == number)
        QTimer::singleShot(0, m_noteWindow, [window = m_noteWindow, kept = restore.kept] {
            if (window)
                window->showEarlierVersions(kept);
        });
}

// ------------------------------------------------------------ recovery after a crash

void MainWindow::tellSetAside(const QList<RecoveryStore::Aside> &aside)
{
    FolderNotices(m_services).tellSetAside(aside);
}

void MainWindow::tellOddFolders()
{
    if (m_recovery)
        FolderNotices(m_services).tellOddFolders(*m_recovery);
}

void MainWindow::offerRecovery()
{
    if (!m_recovery || !m_session || m_notes.isReadOnly() || m_shutDown)
        return;
    QList<RecoveryStore::Aside> aside;
    const QList<RecoveryCopy> copies = m_recovery->copiesFor(m_notes.fileName(), &aside);
    QList<RecoveryCopy> offered;
    for (const RecoveryCopy &copy : copies) {
        // A note the file does not have cannot take the text: set aside once, never offered again.
        if (m_wall->indexOfNote(copy.mine.number) < 0) {
            aside << m_recovery->setAside(copy, RecoveryStore::Fault::NoSuchNote);
            continue;
        }
        // A copy whose text the notes file holds already has nothing left to give.
        const NoteRead stored = m_notes.readNote(copy.mine.number);
        if (stored.ok && copy.sameAs(stored.note))
            m_recovery->remove(copy);
        else
            offered.append(copy);
    }
    tellOddFolders();
    tellSetAside(aside);
    if (offered.isEmpty())
        return;
    QStringList items;
    for (const RecoveryCopy &c : std::as_const(offered))
        items << (c.mine.title.isEmpty() ? m_services.text(MessageId::NumberAbbreviation) + QLatin1Char(' ')
                                                 + locale().toString(c.mine.number)
                                           : c.mine.title.simplified())
                     + QStringLiteral(" \u2014 ") + locale().toString(c.changedAt.toLocalTime(), QLocale::ShortFormat)
                     + QStringLiteral(", ")
                     + locale().formattedDataSize((c.mine.shortText + c.mine.body).toUtf8().size(), 1,
                                                  QLocale::DataSizeTraditionalFormat);
    // Every answer ends the question; nothing goes without a second word, and Cancel comes back here.
    for (;;) {
        if (m_services.ending() || m_shutDown)
            return;  // kept for the next start
        const int answer = m_services.messages().ask(
            m_services.text(MessageId::RecoveredTextOffered),
            {m_services.text(MessageId::RestoreButton), m_services.text(MessageId::Discard),
             m_services.text(MessageId::Later)},
            0, items);
        if (m_services.ending() || m_shutDown)
            return;
        if (answer == 0) {
            m_session->openRecovered(offered);
            openNextRecovered();
            return;
        }
        if (answer != 1) {
            m_session->keepWaiting(offered);
            return;
        }
        if (m_services.messages().ask(m_services.text(MessageId::DiscardForGood),
                           {m_services.text(MessageId::Discard), m_services.text(MessageId::Cancel)},
                           1)
            == 0) {
            for (const RecoveryCopy &c : std::as_const(offered))
                m_recovery->remove(c);
            return;
        }
    }
}

void MainWindow::openNextRecovered()
{
    // OpenRecovered opened the first already; later ones open as each window closes.
    if (m_session->number() == 0 && !m_session->openNextRecovered())
        return;
    if (const int index = m_wall->indexOfNote(m_session->number()); index >= 0)
        m_activeFolder = index;
    showNoteWindow();
}

void MainWindow::followReaders()
{
    // This program's mark says which note it shows; another user who opens the
    // same note shows up in the line under it, as this user does in theirs.
    const int open = m_session && m_noteWindow && m_noteWindow->isVisible() ? m_session->number() : 0;
    if (!m_notes.isReadOnly())
        m_users.setOpenNote(open, m_services.clock().now());
    if (open <= 0 || !m_noteWindow)
        return;
    QStringList told;
    for (const NotesFileUsers::OtherReader &r : m_users.othersOnNote(open, m_services.clock().now()))
        told << m_services.text(MessageId::NoteOpenElsewhere)
                    .arg(r.user, locale().toString(r.since.toLocalTime(), QLocale::ShortFormat));
    const QString notice = told.join(QLatin1Char(' '));
    if (notice != m_readersNotice) {
        // Only this line is ours: a notice of another kind (a copy that failed) stays.
        if (!notice.isEmpty() || m_noteWindow->statusBar()->currentMessage() == m_readersNotice)
            m_noteWindow->showNotice(notice);
        m_readersNotice = notice;
    }
}
