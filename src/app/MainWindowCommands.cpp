// The wall's context menu and what it offers: find, export of all notes,
// the language; backups and restore through BackupCommands.
#include "app/MainWindow.h"
#include "app/NotesTransfer.h"
#include "app/BackupCommands.h"
#include "app/ExportAllNotes.h"
#include "app/FindBar.h"
#include "app/FolderWall.h"
#include "app/NoteSession.h"
#include "app/NoteWindowSettings.h"
#include "dialogs/SystemInformationDialog.h"
#include "i18n/LanguageCatalogue.h"
#include "notewindow/NoteWindow.h"
#include "util/HelpViewer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>

// ------------------------------------------------------------ the menu

void MainWindow::buildCommands()
{
    // Ctrl+F opens the find bar directly, Shift+F10 shows the wall menu at menuPlace, and Ctrl+Q
    // asks to quit; the same keys appear on the menu's actions.
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, m_find, &FindBar::open);
    // The menu from the keyboard, beside the Menu key that brings a context menu event.
    auto *menu = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menu, &QShortcut::activated, this, [this] { showWallMenu(menuPlace()); });
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &MainWindow::quitAsked);
}

// Places a keyboard-opened menu inside the focused widget when it belongs to this window, at half
// its width and a third of its height (a 200 by 90 widget gives 100, 30). Otherwise it uses the
// centre of the wall's viewport. Both points are mapped to screen coordinates.
QPoint MainWindow::menuPlace() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus))
        return focus->mapToGlobal(QPoint(focus->width() / 2, focus->height() / 3));
    return m_wall->viewport()->mapToGlobal(m_wall->viewport()->rect().center());
}

// The event supplies the position itself, whether from the mouse or the Menu key.
void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    showWallMenu(event->globalPos());
}

// Builds a fresh menu on each call, so enabled states, server commands and the checked language
// reflect the notes and catalogue as they are at that moment.
QMenu *MainWindow::buildWallMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuWall"));
    // Adds an action with its resource text and shortcut, and returns it so the caller can disable
    // it.
    auto add = [&](MessageId resource, QKeySequence key, void (MainWindow::*command)()) {
        QAction *a = menu->addAction(m_services.text(resource));
        a->setShortcut(key);
        // Run once the menu has closed and its own event handling has returned:
        // a long command (a backup) must never run under a handler of the menu.
        connect(a, &QAction::triggered, this, command, Qt::QueuedConnection);
        return a;
    };
    add(MessageId::FindCommand, QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::findAsked);
    menu->addSeparator();
    add(MessageId::ExportAllCommand, {}, &MainWindow::exportAllNotesAsked);
    // Back Up Now and Restore are disabled while the notes are read-only; Export All Notes stays
    // enabled.
    add(MessageId::BackUpNowCommand, {}, &MainWindow::backUpNowAsked)->setEnabled(!m_notes.isReadOnly());
    add(MessageId::RestoreCommand, {}, &MainWindow::restoreAsked)->setEnabled(!m_notes.isReadOnly());
    // A whole notes file onto the server and back: a server's commands.
    if (m_notes.isServer()) {
        // Import is disabled for read-only notes; Export stays enabled.
        add(MessageId::ImportCommand, {}, &MainWindow::importAsked)->setEnabled(!m_notes.isReadOnly());
        add(MessageId::ExportCommand, {}, &MainWindow::exportAsked);
    }
    menu->addSeparator();
    QMenu *languages = menu->addMenu(m_services.text(MessageId::LanguageMenu));
    languages->setObjectName(QStringLiteral("mnuLanguage"));
    // Without a catalogue, the language submenu is left empty.
    if (m_catalogue) {
        for (const QString &id : m_catalogue->languageIDs()) {
            QAction *a = languages->addAction(m_catalogue->languageName(id));
            a->setCheckable(true);
            // Only the active language is checked. Each action carries its id as data, and its
            // click, queued like the rest, calls setLanguage with that id.
            a->setChecked(id == m_catalogue->activeLanguageId());
            a->setData(id);
            connect(a, &QAction::triggered, this, [this, id] { setLanguage(id); }, Qt::QueuedConnection);
        }
    }
    menu->addSeparator();
    add(MessageId::HelpCommand, QKeySequence(Qt::Key_F1), &MainWindow::helpAsked);
    add(MessageId::SystemInformationCommand, {}, &MainWindow::systemInformationAsked);
    menu->addSeparator();
    add(MessageId::QuitCommand, QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::quitAsked);
    return menu;
}

