#pragma once

#include "app/BackupCommands.h"
#include "app/FindBar.h"
#include "app/FolderWall.h"
#include "app/NoteSession.h"
#include "app/NoteVersions.h"
#include "app/StartupEnvironment.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesFileUsers.h"
#include "notesdb/NotesHost.h"
#include "notewindow/NoteSpelling.h"
#include "notewindow/NoteWindow.h"
#include "platform/gui/Printer.h"
#include "util/Clock.h"
#include "util/Help.h"
#include "util/Messages.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

class Engine;
class DrawnPanel;
class QContextMenuEvent;
class QMenu;
class QThread;
class RecoveryStore;
class QTranslator;
class LanguageCatalogue;
class QueryDialog;
class ReaderNotice;
class SplashWindow;

// The main window: runs start-up when loaded and shut-down when closed.
class MainWindow : public QMainWindow, public NotesHost, public NoteSessionHost
{
    Q_OBJECT
public:
    // Designed inner size in twips.
    static constexpr int kDesignedWidth = 9480;
    static constexpr int kDesignedHeight = 6810;

    explicit MainWindow(Engine &engine, StartupEnvironment environment = StartupEnvironment::fromApplication(),
                     QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence. False when another instance already runs, or
    // when a termination request arrived meanwhile: this process should then
    // end without showing anything.
    bool start();

    // A termination signal: closes the ordinary way, saving what there is to
    // save; during start-up it ends a message or dialog and start-up itself.
    void requestTermination();

    // Shows the window as placed by start-up (maximised when stored so).
    void showStartupWindow();

    QString settingsFile() const { return m_settingsFile; }
    bool usesSettingsStore() const { return m_useSettingsStore; }
    Clock &clock() { return m_clock; }
    // Where messages and questions go, and the help pages with their window.
    Messages &messages() { return m_messages; }
    Help &help() { return m_help; }
    QString programFolder() const { return m_programFolder; }
    QString baseName() const { return m_baseName; }
    QString dataFolder() const { return m_dataFolder; }
    // The database start-up chose: the command line's, or the default one.
    QString databasePath() const { return m_databasePath; }

    // True while a note is written or the database is created.
    bool busy() const { return m_notes.busy; }
    NotesDatabase &notes() { return m_notes; }

    // Moves notes between the notes file and the note window; null before start-up.
    NoteSession *session() const { return m_session.get(); }

    // The wall of folders, and Find above it.
    FolderWall *wall() const { return m_wall; }
    DrawnPanel *folder(int index) const { return m_wall->folder(index); }
    FindBar *findBar() const { return m_find; }
    // Opens the folder's note; while a write runs it waits, without blocking, until it is done.
    void folderClick(int index);

    // The wall's context menu: find, export, backups, language, help.
    QMenu *buildWallMenu();
    void showWallMenu(const QPoint &globalPos);
    // One UTF-8 text file a note with text in folder; the number written, -1 on failure.
    int exportAllNotes(const QString &folder);
    // Replaces the notes file with a backup, keeping the current one first.
    bool restoreBackup(const QString &backup);
    Backups &noteBackups() { return m_backupCommands->backups(); }
    // Switches every open window to another language of the options file, and keeps it.
    void setLanguage(const QString &id);
    // Another start named this notes file: offers to switch to it (the open
    // note written first), or says why it cannot.
    Q_INVOKABLE void anotherStartNamed(const QString &path);

    // The language catalogue every window takes its texts from.
    LanguageCatalogue *catalogue() const { return m_catalogue.get(); }
    RecoveryStore *recovery() const { return m_recovery.get(); }
    // The query dialog, loaded hidden on first use.
    QueryDialog *commonDialog();

    int activeFolder() const { return m_activeFolder; }
    // Looks whether the notes file changed since it was last read (another
    // user's write, a restore) and shows what changed; a look at the file's
    // identity and change counter, no read of the notes when nothing changed.
    void followNotesFile();
    // How often the wall looks at the notes file.
    static constexpr int kFollowMs = 2000;
    // True while a backup or restore copies the notes file.
    bool backupRunning() const { return m_backupCommands->running(); }
    // Who has the notes file open, this program's own mark included.
    NotesFileUsers &fileUsers() { return m_users; }
    // The note window while it is loaded, else null.
    NoteWindow *noteWindow() const { return m_noteWindow.data(); }
    // Loads the note window hidden when there is none.
    NoteWindow *loadNoteWindow() override;

    // NotesHost
    // Text of the active language for a message number.
    QString getResourceString(int number, const QString &english) const override;
    QLocale languageLocale() const override { return locale(); }
    void showMessage(const QString &text, bool isError, int resource) override;
    QString passwordQuery(int attempts) override;
    void stillWorking() override;

    // What a note's life asks of the program.
    void noteWindowClosed(NoteWindow *window) override;
    void tell(const QString &message, bool isError) override;
    int ask(const QString &question, const QStringList &answers, int defaultAnswer) override;
    bool terminating() const override;
    void beforeWrite() override;

signals:
    // The window has closed the ordinary way at a termination request: the program may end.
    void terminationDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initApplication();
    void placeOuterOnceFramed();
    void applyToolkitLanguage();
    // An options or settings file that is there but cannot be read as one is named once the wall shows.
    void reportUnreadSettings(const QStringList &files);
    void applyStoredPlacement();
    void centerAtDesignedSize();
    // False when a changed note could be stored nowhere: Quillbox then stays open with it.
    bool mayQuit();
    // Ends a termination once every dialog has closed and its loop returned.
    void finishTermination();
    void closeModals();
    void buildWall();
    void showNoteWindow();
    void buildCommands();
    QPoint menuPlace() const;
    void findAsked();
    // Opens a match of Find, at the words that found it.
    void openMatch(int index, const QStringList &words);
    void helpAsked();
    void quitAsked();
    void systemInformationAsked();
    void exportAllNotesAsked();
    void backUpNowAsked();
    void restoreAsked();
    QString systemReason(int error) const;
    void startFollowing();
    QString dictionaryForLanguage(const QStringList &installed) const;
    void stopFollowing();
    // Hears a notes server's changes as they are committed (made again when the server was gone).
    void listenForServerChanges();
    void refreshMark();
    void followReaders();
    // Tells of another user's restore: who, when, from which backup, and the
    // notes of this user it took back, each offered in its Earlier Versions.
    void tellRestore(const NotesFileUsers::Restore &restore, bool running);
    // Offers the recovery copies a crash or a failed quit left for the open notes file.
    void offerRecovery();
    void openNextRecovered();
    // Names copies set aside, and folders not used for copies, in a message each.
    void tellSetAside(const QList<RecoveryStore::Aside> &aside);
    void tellOddFolders();
    // Folders beside the notes file, shared by its users, that were passed over.
    void tellOddFoldersBeside();
    QString oddFolderWhy(FolderState state) const;
    QString asideLine(const RecoveryStore::Aside &aside) const;

    StartupEnvironment m_environment;
    QString m_programFolder;
    QString m_baseName;
    QString m_settingsFile;
    QString m_optionsFile;
    Clock m_clock;  // the one clock of the run, shared with the notes database
    bool m_useSettingsStore = false;  // "UseRegistry" of the options: settings in the per-user store
    Messages m_messages;  // where messages and questions go
    Help m_help;          // the help pages and their window
    PrinterSettings m_printerSettings;  // what Printer Setup chose, for every note window of the run  // the program folder's options file, never written
    QString m_dataFolder;
    QString m_databasePath;
    QRect m_placedOuter;  // outer rectangle start-up placed the window at
    bool m_startMaximised = false;
    bool m_unloaded = false;
    int m_activeFolder = 0;
    FolderWall *m_wall = nullptr;
    FindBar *m_find = nullptr;
    ReaderNotice *m_notice = nullptr;  // what screen readers are told unasked
    int m_pendingClick = -1;
    QPointer<NoteWindow> m_noteWindow;
    QSize m_noteWindowSize;  // of the last note window closed
    std::unique_ptr<LanguageCatalogue> m_catalogue;
    std::unique_ptr<QTranslator> m_qtTranslator;
    QPointer<QueryDialog> m_queryDialog;
    NotesDatabase m_notes;
    std::unique_ptr<RecoveryStore> m_recovery;  // outlives the session that writes into it
    std::unique_ptr<NoteSession> m_session;
    std::unique_ptr<BackupCommands> m_backupCommands;
    NoteVersions m_versions{m_notes};  // a note as its backups hold it, read beside the window
    bool m_shutDown = false;
    bool m_starting = false;
    bool m_terminationRequested = false;
    QPointer<SplashWindow> m_splash;
    QDateTime m_startedAt;  // when the start began, on the program's clock, for the title window
    bool m_splashShown = false;
    NotesFileUsers m_users;
    QTimer m_usersTimer;
    QTimer m_followTimer;
    std::unique_ptr<QSocketNotifier> m_serverNotices;  // a notes server's word that its notes changed
    bool m_serverChanged = false;
    QByteArray m_followedStamp;  // of the version of the notes file the wall shows
    QDateTime m_restoreSeen;     // the last restore by another user that was told
    QString m_readersNotice;     // the line that names other users on the open note
    // Spelling dictionaries, loaded once for every note window of this run.
    NoteSpelling::Dictionaries m_dictionaries = std::make_shared<QHash<QString, std::shared_ptr<Speller>>>();
};
