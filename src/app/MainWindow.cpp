#include "app/MainWindow.h"

#include "app/AfterFirstFrame.h"
#include "app/BackupCommands.h"
#include "app/FolderWall.h"
#include "app/NoteWindowSettings.h"
#include "app/NoteSession.h"
#include "app/PasswordPrompt.h"
#include "app/StartupFiles.h"
#include "app/StartupSplash.h"
#include "app/WindowPlacement.h"
#include "i18n/LanguageCatalogue.h"
#include "notewindow/NoteWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QThread>
#include <QTimer>
#include <QTranslator>

namespace {
// How long a shown window waits for its window manager's frame.
constexpr int kFrameWaitMs = 2000;

NotesSettings notesSettings(const StartupEnvironment &environment, const ProfileFile::Snapshot &options, Clock &clock,
                            NotesFileUsers &users)
{
    NotesSettings settings;
    settings.userName = environment.userName;
    settings.serverConnecting = environment.serverConnecting;
    // Administrators may set their own password; without it the built-in one keeps older files opening.
    settings.configuredPassword =
        options.readString(QStringLiteral("Options"), QStringLiteral("DatabasePassword"), QString());
    settings.clock = &clock;
    settings.users = &users;
    return settings;
}

ProfileFile::Snapshot optionsOf(const StartupEnvironment &environment)
{
    const QString file = StartupFiles::optionsFileOf(environment.programFile);
    return environment.optionsRead && environment.optionsRead->path() == file ? *environment.optionsRead
                                                                              : ProfileFile::Snapshot(file);
}
}

MainWindow::MainWindow(Engine &engine, StartupEnvironment environment, QWidget *parent)
    : QMainWindow(parent), m_environment(std::move(environment)),
      m_optionsRead(optionsOf(m_environment)), m_services(Messages(m_environment.messages)),
      m_notes(m_notesHost, engine, notesSettings(m_environment, m_optionsRead, m_services.clock(), m_users))
{
    // The window's name in the language file, which users' files keep.
    setObjectName(QStringLiteral("frmMain"));
    buildWall();
    resizeToTwips(this, kDesignedWidth, kDesignedHeight);
    m_services.setLanguage([this](MessageId id) { return catalogueText(m_catalogue.get(), id); },
                           [this] { return locale(); });
    m_notesHost.setPasswordPrompt([this](int attempts) { return m_passwordPrompt.ask(attempts, m_catalogue.get()); });
    m_notesHost.setProgress([this] { stillWorking(); });
    m_listenerLook.setSingleShot(true);
    m_listenerLook.setInterval(kListenerLookMs);
    connect(&m_listenerLook, &QTimer::timeout, this, [this] {
        if (!m_shutDown && m_notes.isServer())
            listenForServerChanges();
    });
    m_backupCommands = std::make_unique<BackupCommands>(m_notes, m_services.clock(), m_notesHost, this);
    connect(m_backupCommands.get(), &BackupCommands::closeWanted, this, &QWidget::close);
    connect(m_backupCommands.get(), &BackupCommands::restored, this, [this] {
        // This program's own restore is no news to it.
        m_restoreSeen = lastRestore().when;
        if (!m_notes.isServer())
            m_followedStamp = m_notes.fileStamp();
        showNotesAgain();
    });
    m_versions.setTexts([this](MessageId id) { return m_services.text(id); });
    m_session = std::make_unique<NoteSession>(m_notes, m_services, [this] { return loadNoteWindow(); });
    connect(m_session.get(), &NoteSession::windowClosed, this, [this](NoteWindow *window) {
        // The next note window opens at the size this one had.
        if (window)
            m_noteWindowSize = window->size();
    });
    // The day's first backup comes before the day's first write.
    connect(m_session.get(), &NoteSession::aboutToWrite, this, [this] { m_backupCommands->daily(); });
    connect(m_session.get(), &NoteSession::recoveredNoteWaiting, this, &MainWindow::openNextRecovered);
    connect(m_session.get(), &NoteSession::recoveryCopySetAside, this,
            [this](const RecoveryStore::Aside &aside) { tellSetAside({aside}); });
    connect(m_session.get(), &NoteSession::noteWritten, this, &MainWindow::showWrittenNote);
    // F1 opens help from every window and dialog of Quillbox.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // The session goes before the store it writes copies into.
    m_session.reset();
}