void MainWindow::showWallMenu(const QPoint &globalPos)
{
    QMenu *menu = buildWallMenu();
    // The menu is deleted once it closes, since a new one is made for every showing; popup returns
    // at once instead of running its own loop.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void MainWindow::quitAsked()
{
    // The ordinary way out: the open note is written, the placement kept.
    close();
}

void MainWindow::helpAsked()
{
    m_services.help().show();
}

void MainWindow::systemInformationAsked()
{
    // The dialog is modal and lives on the stack, so it is gone when exec returns; firstCreateYear
    // is set before fill.
    SystemInformationDialog info(this);
    info.firstCreateYear = 1995;
    info.fill(m_programFolder, m_dataFolder, m_catalogue.get());
    info.exec();
}

// ------------------------------------------------------------ find

void MainWindow::backUpNowAsked()
{
    // Back Up Now is carried out entirely by the backup commands object.
    m_backupCommands->backUpNowAsked();
}

void MainWindow::restoreAsked()
{
    // An empty path from chooseBackup means there is nothing to restore.
    const QString chosen = m_backupCommands->chooseBackup();
    if (!chosen.isEmpty())
        restoreBackup(chosen);
}

bool MainWindow::restoreBackup(const QString &backup)
{
    // mayRestore is asked before the note window closes, so a refused restore leaves the open note
    // as it was.
    if (!m_backupCommands->mayRestore(backup))
        return false;
    // The open note goes first: written and let go, or the restore stops.
    if (m_noteWindow && !m_noteWindow->close())
        return false;
    // Returns what the restore itself reports.
    return m_backupCommands->restore(backup);
}

// ------------------------------------------------------------ import and export

namespace {
// Builds the file-dialog filter: the notes-files text with *.MDB and *.mdb, then the all-files
// text with *, separated by ";;".
QString notesFileFilter(const ProgramServices &services)
{
    return services.text(MessageId::NotesFiles) + QStringLiteral(" (*.MDB *.mdb);;") + services.text(MessageId::AllFiles)
           + QStringLiteral(" (*)");
}
// Fits menu text for a dialog title: every '&' and every "..." is removed, so "&Import..." becomes
// "Import".
QString withoutAccelerator(QString text)
{
    return text.remove(QLatin1Char('&')).remove(QStringLiteral("..."));
}
}

void MainWindow::importAsked()
{
    // The dialog opens in the folder of the notes file in use; an empty result means it was
    // cancelled.
    const QString file = QFileDialog::getOpenFileName(this, withoutAccelerator(m_services.text(MessageId::ImportCommand)),
                                                      QFileInfo(m_databasePath).absolutePath(),
                                                      notesFileFilter(m_services), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (!file.isEmpty())
        importNotesFile(file);
}

// Starts the save dialog in the user's home folder; an empty result means it was cancelled.
void MainWindow::exportAsked()
{
    // Whether a file there is replaced is our own question, which counts its notes.
    const QString file = QFileDialog::getSaveFileName(this, withoutAccelerator(m_services.text(MessageId::ExportCommand)),
                                                      QDir::homePath(), notesFileFilter(m_services), nullptr,
                                                      QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (!file.isEmpty())
        exportNotesFile(file);
}

// Returns false without transferring anything when the open note cannot be closed.
bool MainWindow::importNotesFile(const QString &file)
{
    // The open note goes first, as before a restore: written and let go, or nothing is replaced.
    if (m_noteWindow && !m_noteWindow->close())
        return false;
    return transferNotes(file, true);
}

// Export goes straight to the transfer without closing the open note.
bool MainWindow::exportNotesFile(const QString &file)
{
    return transferNotes(file, false);
}

// Tries the transfer without replacing first. When the target already holds notes the user is
// asked, with Cancel (index 1) as the default, and only Replace (index 0) repeats the attempt with
// replacing allowed. The outcome is always shown, marked as an error when not done. Returns
// whether the transfer was done.
bool MainWindow::transferNotes(const QString &file, bool import)
{
    const NotesTransfer::Request request{import, file, m_notes.fileName(), false};
    const auto texts = [this](MessageId id) { return m_services.text(id); };
    const auto attempt = [&](bool replace) {
        return import ? m_notes.importNotesFile(file, replace) : m_notes.exportNotesFile(file, replace);
    };
    NotesDatabase::Transfer transfer = attempt(false);
    if (transfer.outcome == NotesDatabase::Transfer::Outcome::TargetHoldsNotes) {
        const int answer = m_services.messages().ask(
            NotesTransfer::replaceQuestion(request, transfer, m_notes.placeName(), texts),
            {m_services.text(MessageId::Replace), m_services.text(MessageId::Cancel)}, 1);
        if (answer != 0)
            return false;
        transfer = attempt(true);
    }
    m_services.messages().show(NotesTransfer::outcomeText(request, transfer, m_notes.placeName(), texts),
                               !transfer.done());
    // Only a finished import leads to the wall and the find bar's results being reread.
    if (transfer.done() && import) {
        // The wall shows what is on the server now.
        m_wall->showFolders(m_notes.readFolders());
        m_find->notesChanged();
    }
    return transfer.done();
}

void MainWindow::findAsked()
{
    m_find->open();
}

// Opens the note in folder index. Only if the session's note is then the one in that folder does
// it hand the window the search words and find the next match. When the open failed or is waiting
// on a busy write, nothing is searched.
void MainWindow::openMatch(int index, const QStringList &words)
{
    folderClick(index);
    if (m_noteWindow && m_session && m_session->number() == m_wall->noteAt(index)) {
        m_noteWindow->setSearchWords(words);
        m_noteWindow->findNext();
    }
}

// ------------------------------------------------------------ export

void MainWindow::exportAllNotesAsked()
{
    // Asks for a folder (directories only, non-native dialog) starting in the home folder;
    // cancelling exports nothing.
    const QString folder = QFileDialog::getExistingDirectory(
        this, m_services.text(MessageId::ExportAllTo), QDir::homePath(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!folder.isEmpty())
        exportAllNotes(folder);
}

int MainWindow::exportAllNotes(const QString &folder)
{
    // A temporary ExportAllNotes does the work, and the value from its to(folder) is returned
    // unchanged.
    return ExportAllNotes(m_notes, m_services, m_notesHost, this).to(folder);
}

// ------------------------------------------------------------ language

void MainWindow::setLanguage(const QString &id)
{
    // Nothing is done without a catalogue or when the id is already active.
    if (!m_catalogue || id == m_catalogue->activeLanguageId())
        return;
    // Every open window takes the new texts at once, and the choice is kept.
    m_catalogue->setSaveLanguageSelection(true);
    m_catalogue->setActiveLanguageId(id);
    m_catalogue->saveActiveLanguage();
    // The toolkit's own texts are updated first, then the find bar, the note window and finally
    // the help viewer.
    applyToolkitLanguage();
    m_find->retranslate();
    if (m_noteWindow) {
        // The dictionary follows the language.
        m_noteWindow->setDictionary(NoteWindowSettings::installedDictionaryFor(languageLocale()));
        m_noteWindow->refreshTexts();
        m_noteWindow->setReadOnly(m_noteWindow->isReadOnly());
    }
    // A visible help viewer is shown again, without opening one that was closed.
    if (m_services.help().viewer() && m_services.help().viewer()->isVisible())
        m_services.help().show();
}
