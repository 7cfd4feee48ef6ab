#include "frmMain.h"

#include "FileSystem.h"
#include "LocaleIds.h"
#include "ProfileFile.h"
#include "ModQUILLBOX.h"
#include "Panel.h"
#include "RecoveryStore.h"
#include "Speller.h"
#include "Twips.h"
#include "clsInternational.h"
#include "frmCmnDlg.h"
#include "frmFileInfo.h"
#include "frmTitel.h"
#include "modWindowFunctions.h"
#include "modGetSpecialPath.h"
#include "modWindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QShortcut>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>
#include <QTimer>

namespace {
// How long a shown window waits for its window manager's frame.
constexpr int kFrameWaitMs = 2000;

bool optionIsOn(const QString &value)
{
    return Val(value) != 0.0;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
}

frmMain::frmMain(DBEngine &engine, StartupEnvironment environment, QWidget *parent)
    : QMainWindow(parent), m_environment(std::move(environment)), m_notes(*this, engine)
{
    setObjectName(QStringLiteral("frmMain"));
    buildWall();
    resize(Twips::toPixelsX(kDesignedWidth), Twips::toPixelsY(kDesignedHeight));
    m_notes.UserName = LoginName();
    m_backups = std::make_unique<Backups>(m_notes);
    m_session = std::make_unique<NoteSession>(
        m_notes, NoteSession::Hooks{[this] { return LoadNoteWindow(); },
                                    [this](int n, const QString &english) { return GetResourceString(n, english); },
                                    [this] { return m_terminationRequested; }, [this] { return m_dataFolder; },
                                    [this] { dailyBackup(); }});
    connect(m_session.get(), &NoteSession::RecoveredNoteWaiting, this, &frmMain::openNextRecovered);
    connect(m_session.get(), &NoteSession::NoteWritten, this, [this](const Note &note) {
        for (Panel *folder : std::as_const(m_folders))
            if (folder->property("Tag").toString() == QString::number(note.Number))
                showFolder(folder, NoteFolder::fromNote(note));
    });
    // F1 opens help from every window and dialog of Quillbox.
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    // The session goes before the store it writes copies into.
    m_session.reset();
    if (m_searchFolding)
        m_searchFolding->wait();
}

QString frmMain::GetResourceString(int number, const QString &english) const
{
    return m_catalogue ? m_catalogue->GetResourceString(number, english) : english;
}

frmCmnDlg *frmMain::CommonDialog()
{
    if (!m_cmnDlg) {
        m_cmnDlg = new frmCmnDlg(this);
        m_cmnDlg->SetPasswordSource([] { return GetDatabasePassword(); });
        m_cmnDlg->Form_Load(m_catalogue.get());
        frmCmnDlg::SetShared(m_cmnDlg);
    }
    return m_cmnDlg;
}

QString frmMain::PasswordQuery(int attempts)
{
    // Round 0 asks nobody: the dialog is built only when it is shown.
    if (attempts == 0) {
        const QString password = GetDatabasePassword();
        return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
    }
    if (m_terminationRequested)
        return QString();
    return CommonDialog()->PasswordQuery(attempts);
}

void frmMain::ShowMessage(const QString &text, bool isError, int /*resource*/)
{
    // Nobody is left to read it once the session is ending.
    if (!m_terminationRequested)
        ::ShowMessage(text, isError);
}

frmFileInfo *frmMain::LoadNoteWindow()
{
    if (!m_noteWindow) {
        // Modeless and owned by this window; a closed note window is unloaded and made anew next time.
        m_noteWindow = new frmFileInfo(this);
        m_noteWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_noteWindow->SetCatalogue(m_catalogue.get());
        m_noteWindow->SetFolders(m_programFolder, m_dataFolder);
        m_noteWindow->setWindowIcon(windowIcon());
        m_noteWindow->SetCloseRequest([this] {
            if (m_session && !m_session->Close())
                return false;
            // The next note window opens at the size this one had.
            m_noteWindowSize = m_noteWindow->size();
            return true;
        });
        if (m_catalogue)
            m_catalogue->ImportEntries(m_noteWindow);
        m_noteWindow->RefreshShortcutTexts();
        connect(m_noteWindow, &frmFileInfo::QuitAsked, this, &frmMain::quitAsked, Qt::QueuedConnection);
        // Long lines wrap unless the user turned it off; the choice is kept for the next start.
        m_noteWindow->SetWrapLines(ReadProfileString(QStringLiteral("Configuration"), QStringLiteral("WrapLines"),
                                                     QStringLiteral("1"), m_settingsFile, UseRegistry())
                                       .trimmed()
                                   != QLatin1String("0"));
        // Spelling in the language of Quillbox, where a dictionary for it is installed.
        const QStringList folders = Speller::defaultFolders();
        const QStringList installed = Speller::installed(folders);
        m_noteWindow->SetSpelling(ReadProfileString(QStringLiteral("Configuration"), QStringLiteral("Spelling"),
                                                    QStringLiteral("1"), m_settingsFile, UseRegistry())
                                          .trimmed()
                                      != QLatin1String("0"),
                                  dictionaryForLanguage(installed), installed, folders,
                                  m_dataFolder + QStringLiteral("/spelling-words.txt"), m_dictionaries);
        connect(m_noteWindow, &frmFileInfo::SpellingChanged, this, [this](bool on) {
            static_cast<void>(WriteProfileString(QStringLiteral("Configuration"), QStringLiteral("Spelling"),
                                                 on ? QStringLiteral("1") : QStringLiteral("0"), m_settingsFile,
                                                 UseRegistry()));
        });
        connect(m_noteWindow, &frmFileInfo::WrapLinesChanged, this, [this](bool wrap) {
            static_cast<void>(WriteProfileString(QStringLiteral("Configuration"), QStringLiteral("WrapLines"),
                                                 wrap ? QStringLiteral("1") : QStringLiteral("0"), m_settingsFile,
                                                 UseRegistry()));
        });
    }
    return m_noteWindow.data();
}

QString frmMain::dictionaryForLanguage(const QStringList &installed) const
{
    const int id = m_catalogue ? m_catalogue->ActiveLanguageID().toInt() : 1033;
    return Speller::bestFor(LocaleIds::localeFor(id).name(), installed);
}

QString frmMain::FieldName(int number) const
{
    return GetFieldName(number);
}

QString frmMain::DatabasePassword() const
{
    return GetDatabasePassword();
}

QList<QPair<QString, QString>> frmMain::DatabaseProperties()
{
    return DatabasePropertyValues();
}

void frmMain::StillWorking()
{
    // The title window and the busy pointer cover a wait, not a quick start.
    constexpr int kMomentMs = 300;
    if (!m_starting || !m_titel)
        return;
    if (!m_titelShown) {
        if (m_startClock.elapsed() < kMomentMs)
            return;
        m_titelShown = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_titel->ShowWhileWaiting();
        return;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool frmMain::Form_Load()
{
    m_startClock.start();
    m_titel = new frmTitel;
    // A notes file named here goes, as an absolute path, to a Quillbox that runs already.
    const QString named = m_environment.commandLine.trimmed();
    if (!m_titel->Load(this, named.isEmpty() ? QString() : QFileInfo(named).absoluteFilePath())) {
        UnloadAndRelease(m_titel);
        return false;
    }
    m_starting = true;
    InitApplication();
    m_starting = false;
    UnloadAndRelease(m_titel);
    if (m_titelShown) {
        m_titelShown = false;
        QApplication::restoreOverrideCursor();
    }
    if (m_terminationRequested && !m_unloaded) {
        // Asked to end while starting: close the ordinary way, saving the placement.
        close();
        return false;
    }
    return !m_unloaded;
}

void frmMain::closeModals()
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

void frmMain::RequestTermination()
{
    m_terminationRequested = true;
    closeModals();
    // Closing happens from the main loop only, once no dialog's loop is left
    // on the stack: the note window is never deleted under a dialog of its own.
    if (!m_starting)
        QTimer::singleShot(0, this, &frmMain::finishTermination);
}

void frmMain::finishTermination()
{
    closeModals();
    // A running backup ends first (it is told to stop): the note is written after it.
    if (QThread::currentThread()->loopLevel() > 1 || m_backupRunning) {
        QTimer::singleShot(10, this, &frmMain::finishTermination);
        return;
    }
    close();
}

void frmMain::InitApplication()
{
    setWindowTitle(QApplication::applicationName());

    const QFileInfo program(m_environment.programFile);
    m_programFolder = withSlash(program.absolutePath());
    m_baseName = program.completeBaseName();
    SetHelpFile(m_programFolder + m_baseName + QStringLiteral(".html"));
    const QString optionsFile = m_programFolder + m_baseName + QStringLiteral(".INI");
    SetOptionsFile(optionsFile);

    const QString options = QStringLiteral("Options");
    SetUseRegistry(optionIsOn(ReadProfileString(options, QStringLiteral("UseRegistry"), QString(), optionsFile, false)));
    const bool networkMode =
        optionIsOn(ReadProfileString(options, QStringLiteral("NetworkMode"), QString(), optionsFile, false));

    m_dataFolder = withSlash(GetUserDataFolder()) + m_baseName;
    // Private to the user: other local users may neither read the notes nor hold their lock.
    if (!FolderExists(m_dataFolder)) {
        CreateFolderPath(QFileInfo(m_dataFolder).path());
        FileSystem::makeDirectory(m_dataFolder, 0700);
    }
    const QString userSettingsFile = m_dataFolder + QLatin1Char('/') + m_baseName + QStringLiteral(".INI");
    // An installed program folder is not writable: settings then live with the user's data, as in network mode.
    m_settingsFile = networkMode || !ProfileFile::isWritable(optionsFile) ? userSettingsFile : optionsFile;

    m_catalogue = std::make_unique<clsInternational>(optionsFile, m_settingsFile == optionsFile ? QString()
                                                                                                : userSettingsFile);
    m_catalogue->SetDataSource(optionsFile);
    m_catalogue->ImportEntries(this);
    applyToolkitLanguage();
    retranslateCommands();

    const QString commandLine = m_environment.commandLine.trimmed();
    m_databasePath.clear();
    if (!commandLine.isEmpty() && QFileInfo::exists(commandLine) && !FileExists(commandLine)) {
        // A folder, a pipe or a device: say so rather than open the usual notes silently.
        ShowMessage(commandLine + QStringLiteral("\r\n")
                        + GetResourceString(31, QStringLiteral("is not a file but a folder, a pipe or a device; the "
                                                               "usual notes file is opened instead.")),
                    true, 31);
    } else if (!commandLine.isEmpty() && FileExists(commandLine)) {
        if (IsWriteProtected(commandLine)) {
            // No drive letters here: the message names the file's folder.
            ShowMessage(QFileInfo(commandLine).absolutePath() + QLatin1Char(' ')
                            + GetResourceString(7, QStringLiteral("is write-protected!")),
                        true, 7);
        } else {
            m_databasePath = commandLine;
        }
    }
    if (m_databasePath.isEmpty())
        m_databasePath = m_dataFolder + QLatin1Char('/') + m_baseName + QStringLiteral(".MDB");

    ApplyStoredPlacement();
    loadBackupSettings();

    m_notes.NotesTable = QStringLiteral("Notes") + QString::number(1);
    if (m_notes.OpenDatabaseFile(m_databasePath)) {
        ShowFolders(m_notes.ReadFolders());
        startFollowing();
    }
}

void frmMain::applyToolkitLanguage()
{
    // Qt's own texts (OK and Cancel, the file and colour dialogs, key names) in the chosen language.
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    else
        m_qtTranslator = std::make_unique<QTranslator>();
    const QLocale locale = LocaleIds::localeFor(m_catalogue->ActiveLanguageID().toInt());
    if (locale.language() != QLocale::English && locale.language() != QLocale::C
        && m_qtTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator.get());
    SetHelpLanguage(m_catalogue->ActiveLanguageID(), GetResourceString(49, QStringLiteral("Quillbox Help")));
}

void frmMain::CenterAtDesignedSize()
{
    setWindowState(Qt::WindowNoState);
    resize(Twips::toPixelsX(kDesignedWidth), Twips::toPixelsY(kDesignedHeight));
    CenterForm(this);
}

void frmMain::ApplyStoredPlacement()
{
    const QString stored = ReadProfileString(QStringLiteral("Configuration"), QStringLiteral("Coordinates"),
                                             QString(), m_settingsFile, UseRegistry());
    m_startMaximised = false;
    m_placedOuter = QRect();
    if (stored.isEmpty()) {
        CenterAtDesignedSize();
    } else if (stored == QLatin1String("2")) {
        CenterAtDesignedSize();
        m_startMaximised = true;
    } else if (!SetWindowCoordinates(this, stored)) {
        CenterAtDesignedSize();
    } else {
        // A stored placement is the outer rectangle, frame included: placed again once the frame is known.
        m_placedOuter = frameGeometry();
    }
}

void frmMain::ShowStartupWindow()
{
    if (m_startMaximised)
        showMaximized();
    else
        show();
}

void frmMain::showEvent(QShowEvent *event)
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

void frmMain::placeOuterOnceFramed()
{
    if (!m_placedOuter.isValid() || !isVisible() || windowState() != Qt::WindowNoState
        || frameGeometry().size() == geometry().size())
        return;
    const QRect placed = std::exchange(m_placedOuter, QRect());
    if (frameGeometry() != placed)
        SetOuterGeometry(this, placed);
}

void frmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    placeOuterOnceFramed();
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeWallScrollBar();
    placeOuterOnceFramed();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_backupRunning) {
        // The copy holds the notes file: it stops, and Quillbox closes right after it.
        m_closeAfterBackup = true;
        event->ignore();
        return;
    }
    if (!m_shutDown) {
        m_shutDown = true;
        if (!Form_QueryUnload()) {
            // A note that could be stored nowhere keeps Quillbox open with it.
            m_shutDown = false;
            event->ignore();
            return;
        }
    }
    event->accept();
    // Windows of Qt's own may keep the last-window rule from ending the program.
    if (m_terminationRequested)
        emit terminationDone();
}

bool frmMain::Form_QueryUnload()
{
    setCursor(Qt::WaitCursor);
    const NoteSession::Outcome outcome = m_session ? m_session->ShutDown() : NoteSession::Outcome::Stored;
    if (outcome == NoteSession::Outcome::StayOpen) {
        unsetCursor();
        if (m_session->FailureReason().isEmpty())
            return false;  // the user went back to the note
        const QString text =
            GetResourceString(41, QStringLiteral("The note could not be saved: %1. Quillbox stays open with it: save "
                                                 "its text elsewhere with File, Save As, or free some space and close "
                                                 "Quillbox again."))
                .arg(m_session->FailureReason());
        ::ShowMessage(text, true);
        showNoteWindow();
        return false;
    }
    if (outcome == NoteSession::Outcome::Rescued) {
        const QString text = GetResourceString(26, QStringLiteral("The note could not be written to the notes "
                                                                  "file; it was kept in the file"))
                             + QLatin1Char(' ') + m_session->RescueFile();
        if (m_terminationRequested)
            qWarning("%s", qPrintable(text));
        else
            ::ShowMessage(text, true);
    }
    m_followTimer.stop();
    m_usersTimer.stop();
    m_users.withdraw();
    m_notes.CloseWorkspace();
    SaveWindowCoordinates(this, m_settingsFile, UseRegistry());
    UnloadAndRelease(m_cmnDlg);
    if (m_noteWindow) {
        // The note is stored or kept: the window lets go without asking again.
        m_noteWindow->SetCloseRequest({});
        m_noteWindow->close();
        m_noteWindow->deleteLater();
    }
    m_catalogue.reset();
    unsetCursor();
    return true;
}
