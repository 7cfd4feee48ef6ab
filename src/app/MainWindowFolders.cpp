// The main window's wall of folders: the designed first folder and its
// copies, their layout in rows, and the folder click.
#include "app/MainWindow.h"
#include "controls/DrawnPanel.h"
#include "controls/EventCodes.h"
#include "controls/PropertyBag.h"
#include "notesdb/RecoveryStore.h"
#include "notewindow/NoteWindow.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"
#include "util/Clock.h"
#include "util/FileChecks.h"
#include "util/WindowHelpers.h"

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kFolderLeft = 0;
constexpr int kFolderTop = 0;
constexpr int kFolderWidth = 675;
constexpr int kFolderHeight = 2265;
constexpr int kBusyRetryMs = 50;
constexpr int kCaptionAreaInset = 85;
constexpr int kCaptionAreaBottom = 1610;
constexpr int kShiftCtrl = 2;

}

PropertyBag MainWindow::designedFolder()
{
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("GradientColor2"), SystemColors::kButtonShadow);
    bag.writeProperty(QStringLiteral("BevelIntensity"), 10);
    bag.writeProperty(QStringLiteral("CaptionAreaBackColor"), qint64(0xC0FFFF));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    bag.writeProperty(QStringLiteral("Font"), font);
    bag.writeProperty(QStringLiteral("ForeColor"), SystemColors::kGreyText);
    bag.writeProperty(QStringLiteral("ControlStyle"), 1);
    // A user's title is shown as typed, and a long one ends with "…".
    bag.writeProperty(QStringLiteral("UseMnemonic"), false);
    bag.writeProperty(QStringLiteral("WordEllipsis"), true);
    return bag;
}

void MainWindow::buildWall()
{
    m_wall = new QScrollArea(this);
    m_wall->setObjectName(QStringLiteral("Wall"));
    m_wall->setFrameShape(QFrame::NoFrame);
    // However narrow the window, the rows follow it.
    m_wall->setMinimumSize(1, 1);
    m_wall->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar stands over the folders' right edge instead of taking their
    // width, so the rows keep the designed window's fourteen folders; it shows
    // whenever not every folder is in view.
    m_wall->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *bar = new QScrollBar(Qt::Vertical, m_wall);
    bar->setObjectName(QStringLiteral("WallScrollBar"));
    bar->hide();
    QScrollBar *inner = m_wall->verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, bar, [this, bar, inner](int min, int max) {
        bar->setRange(min, max);
        bar->setPageStep(inner->pageStep());
        bar->setSingleStep(inner->singleStep());
        bar->setVisible(max > min);
        placeWallScrollBar();
    });
    connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    m_wallSurface = new QWidget;
    m_wallSurface->setObjectName(QStringLiteral("WallSurface"));
    m_wall->setWidget(m_wallSurface);
    m_wall->viewport()->installEventFilter(this);
    // The search line stands above the wall while a find is under way.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("WallArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *findBar = new QWidget(central);
    findBar->setObjectName(QStringLiteral("FindBar"));
    layout->addWidget(findBar);
    layout->addWidget(m_wall, 1);
    setCentralWidget(central);
    buildCommands(findBar);
    m_folders.append(makeFolder(0));
    m_folders.first()->show();
}

DrawnPanel *MainWindow::makeFolder(int index)
{
    auto *folder = new DrawnPanel(m_wallSurface);
    folder->setObjectName(QStringLiteral("Folder"));
    folder->setProperty("index", index);
    if (!m_folderDesign)  // one design for all 88
        m_folderDesign = std::make_unique<PropertyBag>(designedFolder());
    folder->readProperties(*m_folderDesign);
    folder->setGeometry(Twips::toPixels(QRect(kFolderLeft, kFolderTop, kFolderWidth, kFolderHeight)));
    connect(folder, &DrawnPanel::click, this, [this, index] { folderClick(index); });
    connect(folder, &DrawnPanel::keyDown, this, [this, index](int &keyCode, int &shift) { folderKey(index, keyCode, shift); });
    return folder;
}