void MainWindow::showMessage(const QString &text, bool isError, MessageId resource)
{
    // The notes database's rule: nothing is shown once the program is ending.
    m_notesHost.showMessage(text, isError, resource);
}

QueryDialog *MainWindow::commonDialog()
{
    return m_passwordPrompt.dialog(m_catalogue.get());
}

NoteWindow *MainWindow::noteWindow() const
{
    return m_noteWindow.data();
}

Backups &MainWindow::noteBackups()
{
    return m_backupCommands->backups();
}

bool MainWindow::backupRunning() const
{
    return m_backupCommands->running();
}

NoteWindow *MainWindow::loadNoteWindow()
{
    if (!m_noteWindow) {
        // Modeless and owned by this window; a closed note window is unloaded and made anew next time.
        m_noteWindow = new NoteWindow(this);
        m_noteWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_noteWindow->setCatalogue(m_catalogue.get());
        m_noteWindow->setLocale(locale());
        m_noteWindow->setPrinterSettings(&m_services.printerSettings());
        m_noteWindow->setMessages(&m_services.messages());
        m_noteWindow->setHelp(&m_services.help());
        m_noteWindow->setFolders(m_programFolder, m_dataFolder);
        m_noteWindow->setWindowIcon(windowIcon());
        if (m_catalogue)
            m_catalogue->importEntries(m_noteWindow);
        m_noteWindow->refreshTexts();
        connect(m_noteWindow, &NoteWindow::quitAsked, this, &MainWindow::quitAsked, Qt::QueuedConnection);
        m_noteWindow->setVersionSource(
            [this](int number, EarlierVersionsDialog &dialog) { m_versions.readInto(number, dialog); });
        NoteWindowSettings::apply(*m_noteWindow, m_services, languageLocale(), m_dataFolder, m_dictionaries);
    }
    return m_noteWindow.data();
}

QLocale MainWindow::languageLocale() const
{
    return m_catalogue ? m_catalogue->locale() : QLocale(QLocale::English, QLocale::UnitedStates);
}

void MainWindow::stillWorking()
{
    if (m_starting)
        m_splash.stillWorking(m_startedAt.msecsTo(m_services.clock().nowUtc()));
}

bool MainWindow::start()
{
    m_startedAt = m_services.clock().nowUtc();
    // A notes file named here goes, as an absolute path, to a Quillbox that runs already.
    const QString named = m_environment.commandLine.trimmed();
    const QString told = named.isEmpty() || NotesDatabase::namesServer(named) ? named : QFileInfo(named).absoluteFilePath();
    if (!m_splash.load(this, told))
        return false;
    m_starting = true;
    initApplication();
    m_starting = false;
    m_splash.close();
    if (m_services.ending() && !m_unloaded) {
        // Asked to end while starting: close the ordinary way, saving the placement.
        close();
        return false;
    }
    return !m_unloaded;
}

void MainWindow::closeModals()
{
    // Menus and dialogs end as if cancelled; each returns from its own loop afterwards.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
}

void MainWindow::requestTermination()
{
    m_services.setEnding();
    m_backupCommands->stopForTermination();
    closeModals();
    // Closing happens from the main loop only, once no dialog's loop is left
    // on the stack: the note window is never deleted under a dialog of its own.
    if (!m_starting)
        QTimer::singleShot(0, this, &MainWindow::finishTermination);
}

void MainWindow::finishTermination()
{
    closeModals();
    // A running backup ends first (it is told to stop): the note is written after it.
    if (QThread::currentThread()->loopLevel() > 1 || m_backupCommands->running()) {
        QTimer::singleShot(10, this, &MainWindow::finishTermination);
        return;
    }
    close();
}

