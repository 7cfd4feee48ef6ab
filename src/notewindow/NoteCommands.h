#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <cstddef>
#include <span>

class NoteWindow;

// The note window's menus and commands, by name. Each has one row in the
// tables of NoteCommands.cpp, which build the menus in the order they show.
// A row's stored key (the menu's name and a number, as in
// "frmFileInfo|mnuFile|0") is what users' language files know the item by:
// it stays as it is whatever the order of the rows.
enum class NoteMenu { File, Edit, Format, Information };

enum class NoteCommand {
    ChangeTitle,
    Load,
    SaveAs,
    EarlierVersions,
    Print,
    PrinterSetup,
    Close,
    Quit,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    FindNext,
    FindPrevious,
    Font,
    Bold,
    Italic,
    Underline,
    Strikethrough,
    BackColour,
    TextColour,
    WrapLines,
    CheckSpelling,
    Dictionary,
    Documentation,
    SystemInformation,
};
inline constexpr std::size_t kNoteCommandCount = static_cast<std::size_t>(NoteCommand::SystemInformation) + 1;
inline constexpr std::size_t kNoteMenuCount = static_cast<std::size_t>(NoteMenu::Information) + 1;

struct NoteMenuRow
{
    NoteMenu menu;
    const char *name;  // the stored name of its items ("mnuFile")
    int key;           // its own number among the menu bar's ("mnuMain|0")
    const char *english;
};

enum NoteCommandTrait : unsigned {
    SeparatorBefore = 1,
    Checkable = 2,
    ChangesNote = 4,  // off while the note is read-only
    Submenu = 8,
};

struct NoteCommandRow
{
    NoteCommand command;
    NoteMenu menu;
    int key;  // the number after the menu's name in the stored key
    const char *english;
    QList<QKeySequence> shortcuts;
    void (NoteWindow::*run)();  // null for a submenu
    unsigned traits = 0;

    bool has(NoteCommandTrait trait) const { return (traits & trait) != 0; }
};

// The menu bar's menus and every menu's commands, in the order they show.
std::span<const NoteMenuRow> noteMenus();
std::span<const NoteCommandRow> noteCommands();
const NoteMenuRow &noteMenu(NoteMenu menu);
const NoteCommandRow &noteCommand(NoteCommand command);
// The key below the window's name in a language section: "mnuFile|0", "mnuMain|0".
QString storedKey(const NoteCommandRow &row);
QString storedKey(const NoteMenuRow &row);

// The toolbar's buttons, left to right: each runs a command of the menus and
// is enabled as that command is.
struct NoteToolbarRow
{
    NoteCommand command;
    int key;  // "ToolbarButton|0"
    const char *picture;
    const char *tip;
    int left;  // twips
};
inline constexpr std::size_t kNoteToolbarCount = 9;
std::span<const NoteToolbarRow> noteToolbar();
