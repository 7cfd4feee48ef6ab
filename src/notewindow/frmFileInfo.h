#pragma once

#include "NoteView.h"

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
// It tracks whether the note changed and writes it back through the main
// window's WriteFileInfo when it closes or another record is set.
class frmFileInfo : public QMainWindow, public NoteView
{
    Q_OBJECT
public:
    // Writes the note of the record number given; true when it was stored.
    using WriteNote = std::function<bool(int number)>;

    explicit frmFileInfo(WriteNote writeNote, QWidget *owner = nullptr);
    ~frmFileInfo() override;

    // The catalogue the window's texts come from, and the folders the system
    // information window shows.
    void SetCatalogue(clsInternational *catalogue) { m_catalogue = catalogue; }
    void SetFolders(const QString &programFolder, const QString &dataFolder);

    // NoteView
    QString RecordSetID() const override { return m_recordSetId; }
    // Writes the note shown first when it has changes; when that write fails
    // the window stays on its note and the user is told.
    void SetRecordSetID(const QString &id) override;
    bool DataHasChanged() const override { return m_changed; }
    void SetDataHasChanged(bool changed) override { m_changed = changed; }
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString &caption) override { setWindowTitle(caption); }
    void SetBusyPointer(bool busy) override;
    NoteTextState TxtInfo(int index) const override;
    void SetTxtInfo(int index, const NoteTextState &state) override;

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
    void PrintNote();
    void PrinterSetup();
    void Undo();
    void Cut();
    void Paste();
    void Delete();
    void SelectAll();
    void ChooseFont();
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void ToggleStrikethru();
    void ChooseBackColor();
    void Help();
    void SystemInformation();
    // Enables and checks the items of a top-level menu as its rules say.
    void PrepareMenu(int index);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildTextControls();
    void prepareEditMenu();
    QString text(int number, const QString &english) const;
    QString textFileFilter() const;
    bool writeNote();
    void reportWriteFailure();

    WriteNote m_writeNote;
    clsInternational *m_catalogue = nullptr;  // the main window's, which outlives this window
    QString m_recordSetId;
    bool m_changed = false;
    bool m_closingSave = false;
    bool m_filling = false;
    QString m_lastTextFile;
    QString m_programFolder;
    QString m_dataFolder;
    std::array<TextCtrl *, 2> m_txtInfo{};
    std::array<UserButton *, 9> m_toolbar{};
    QList<QMenu *> m_mainMenus;
};