void MainWindow::loadFolder(int index)
{
    while (m_folders.size() <= index) {
        DrawnPanel *folder = makeFolder(static_cast<int>(m_folders.size()));
        folder->hide();
        m_folders.append(folder);
    }
    layoutFolders();
}

void MainWindow::showFolder(DrawnPanel *f, const NoteFolder &values)
{
    f->setCaption(values.title);
    f->setToolTip(values.toolTip);
    f->setAccessibleDescription(values.toolTip);
    f->setProperty("Tag", QString::number(values.number));
}

void MainWindow::showFolders(const QList<NoteFolder> &folders)
{
    const int count = static_cast<int>(std::min<qsizetype>(folders.size(), NotesDatabase::kMaxFolders));
    if (count > 1)
        loadFolder(count - 1);
    for (int n = 0; n < count; ++n) {
        DrawnPanel *f = folder(n);
        const NoteFolder &values = folders.at(n);
        // The caption area of a note folder: a small serif face in the folder's upper part.
        QFont font = f->controlFont();
        font.setFamilies({QStringLiteral("MS Serif")});
        font.setPointSizeF(7);
        f->setControlFont(font);
        const int width = Twips::fromPixels(f->geometry()).width();
        f->setCaptionAreaLeft(kCaptionAreaInset);
        f->setCaptionAreaTop(kCaptionAreaInset);
        f->setCaptionAreaWidth(width - kCaptionAreaInset);
        f->setCaptionAreaHeight(kCaptionAreaBottom - kCaptionAreaInset);
        f->setCaptionAreaVisible(true);
        f->setCaptionAreaActivated(true);
        if (values.backColor >= 0)
            f->setBackColor(values.backColor);
        if (values.foreColor >= 0)
            f->setForeColor(values.foreColor);
        showFolder(f, values);
        f->setVisible(true);
    }
}

