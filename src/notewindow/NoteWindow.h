#pragma once

#include "util/MessageId.h"
#include "notesdb/Note.h"
#include "notewindow/NoteCommands.h"
#include "notewindow/NoteSpelling.h"
#include "platform/gui/Printer.h"
#include "util/Help.h"
#include "util/Messages.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class EarlierVersionsDialog;
class QAction;
class QMenu;
class NoteTextEdit;
class DrawnButton;
class LanguageCatalogue;

// The note window: the note's title as caption, its short text and body in
// the two text controls TxtInfo(0) and TxtInfo(1), a menu bar and a toolbar.
// It shows a whole note value, offers what is shown as a note value and
// tracks whether the user changed it; storing it is the caller's work.
class NoteWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Whoever stores the note watches the window's close and may refuse it
    // (the note could not be stored); the window itself only hides.
    explicit NoteWindow(QWidget *owner = nullptr);
    ~NoteWindow() override;

    // The catalogue the window's texts come from, and the folders the system
    // information window shows.
    void setCatalogue(LanguageCatalogue *catalogue) { m_catalogue = catalogue; }
    // The printer, paper and orientation Printer Setup chose, kept by the
    // program for the run; the window keeps its own until given one.
    void setPrinterSettings(PrinterSettings *settings) { m_printerSettings = settings ? settings : &m_ownPrinterSettings; }
    // The printing module's file; empty: the one beside the program.
    void setPrintModuleFile(const QString &path) { m_printModuleFile = path; }
    // Where its messages go and the help F1 shows, the program's; none given: boxes, and no help.
    void setMessages(const Messages *messages) { m_messages = messages ? messages : &m_ownMessages; }
    void setHelp(Help *help) { m_help = help; }
    void setFolders(const QString &programFolder, const QString &dataFolder);

    // The note: SetNote shows a whole note and clears the change flag;
    // CurrentNote is what the window shows now.
    void setNote(const Note &note);
    Note currentNote() const;
    // The same with the body's line ends as the editor keeps them (LF): taken
    // out quickly, for a recovery copy.
    Note noteForRecovery() const;
    // The same with the body as the editor holds it, a bare copy: for a copy
    // made plain (LineEnds::fromEditor) beside the window.
    Note noteAsHeld() const;
    int noteNumber() const { return m_number; }
    QString cursorId() const { return m_number > 0 ? QString::number(m_number) : QString(); }
    bool dataHasChanged() const { return m_changed; }
    void setDataHasChanged(bool changed) { m_changed = changed; }
    QString title() const { return m_title; }
    void setBusyPointer(bool busy);
    // A read-only notes file: the note is shown, nothing can be changed, the caption says so.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // A line under the note that needs no answer (another user has it open).
    void showNotice(const QString &text);

    // Where File, Earlier Versions takes the note's versions from: it starts
    // reading them into the dialog, which is shown meanwhile; none given: no backups.
    using VersionSource = std::function<void(int number, EarlierVersionsDialog &dialog)>;
    void setVersionSource(VersionSource source) { m_versionSource = std::move(source); }

    // Imports a text file into the body; PageNumber is accepted and not used.
    bool loadFile(const QString &filename, int pageNumber = 0);
    void copyTextToClipboard();

    // The parts, for the main window and for tests.
    NoteTextEdit *fieldEdit(int index) const { return m_fieldEdits.at(static_cast<size_t>(index)); }
    // The item of a command, its menu, and the toolbar's button that runs it (null: none).
    QAction *action(NoteCommand command) const { return m_actions.at(static_cast<size_t>(command)); }
    QMenu *menu(NoteMenu menu) const { return m_menus.at(static_cast<size_t>(menu)); }
    DrawnButton *toolbarButton(NoteCommand command) const;
    QString lastTextFile() const { return m_lastTextFile; }

    // ---- commands
    void changeTitle();
    void importTextFile();
    // The import of a chosen file; a failure is reported with the file and its reason, the body kept.
    bool importFile(const QString &path);
    void saveTextAs();
    // What Save As proposes: the note's title with ".txt".
    QString proposedFileName() const;
    void printNote();
    void printerSetup();
    // File, Earlier Versions: the note as the backups hold it; the chosen one
    // is taken as one step of Undo. preferred is the backup chosen first.
    void earlierVersions() { showEarlierVersions(QString()); }
    void showEarlierVersions(const QString &preferred);
    // Puts a version's title, texts and look into the window as one step of Undo.
    void takeVersion(const Note &version);
    // The last change of the body or of the look, whichever came last.
    void undo();
    bool canUndo() const;
    void cut();
    void paste();
    void deleteSelection();
    void selectAll();
    void redo();
    // The words of the last search on the wall; F3 and Shift+F3 go to their next and previous match.
    void setSearchWords(const QStringList &words) { m_searchWords = words; }
    void findNext();
    void findPrevious();
    void chooseFont();
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void toggleStrikethru();
    void chooseBackColor();
    void chooseTextColor();
    // Long lines of the body wrap at the window's edge, or scroll sideways.
    void toggleWrapLines();
    void setWrapLines(bool wrap);
    // Spelling: the dictionaries installed (none: the menu says so), the one
    // this window checks with, on or off, and the user's own word list.
    void setSpelling(bool on, const QString &dictionary, const QStringList &installed, const QStringList &folders,
                     const QString &wordsFile, const NoteSpelling::Dictionaries &dictionaries = {});
    void setSpellingOn(bool on);
    // Format, Check Spelling as its item now says.
    void toggleSpelling();
    void setDictionary(const QString &dictionary);
    NoteSpelling *spelling() const { return m_spelling; }
    // File, Close: whoever keeps the note may refuse it.
    void closeNote() { close(); }
    // Ends Quillbox, as the wall's Quit does.
    void quitQuillbox() { emit quitAsked(); }
    void help();
    void systemInformation();
    // Items with several keys name them all, and the fields have their names for screen readers;
    // again after the texts were translated.
    void refreshTexts();
    // Enables and checks the items of a menu as its rules say.
    void prepareMenu(NoteMenu menu);

