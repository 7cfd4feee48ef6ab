#pragma once

#include "Note.h"
#include "NoteSpelling.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QMenu;
class TextCtrl;
class UserButton;
class clsInternational;

// The note window: the note's title as caption, its short text and body in
// the two text controls TxtInfo(0) and TxtInfo(1), a menu bar and a toolbar.
// It shows a whole note value, offers what is shown as a note value and
// tracks whether the user changed it; storing it is the caller's work.
class frmFileInfo : public QMainWindow
{
    Q_OBJECT
public:
    // Asked when the window is about to close: true lets it close (the note is
    // stored, or nothing needed storing); false keeps it open with its note.
    using CloseRequest = std::function<bool()>;

    explicit frmFileInfo(QWidget *owner = nullptr);
    ~frmFileInfo() override;

    void SetCloseRequest(CloseRequest request) { m_closeRequest = std::move(request); }

    // The catalogue the window's texts come from, and the folders the system
    // information window shows.
    void SetCatalogue(clsInternational *catalogue) { m_catalogue = catalogue; }
    void SetFolders(const QString &programFolder, const QString &dataFolder);

    // The note: SetNote shows a whole note and clears the change flag;
    // CurrentNote is what the window shows now.
    void SetNote(const Note &note);
    Note CurrentNote() const;
    // The same with the body's line ends as the editor keeps them (LF): taken
    // out quickly, for a recovery copy.
    Note NoteForRecovery() const;
    int NoteNumber() const { return m_number; }
    QString RecordSetID() const { return m_number > 0 ? QString::number(m_number) : QString(); }
    bool DataHasChanged() const { return m_changed; }
    void SetDataHasChanged(bool changed) { m_changed = changed; }
    QString Title() const { return m_title; }
    void SetBusyPointer(bool busy);
    // A read-only notes file: the note is shown, nothing can be changed, the caption says so.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    // A line under the note that needs no answer (another user has it open).
    void ShowNotice(const QString &text);

    // Imports a text file into the body; PageNumber is accepted and not used.
    bool LoadFile(const QString &Filename, int PageNumber = 0);
    void CopyTextToClipboard();

    // The parts, for the main window and for tests.
    TextCtrl *TxtInfoControl(int index) const { return m_txtInfo.at(static_cast<size_t>(index)); }
    UserButton *ToolbarButton(int index) const { return m_toolbar.at(static_cast<size_t>(index)); }
    QAction *MenuItem(const QString &menu, int index) const;
    QMenu *MainMenu(int index) const;
    QString LastTextFile() const { return m_lastTextFile; }

    // ---- commands
    void ChangeTitle();
    void ImportTextFile();
    // The import of a chosen file; a failure is reported with the file and its reason, the body kept.
    bool ImportFile(const QString &path);
    void SaveTextAs();
    // What Save As proposes: the note's title with ".txt".
    QString ProposedFileName() const;
    void PrintNote();
    void PrinterSetup();
    // The last change of the body or of the look, whichever came last.
    void Undo();
    bool CanUndo() const;
    void Cut();
    void Paste();
    void Delete();
    void SelectAll();
    void Redo();
    // The words of the last search on the wall; F3 and Shift+F3 go to their next and previous match.
    void SetSearchWords(const QStringList &words) { m_searchWords = words; }
    void FindNext();
    void FindPrevious();
    void ChooseFont();
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void ToggleStrikethru();
    void ChooseBackColor();
    void ChooseTextColor();
    // Long lines of the body wrap at the window's edge, or scroll sideways.
    void ToggleWrapLines();
    void SetWrapLines(bool wrap);
    bool WrapLines() const { return m_wrapLines; }
    // Spelling: the dictionaries installed (none: the menu says so), the one
    // this window checks with, on or off, and the user's own word list.
    void SetSpelling(bool on, const QString &dictionary, const QStringList &installed, const QStringList &folders,
                     const QString &wordsFile, const NoteSpelling::Dictionaries &dictionaries = {});
    void SetSpellingOn(bool on);
    void SetDictionary(const QString &dictionary);
    NoteSpelling *Spelling() const { return m_spelling; }
    // Ends Quillbox, as the wall's Quit does.
    void QuitQuillbox() { emit QuitAsked(); }
    void Help();
    void SystemInformation();
    // Items with several keys name them all; again after the texts were translated.
    void RefreshShortcutTexts();
    // Enables and checks the items of a top-level menu as its rules say.
    void PrepareMenu(int index);

signals:
    // The user changed the note (not a note being shown).
    void NoteChanged();
    // The user asked to end Quillbox.
    void QuitAsked();
    // The user turned spell checking on or off.
    void SpellingChanged(bool on);
    // The user turned the wrapping of long lines on or off.
    void WrapLinesChanged(bool wrap);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildTextControls();
    void prepareEditMenu();
    TextCtrl *editedField() const;
    bool m_editingShortText = false;
    QString text(int number, const QString &english) const;
    QString textFileFilter() const;
    // A system error in the user's words.
    QString reasonOf(int error) const;
    void markChanged();
    void chooseColour(qint64 (TextCtrl::*colourOf)() const, void (TextCtrl::*setColour)(qint64));
    void layoutFields();
    void showCaption();
    Note lookAndTexts(bool crLf) const;
    // The look of the note (font, style, colours), and changes of it as steps
    // of Undo and Redo, in order with the body's own steps.
    Note currentLook() const;
    void applyLook(const Note &look);
    void changeLook(const std::function<void()> &change);
    int bodyUndoSteps() const;
    struct LookStep
    {
        Note before, after;
        int textSteps = 0;  // the body's undo steps when it was made
    };
    QList<LookStep> m_lookUndo, m_lookRedo;

    CloseRequest m_closeRequest;
    clsInternational *m_catalogue = nullptr;  // the main window's, which outlives this window
    int m_number = 0;
    QString m_title;
    bool m_changed = false;
    bool m_closing = false;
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
    std::array<TextCtrl *, 2> m_txtInfo{};
    std::array<UserButton *, 9> m_toolbar{};
    QList<QMenu *> m_mainMenus;
};