void MainWindow::initApplication()
{
    setWindowTitle(QApplication::applicationName());

    const ProfileFile::Snapshot optionsRead = std::exchange(m_optionsRead, ProfileFile::Snapshot());
    const StartupFiles files = StartupFiles::find(m_environment.programFile, optionsRead);
    m_programFolder = files.programFolder;
    m_baseName = files.baseName;
    m_dataFolder = files.dataFolder;
    m_services.help().setFile(m_programFolder + m_baseName + QStringLiteral(".html"));
    m_services.setSettings(SettingsFile(files.settingsFile, files.useStore, files.settingsRead));

    // Read once for the whole start: the options and every text of the language catalogue.
    m_catalogue = std::make_unique<LanguageCatalogue>(optionsRead, files.settingsAreOptions() ? QString()
                                                                                           : files.userSettingsFile);
    m_catalogue->importEntries(this);
    applyToolkitLanguage();
    retranslateFind();
    const auto text = [this](MessageId id) { return m_services.text(id); };
    for (const QString &report : files.unreadReports(optionsRead, text)) {
        qWarning("%s", qPrintable(report));
        // Said once the wall is up: the start is not held by it.
        m_afterFirstFrame->then([this, report] { showMessage(report, true, MessageId::SettingsFileNotRead); });
    }

    const StartupFiles::NotesPlace named = StartupFiles::notesPlace(m_environment.commandLine.trimmed(), optionsRead, text);
    if (!named.message.isEmpty())
        showMessage(named.message, true, named.messageId);
    const QString notesFile = files.notesFile();
    m_databasePath = named.place.isEmpty() ? notesFile : named.place;

    applyStoredPlacement();
    m_backupCommands->loadSettings(optionsRead, m_notes.fileName().isEmpty() ? m_databasePath : m_notes.fileName(),
                                   m_dataFolder);

    QList<NoteFolder> folders;
    bool opened = m_notes.openDatabaseFile(m_databasePath, &folders);
    // The server has said what is wrong; the notes on this computer are one answer away.
    if (!opened && NotesDatabase::namesServer(m_databasePath)
        && m_services.messages().ask(m_services.text(MessageId::OpenNotesFileInstead),
                                     {m_services.text(MessageId::OpenNotesFile),
                                      m_services.text(MessageId::Cancel)},
                                     0)
               == 0) {
        m_databasePath = notesFile;
        m_backupCommands->loadSettings(optionsRead, m_databasePath, m_dataFolder);
        opened = m_notes.openDatabaseFile(m_databasePath, &folders);
    }
    if (opened) {
        m_wall->showFolders(folders);
        // The keys start on the folder last opened, the first one for a new user.
        const int last = m_wall->indexOfNote(
            m_services.settings().read(QStringLiteral("Configuration"), QStringLiteral("LastNote"), QString())
                .toInt());
        m_activeFolder = std::max(0, last);
        m_wall->focusFolder(m_activeFolder);
        startFollowing();
    }
}

void MainWindow::applyToolkitLanguage()
{
    // Qt's own texts (OK and Cancel, the file and colour dialogs, key names) in the chosen language.
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    else
        m_qtTranslator = std::make_unique<QTranslator>();
    const QLocale locale = m_catalogue->locale();
    if (locale.language() != QLocale::English && locale.language() != QLocale::C
        && m_qtTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator.get());
    m_services.help().setLanguage(m_catalogue->activeLanguageId(), m_services.text(MessageId::HelpTitle),
                       [this](MessageId id) { return m_services.text(id); });
    // Dates, numbers and sizes the wall and its dialogs show, as the chosen language writes them.
    setLocale(m_catalogue->locale());
    if (m_noteWindow)
        m_noteWindow->setLocale(m_catalogue->locale());
    m_wall->setAccessibleName(m_services.text(MessageId::NotesCaption));
}

void MainWindow::centerAtDesignedSize()
{
    centreAtTwips(this, kDesignedWidth, kDesignedHeight);
}