signals:
    // The user changed the note (not a note being shown).
    void noteChanged();
    // The user asked to end Quillbox.
    void quitAsked();
    // The user turned spell checking on or off.
    void spellingChanged(bool on);
    // The user turned the wrapping of long lines on or off.
    void wrapLinesChanged(bool wrap);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Messages m_ownMessages;
    const Messages *m_messages = &m_ownMessages;
    Help *m_help = nullptr;
    PrinterSettings m_ownPrinterSettings;
    PrinterSettings *m_printerSettings = &m_ownPrinterSettings;
    QString m_printModuleFile;
    // Loaded on the first print or printer setup; when it cannot be, the user is told why.
    std::optional<PrintModule> printModule();
    void buildMenus();
    void buildToolbar();
    void buildTextControls();
    void prepareEditMenu();
    NoteTextEdit *editedField() const;
    bool m_editingShortText = false;
    QString text(MessageId id) const;
    QString textFileFilter() const;
    // A system error in the user's words.
    QString reasonOf(int error) const;
    void markChanged();
    void chooseColour(qint64 (NoteTextEdit::*colourOf)() const, void (NoteTextEdit::*setColour)(qint64));
    void layoutFields();
    void showCaption();
    Note lookAndTexts(bool crLf) const;
    // The look of the note (font, style, colours), and changes of it as steps
    // of Undo and Redo, in order with the body's own steps.
    Note currentLook() const;
    void applyLook(const Note &look);
    void applyTitleAndShortText(const Note &texts);
    void changeLook(const std::function<void()> &change);
    int bodyUndoSteps() const;
    struct LookStep
    {
        Note before, after;
        int textSteps = 0;  // the body's undo steps when it was made
        // A version taken: its title and short text go with it, and the body's last step.
        bool withTexts = false;
        bool withBodyStep = false;
        int textStepsBefore = 0;  // the body's undo steps before that step
    };
    QList<LookStep> m_lookUndo, m_lookRedo;

    VersionSource m_versionSource;
    LanguageCatalogue *m_catalogue = nullptr;  // the main window's, which outlives this window
    int m_number = 0;
    QString m_title;
    bool m_changed = false;
    bool m_filling = false;
    bool m_readOnly = false;
    bool m_wrapLines = true;
    NoteSpelling *m_spelling = nullptr;
    QMenu *m_dictionaryMenu = nullptr;
    QStringList m_dictionaryFolders;
    NoteSpelling::Dictionaries m_dictionaries;
    QStringList m_searchWords;
    void findMatch(bool backwards);
    QString m_lastTextFile;
    QString m_programFolder;
    QString m_dataFolder;
    std::array<NoteTextEdit *, 2> m_fieldEdits{};
    std::array<DrawnButton *, kNoteToolbarCount> m_toolbar{};
    std::array<QAction *, kNoteCommandCount> m_actions{};
    std::array<QMenu *, kNoteMenuCount> m_menus{};
};