void MainWindow::layoutFolders()
{
    if (m_folders.isEmpty())
        return;
    const DrawnPanel *first = m_folders.first();
    const int w = first->width();
    const int h = first->height();
    // The visible width of the wall: its rows follow the window.
    const int innerWidth = m_wall->viewport()->width();
    int x = first->x() - w;
    int y = 0;
    for (DrawnPanel *folder : std::as_const(m_folders)) {
        if (x + 2 * w > innerWidth) {
            x = 0;
            y += h;
        } else {
            x += w;
        }
        folder->move(x, y);
    }
    // Rows below the window are reached by scrolling.
    m_wallSurface->resize(innerWidth, y + h);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_wall && watched == m_wall->viewport())
        placeWallScrollBar();
    if (watched == m_wall->viewport() && event->type() == QEvent::Resize)
        layoutFolders();
    if (watched == m_findLine && event->type() == QEvent::KeyPress && findKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
            m_help.show();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::folderKey(int index, int &keyCode, int shift)
{
    // Arrow, Home, End and page keys walk the wall; Space opens like Enter does.
    const DrawnPanel *f = folder(index);
    if (!f)
        return;
    const int perRow = std::max(1, m_wall->viewport()->width() / std::max(1, f->width()));
    const int rowsInView = std::max(1, m_wall->viewport()->height() / std::max(1, f->height()));
    int last = 0;
    for (int n = 0; n < m_folders.size(); ++n)
        if (!m_folders.at(n)->isHidden())
            last = n;
    const bool ctrl = shift & kShiftCtrl;
    int target = -1;
    switch (keyCode) {
    case KeyCode::Left: target = index - 1; break;
    case KeyCode::Right: target = index + 1; break;
    case KeyCode::Up: target = index - perRow; break;
    case KeyCode::Down: target = index + perRow; break;
    case KeyCode::Home: target = ctrl ? 0 : index - index % perRow; break;
    case KeyCode::End: target = ctrl ? last : std::min(last, index - index % perRow + perRow - 1); break;
    case KeyCode::PageUp: target = std::max(index % perRow, index - perRow * rowsInView); break;
    case KeyCode::PageDown: {
        target = index + perRow * rowsInView;
        // The last row, in the same column where it has one, else the last folder.
        while (target > last)
            target -= perRow;
        if (target <= index)
            target = last;
        break;
    }
    case KeyCode::Space:
        keyCode = 0;
        folderClick(index);
        return;
    default: return;
    }
    keyCode = 0;
    if (DrawnPanel *next = folder(target); next && !next->isHidden()) {
        next->setFocus(Qt::TabFocusReason);
        m_wall->ensureWidgetVisible(next, 0, 0);
    }
}

void MainWindow::folderClick(int index)
{
    DrawnPanel *folder = this->folder(index);
    if (!folder)
        return;
    // A write or a creation is under way (its message may be showing): come back when it is done.
    if (busy()) {
        const bool waiting = m_pendingClick >= 0;
        m_pendingClick = index;
        if (!waiting) {
            auto retry = std::make_shared<std::function<void()>>();
            *retry = [this, retry] {
                if (busy()) {
                    QTimer::singleShot(kBusyRetryMs, this, *retry);
                    return;
                }
                const int pending = std::exchange(m_pendingClick, -1);
                folderClick(pending);
            };
            QTimer::singleShot(kBusyRetryMs, this, *retry);
        }
        return;
    }
    bool ok = false;
    const int number = folder->property("Tag").toString().toInt(&ok);
    if (!ok || !m_session)
        return;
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

QByteArray MainWindow::notesFileStamp() const
{
    // Checked between operations only, when no connection of ours has the file
    // open: closing this descriptor cannot drop a lock SQLite holds on it.
    const QByteArray name = QFile::encodeName(m_notes.databaseFile);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return {};
    QByteArray stamp;
    QDataStream out(&stamp, QIODevice::WriteOnly);
    out << quint64(st.st_dev) << quint64(st.st_ino) << qint64(st.st_size) << qint64(st.st_mtim.tv_sec)
        << qint64(st.st_mtim.tv_nsec);
    // SQLite's change counter (bytes 24..27 of the header) moves with every
    // write, also where the file system's times are coarse (network shares).
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        char counter[4] = {};
        if (::pread(fd, counter, sizeof counter, 24) == static_cast<ssize_t>(sizeof counter))
            out.writeRawData(counter, sizeof counter);
        ::close(fd);
    }
    return stamp;
}

void MainWindow::startFollowing()
{
    m_backups->setNotesFile(m_notes.databaseFile, m_dataFolder);
    m_users.start(m_notes.databaseFile, m_notes.userName);
    m_notes.users = &m_users;
    m_followedStamp = notesFileStamp();
    // Typing survives a crash: changed notes are copied into recovery/ as they are typed.
    if (!m_recovery)
        m_recovery = std::make_unique<RecoveryStore>(m_dataFolder + QStringLiteral("/recovery"));
    m_session->setRecovery(m_recovery.get());
    // The rest waits until the window is up: the start shows the wall first.
    QTimer::singleShot(0, this, [this] {
        // What killed backups and restores left behind goes before anything is written.
        m_backups->clearLeftovers();
        m_notes.clearRestoreLeftovers();
        if (!m_notes.readOnly) {
            refreshMark();
            m_usersTimer.setInterval(NotesFileUsers::kRefreshMs);
            connect(&m_usersTimer, &QTimer::timeout, this, &MainWindow::refreshMark, Qt::UniqueConnection);
            m_usersTimer.start();
        }
        m_restoreSeen = m_users.lastRestore().when;
        offerRecovery();
    });
    m_followTimer.setInterval(kFollowMs);
    connect(&m_followTimer, &QTimer::timeout, this, &MainWindow::followNotesFile, Qt::UniqueConnection);
    m_followTimer.start();
}

void MainWindow::refreshMark()
{
    static_cast<void>(m_users.refresh(m_clock.now()));
}

void MainWindow::stopFollowing()
{
    m_followTimer.stop();
    m_usersTimer.stop();
    m_users.withdraw();
    m_notes.users = nullptr;
}

void MainWindow::anotherStartNamed(const QString &path)
{
    const QString named = QFileInfo(path).canonicalFilePath();
    if (m_shutDown || m_starting || path.isEmpty() || named == m_notes.databaseFile)
        return;
    // Never silently showing another file than the one asked for: say why, or offer to switch.
    if (named.isEmpty() || !fileExists(named)) {
        showMessage(path + QStringLiteral("\r\n")
                        + getResourceString(100, QStringLiteral("Quillbox was started again with this notes file, "
                                                                "but it cannot be opened: it does not exist or is no "
                                                                "file. Quillbox goes on with %1."))
                              .arg(m_notes.databaseFile),
                    true, 100);
        return;
    }
    const int answer = m_messages.ask(
        getResourceString(101, QStringLiteral("Quillbox was started again with the notes file %1. It shows %2. Switch "
                                              "to %1? An open note is written first."))
            .arg(named, m_notes.databaseFile),
        {getResourceString(102, QStringLiteral("&Switch")), getResourceString(103, QStringLiteral("S&tay"))}, 0);
    if (answer != 0)
        return;
    if (m_noteWindow && m_noteWindow->isVisible() && !m_noteWindow->close())
        return;  // the note could not be written: it stays, and so does the file
    if (busy())
        return;
    const QString previous = m_notes.databaseFile;
    const QString previousConnect = m_notes.connectString;
    stopFollowing();
    m_notes.closeSession();
    m_notes.connectString.clear();
    if (!m_notes.openDatabaseFile(named)) {
        // It said why; the file shown before comes back.
        m_notes.connectString = previousConnect;
        static_cast<void>(m_notes.openDatabaseFile(previous));
        startFollowing();
        return;
    }
    m_databasePath = named;
    m_search.forget();
    showFolders(m_notes.readFolders());
    if (m_findLine)
        runFind(m_findLine->text());
    startFollowing();
}

void MainWindow::showChangedFolders(const QList<NoteFolder> &folders)
{
    // Only what differs is set: the other folders are not even repainted.
    for (const NoteFolder &values : folders) {
        for (DrawnPanel *f : std::as_const(m_folders)) {
            if (f->property("Tag").toString() != QString::number(values.number))
                continue;
            if (f->caption() != values.title || f->toolTip() != values.toolTip)
                showFolder(f, values);
            if (values.backColor >= 0 && f->backColor() != values.backColor)
                f->setBackColor(values.backColor);
            if (values.foreColor >= 0 && f->foreColor() != values.foreColor)
                f->setForeColor(values.foreColor);
            break;
        }
    }
}

void MainWindow::followNotesFile()
{
    if (m_shutDown || m_starting || m_backupRunning || m_notes.busy || m_notes.databaseFile.isEmpty())
        return;
    followReaders();
    const QByteArray stamp = notesFileStamp();
    if (stamp.isEmpty() || stamp == m_followedStamp)
        return;
    const QList<NoteFolder> folders = m_notes.readFolders();
    if (folders.isEmpty())
        return;  // another user is writing just now: the next look reads it
    const bool replaced = stamp.left(16) != m_followedStamp.left(16);
    m_followedStamp = stamp;
    showChangedFolders(folders);
    m_search.forget();
    if (m_findLine && m_findBar->isVisible())
        runFind(m_findLine->text());
    if (!replaced)
        return;
    // Replaced whole: a restore by someone else is told once.
    const NotesFileUsers::Restore restore = m_users.lastRestore();
    if (restore.isSet() && restore.when != m_restoreSeen) {
        m_restoreSeen = restore.when;
        {
            m_followTimer.stop();
            showMessage(getResourceString(83, QStringLiteral("The notes file was restored from a backup by %1 at %2. "
                                                             "The wall shows the notes as they are now; an open note "
                                                             "keeps your changes."))
                            .arg(restore.by, QLocale().toString(restore.when.toLocalTime(), QLocale::ShortFormat)),
                        false, 83);
            m_followTimer.start();
        }
    }
}

// ------------------------------------------------------------ recovery after a crash

void MainWindow::offerRecovery()
{
    if (!m_recovery || !m_session || m_notes.readOnly || m_shutDown)
        return;
    QStringList damaged;
    const QList<RecoveryCopy> copies = m_recovery->copiesFor(m_notes.databaseFile, &damaged);
    if (!damaged.isEmpty())
        showMessage(getResourceString(91, QStringLiteral("These recovery copies could not be read; they were moved "
                                                         "aside, nothing was deleted:"))
                        + QStringLiteral("\r\n") + damaged.join(QStringLiteral("\r\n")),
                    true, 91);
    QList<RecoveryCopy> offered;
    for (const RecoveryCopy &copy : copies) {
        // A copy whose text the notes file holds already has nothing left to give.
        const NoteRead stored = m_notes.readNote(copy.mine.number);
        if (stored.ok && copy.sameAs(stored.note))
            m_recovery->remove(copy);
        else
            offered.append(copy);
    }
    if (offered.isEmpty())
        return;
    QString list;
    for (const RecoveryCopy &c : std::as_const(offered))
        list += QStringLiteral("\r\n") + (c.mine.title.isEmpty() ? QStringLiteral("No. %1").arg(c.mine.number) : c.mine.title)
                + QStringLiteral(" \u2014 ") + QLocale().toString(c.changedAt.toLocalTime(), QLocale::ShortFormat)
                + QStringLiteral(", ") + QLocale().formattedDataSize(c.size);
    const int answer = m_messages.ask(
        getResourceString(92, QStringLiteral("Quillbox ended without writing what was typed into these notes. Restore "
                                             "them (each opens with the recovered text, written when you close it), or "
                                             "discard them?"))
            + list,
        {getResourceString(93, QStringLiteral("&Restore")), getResourceString(94, QStringLiteral("&Discard"))}, 0);
    if (answer == 1) {
        // Nothing is deleted without a second word; kept, they are offered again next time.
        if (m_messages.ask(getResourceString(95, QStringLiteral("Discard the recovered text of these notes for good?")),
                      {getResourceString(94, QStringLiteral("&Discard")), getResourceString(70, QStringLiteral("&Cancel"))},
                      1)
            == 0)
            for (const RecoveryCopy &c : std::as_const(offered))
                m_recovery->remove(c);
        return;
    }
    m_session->openRecovered(offered);
    openNextRecovered();
}

void MainWindow::openNextRecovered()
{
    // OpenRecovered opened the first already; later ones open as each window closes.
    if (m_session->number() == 0 && !m_session->openNextRecovered())
        return;
    for (int n = 0; n < m_folders.size(); ++n)
        if (m_folders.at(n)->property("Tag").toString().toInt() == m_session->number())
            m_activeFolder = n;
    showNoteWindow();
}

void MainWindow::placeWallScrollBar()
{
    auto *bar = m_wall->findChild<QScrollBar *>(QStringLiteral("WallScrollBar"));
    if (!bar)
        return;
    const int width = bar->sizeHint().width();
    bar->setGeometry(m_wall->width() - width, 0, width, m_wall->height());
    bar->raise();
}

void MainWindow::followReaders()
{
    // This program's mark says which note it shows; another user who opens the
    // same note shows up in the line under it, as this user does in theirs.
    const int open = m_session && m_noteWindow && m_noteWindow->isVisible() ? m_session->number() : 0;
    if (!m_notes.readOnly)
        m_users.setOpenNote(open, m_clock.now());
    if (open <= 0 || !m_noteWindow)
        return;
    QStringList told;
    for (const NotesFileUsers::OtherReader &r : m_users.othersOnNote(open, m_clock.now()))
        told << getResourceString(33, QStringLiteral("This note is also open in the window of %1, since %2."))
                    .arg(r.user, QLocale().toString(r.since.toLocalTime(), QLocale::ShortFormat));
    const QString notice = told.join(QLatin1Char(' '));
    if (notice != m_readersNotice) {
        // Only this line is ours: a notice of another kind (a copy that failed) stays.
        if (!notice.isEmpty() || m_noteWindow->statusBar()->currentMessage() == m_readersNotice)
            m_noteWindow->showNotice(notice);
        m_readersNotice = notice;
    }
}