void MainWindow::applyStoredPlacement()
{
    const QString stored = m_services.settings().read(QStringLiteral("Configuration"), QStringLiteral("Coordinates"),
                                             QString());
    m_startMaximised = false;
    m_placedOuter = QRect();
    if (stored.isEmpty()) {
        centerAtDesignedSize();
    } else if (stored == QLatin1String("2")) {
        centerAtDesignedSize();
        m_startMaximised = true;
    } else if (!setWindowCoordinates(this, stored)) {
        centerAtDesignedSize();
    } else {
        // A stored placement is the outer rectangle, frame included: placed again once the frame is known.
        m_placedOuter = frameGeometry();
    }
}

void MainWindow::showStartupWindow()
{
    if (m_startMaximised)
        showMaximized();
    else
        show();
    // The window manager takes a moment to frame and map the window: the
    // folders are drawn meanwhile, and the first paint only shows them.
    QTimer::singleShot(0, m_wall, &FolderWall::drawFoldersInView);
    m_afterFirstFrame->then([this] { m_wall->letGoOfFoldersOutOfView(); });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window manager adds its frame some time after the window is mapped;
    // the stored outer rectangle is placed again once the frame is known, so
    // a placement comes back unchanged instead of growing by the frame.
    if (m_placedOuter.isValid() && !m_startMaximised) {
        placeOuterOnceFramed();
        // Without a window manager, or one that adds no frame, nothing is to come.
        QTimer::singleShot(kFrameWaitMs, this, [this] { m_placedOuter = QRect(); });
    } else {
        m_placedOuter = QRect();
    }
}

void MainWindow::placeOuterOnceFramed()
{
    if (!m_placedOuter.isValid() || !isVisible() || windowState() != Qt::WindowNoState
        || frameGeometry().size() == geometry().size())
        return;
    const QRect placed = std::exchange(m_placedOuter, QRect());
    if (frameGeometry() != placed)
        setOuterGeometry(this, placed);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    placeOuterOnceFramed();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeOuterOnceFramed();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_backupCommands->running()) {
        // The copy holds the notes file: it stops, and Quillbox closes right after it.
        m_backupCommands->stopForClose();
        event->ignore();
        return;
    }
    if (!m_shutDown) {
        m_shutDown = true;
        if (!mayQuit()) {
            // A note that could be stored nowhere keeps Quillbox open with it.
            m_shutDown = false;
            event->ignore();
            return;
        }
    }
    event->accept();
    // Windows of Qt's own may keep the last-window rule from ending the program.
    if (m_services.ending())
        emit terminationDone();
}

bool MainWindow::mayQuit()
{
    setCursor(Qt::WaitCursor);
    const NoteSession::Outcome outcome = m_session ? m_session->shutDown() : NoteSession::Outcome::Stored;
    if (outcome == NoteSession::Outcome::StayOpen) {
        unsetCursor();
        if (m_session->failureReason().isEmpty())
            return false;  // the user went back to the note
        const QString text =
            m_services.text(MessageId::NoteNotSavedOnQuit)
                .arg(m_session->failureReason());
        m_services.messages().show(text, true);
        showNoteWindow();
        return false;
    }
    if (outcome == NoteSession::Outcome::Rescued) {
        const QString text = m_services.text(MessageId::NoteKeptInFile)
                             + QLatin1Char(' ') + m_session->rescueFile();
        if (m_services.ending())
            qWarning("%s", qPrintable(text));
        else
            m_services.messages().show(text, true);
    }
    m_followTimer.stop();
    m_listenerLook.stop();
    m_usersTimer.stop();
    m_users.withdraw();
    m_notes.closeSession();
    saveWindowCoordinates(this, m_services.settings());
    if (const int last = m_wall->noteAt(m_activeFolder); last > 0)
        static_cast<void>(m_services.settings().write(QStringLiteral("Configuration"), QStringLiteral("LastNote"),
                                             QString::number(last)));
    m_passwordPrompt.close();
    if (m_noteWindow) {
        // The note is stored or kept: the window lets go without asking again.
        if (m_session)
            m_session->letGo();
        m_noteWindow->close();
        m_noteWindow->deleteLater();
    }
    m_catalogue.reset();
    unsetCursor();
    return true;
}
