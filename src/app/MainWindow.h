#pragma once

#include "app/NoteVersions.h"
#include "app/PasswordPrompt.h"
#include "app/ProgramNotesHost.h"
#include "app/StartupEnvironment.h"
#include "app/StartupSplash.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesFileUsers.h"
#include "notesdb/RecoveryStore.h"
#include "notewindow/NoteSpelling.h"
#include "platform/core/ProfileFile.h"
#include "util/ProgramServices.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

class Backups;
class BackupCommands;
class Engine;
class DrawnPanel;
class FindBar;
class FolderWall;
class AfterFirstFrame;
class NoteSession;
class NoteWindow;
class QContextMenuEvent;
class QLabel;
class QMenu;
class QThread;
class RecoveryStore;
class QTranslator;
class LanguageCatalogue;
class QueryDialog;
class ReaderNotice;

// The main window: runs start-up when loaded and shut-down when closed.
class MainWindow : public QMainWindow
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

    // Texts, messages and questions, the clock, help and settings, made once for the run.
    ProgramServices &services() { return m_services; }
    // What the notes database asks of the program, for a database opened beside the program's own.
    NotesHost &notesHost() { return m_notesHost; }
    QString programFolder() const { return m_programFolder; }
    QString baseName() const { return m_baseName; }
    QString dataFolder() const { return m_dataFolder; }
    // The database start-up chose: the command line's, or the default one.
    QString databasePath() const { return m_databasePath; }

    // True while a note is written or the database is created.
    bool busy() const { return m_notes.isBusy(); }
    NotesDatabase &notes() { return m_notes; }

    // Moves notes between the notes file and the note window; null before start-up.
    NoteSession *session() const { return m_session.get(); }

    // The wall of folders, and Find above it.
    FolderWall *wall() const { return m_wall; }
    DrawnPanel *folder(int index) const;
    FindBar *findBar() const { return m_find; }
    // What the wall says of a notes server that cannot be reached; empty while nothing is said.
    QString serverNotice() const;
    // Opens the folder's note; while a write runs it waits, without blocking, until it is done.
    void folderClick(int index);

    // The wall's context menu: find, export, backups, language, help.
    QMenu *buildWallMenu();
    void showWallMenu(const QPoint &globalPos);
    // One UTF-8 text file a note with text in folder; the number written, -1 on failure.
    int exportAllNotes(const QString &folder);
    // Replaces the notes file with a backup, keeping the current one first.
    bool restoreBackup(const QString &backup);
    // Import and Export on a server: a notes file's notes onto the server, the server's into a notes file;
    // notes with text are replaced only when the user says so. True when done.
    bool importNotesFile(const QString &file);
    bool exportNotesFile(const QString &file);
    Backups &noteBackups();
    // Switches every open window to another language of the options file, and keeps it.
    void setLanguage(const QString &id);
    // Another start named this notes file: offers to switch to it (the open
    // note written first), or says why it cannot.
    Q_INVOKABLE void anotherStartNamed(const QString &path);

    // The language catalogue every window takes its texts from.
    LanguageCatalogue *catalogue() const { return m_catalogue.get(); }
    RecoveryStore *recovery() const { return m_recovery.get(); }
    // The query dialog, loaded hidden on first use.

    int activeFolder() const { return m_activeFolder; }
    // Looks whether the notes file changed since it was last read (another
    // user's write, a restore) and shows what changed; a look at the file's
    // identity and change counter, no read of the notes when nothing changed.
    void followNotesFile();
    // How often the wall looks at the notes file.
    static constexpr int kFollowMs = 2000;
    // How soon the wall looks again while a notes server's first listener connects.
    static constexpr int kListenerLookMs = 20;
    // True while a backup or restore copies the notes file.
    bool backupRunning() const;
    // Who has the notes file open, this program's own mark included.
    NotesFileUsers &fileUsers() { return m_users; }
    // The note window while it is loaded, else null.
    NoteWindow *noteWindow() const;
    QueryDialog *commonDialog();  // the password question, made when first wanted
    // Loads the note window hidden when there is none.
    NoteWindow *loadNoteWindow();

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
    void applyStoredPlacement();
    void centerAtDesignedSize();
    // False when a changed note could be stored nowhere: Quillbox then stays open with it.
    bool mayQuit();
    // Ends a termination once every dialog has closed and its loop returned.
    void finishTermination();
    // A message, unless the program is ending and nobody is left to read it.
    void showMessage(const QString &text, bool isError, MessageId resource);
    // The title window and the busy pointer while a slow start waits.
    void stillWorking();
    void showWrittenNote(const Note &note);
    void showNotesAgain();  // after a restore, as the file holds them now
    void retranslateFind();
    void closeModals();
    void buildWall();
    void showNoteWindow();
    // Opens a note of the wall; while a write runs it waits, without blocking, until it is done.
    void openNote(int number);
    void buildCommands();
    QPoint menuPlace() const;
    void findAsked();
    // Opens a match of Find, at the words that found it.
    void openMatch(int index, const QStringList &words);
    void helpAsked();
    void quitAsked();
    void systemInformationAsked();
    void exportAllNotesAsked();
    void importAsked();
    void exportAsked();
    bool transferNotes(const QString &file, bool import);
    void backUpNowAsked();
    void restoreAsked();
    void startFollowing();
    QLocale languageLocale() const;
    void stopFollowing();
    // Hears a notes server's changes as they are committed (made again when the server was gone).
    void listenForServerChanges();
    // Says on the wall while the notes server cannot be reached; when it is back, reads what others
    // wrote meanwhile and writes the note that waited.
    void showServerState();
    void refreshMark();
    void followReaders();
    // The last restore and the last one this user was told of: beside a file, or on the server
    // (and in this computer's settings, under restoresToldKey, for a role that cannot write it there).
    NotesFileUsers::Restore lastRestore();
    QDateTime restoreTold();
    void setRestoreTold(const QDateTime &when);
    QString restoresToldKey();
    // Tells of another user's restore: who, when, from which backup, and the
    // notes of this user it took back, each offered in its Earlier Versions.
    void tellRestore(const NotesFileUsers::Restore &restore, bool running);
    // Offers the recovery copies a crash or a failed quit left for the open notes file.
    void offerRecovery();
    void openNextRecovered();
    // Names copies set aside, and folders not used for copies, in a message each.
    void tellSetAside(const QList<RecoveryStore::Aside> &aside);
    void tellOddFolders();

    StartupEnvironment m_environment;
    // The options file as read at construction, once per start: the notes database's
    // password setting is taken from it then, the rest when the start runs.
    ProfileFile::Snapshot m_optionsRead;
    QString m_programFolder;
    QString m_baseName;
    ProgramServices m_services;
    ProgramNotesHost m_notesHost{m_services};
    QString m_dataFolder;
    QString m_databasePath;
    QRect m_placedOuter;  // outer rectangle start-up placed the window at
    bool m_startMaximised = false;
    bool m_unloaded = false;
    int m_activeFolder = 0;
    FolderWall *m_wall = nullptr;
    FindBar *m_find = nullptr;
    ReaderNotice *m_notice = nullptr;  // what screen readers are told unasked
    QLabel *m_serverLine = nullptr;    // above the wall while the notes server cannot be reached
    int m_pendingNote = 0;  // clicked while a write ran
    QPointer<NoteWindow> m_noteWindow;
    QSize m_noteWindowSize;  // of the last note window closed
    std::unique_ptr<LanguageCatalogue> m_catalogue;
    std::unique_ptr<QTranslator> m_qtTranslator;
    NotesDatabase m_notes;
    AfterFirstFrame *m_afterFirstFrame = nullptr;  // what the start leaves until the wall is drawn
    std::unique_ptr<RecoveryStore> m_recovery;  // outlives the session that writes into it
    std::unique_ptr<NoteSession> m_session;
    std::unique_ptr<BackupCommands> m_backupCommands;
    NoteVersions m_versions{m_notes};  // a note as its backups hold it, read beside the window
    PasswordPrompt m_passwordPrompt{this, m_notes, m_services};
    bool m_shutDown = false;
    bool m_starting = false;
    StartupSplash m_splash;
    QDateTime m_startedAt;  // when the start began, on the program's clock, for the title window
    NotesFileUsers m_users;
    QTimer m_usersTimer;
    QTimer m_followTimer;
    // Looks again soon while a notes server's first listener connects: it listens, and the wall catches up, at once.
    QTimer m_listenerLook;
    std::unique_ptr<QSocketNotifier> m_serverNotices;  // a notes server's word that its notes changed
    bool m_serverGoneShown = false;  // the wall says the notes server cannot be reached
    bool m_serverChanged = false;
    QByteArray m_followedStamp;  // of the version of the notes file the wall shows
    QDateTime m_restoreSeen;     // the last restore by another user that was told
    QString m_readersNotice;     // the line that names other users on the open note
    // Spelling dictionaries, loaded once for every note window of this run.
    NoteSpelling::Dictionaries m_dictionaries = std::make_shared<QHash<QString, std::shared_ptr<Speller>>>();
};
