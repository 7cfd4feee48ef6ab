/*
 * Keeps the note window's menus, commands and toolbar buttons as static tables and finds rows in
 * them. The window reads noteMenus() and noteCommands() in table order to build its menus, fetches
 * a single row by enumerator with noteMenu() or noteCommand(), and gets a row's language-file key
 * from storedKey(). Each table is a function-local static made on first call, so the returned
 * spans stay valid for the whole run. Toolbar rows name commands rather than methods, so a button
 * and its menu entry share one row.
 */
#include "notewindow/NoteCommands.h"

#include "notewindow/NoteWindow.h"

#include <algorithm>
#include <array>

namespace {
// Turns each combination into a one-chord sequence, in the order given, so one command can carry
// several alternative shortcuts; rows with none pass {} straight to the field instead.
QList<QKeySequence> keys(std::initializer_list<QKeyCombination> combos)
{
    QList<QKeySequence> list;
    for (const QKeyCombination combo : combos)
        list.append(QKeySequence(combo));
    return list;
}
}

// constexpr works here because every field is a literal; the key column follows table order, so
// File is "mnuMain|0" and Information "mnuMain|3".
std::span<const NoteMenuRow> noteMenus()
{
    static constexpr std::array<NoteMenuRow, kNoteMenuCount> kRows = {{
        {NoteMenu::File, "mnuFile", 0, "&File"},
        {NoteMenu::Edit, "mnuEdit", 1, "&Edit"},
        {NoteMenu::Format, "mnuFormat", 2, "For&mat"},
        {NoteMenu::Information, "mnuInfo", 3, "&Information"},
    }};
    return kRows;
}

// Static const rather than constexpr, because the QList shortcuts are built at run time on the
// first call. Row order is the order within each menu, while key keeps the stored number: Earlier
// Versions shows fourth in File but is stored as "mnuFile|10". There is one row for each of the 29
// enumerators, which the lookups below rely on.
std::span<const NoteCommandRow> noteCommands()
{
    using W = NoteWindow;
    using M = NoteMenu;
    using C = NoteCommand;
    // The numbers are those users' language files hold: Earlier Versions, Redo,
    // Check Spelling and the dictionaries came later than their neighbours.
    // The old keys stay (Ctrl+P pastes, Ctrl+S strikes through); the usual ones come beside them.
    static const std::array<NoteCommandRow, kNoteCommandCount> kRows = {{
        {C::ChangeTitle, M::File, 0, "&Change Title...", {}, &W::changeTitle, ChangesNote},
        {C::Load, M::File, 2, "&Load...", {}, &W::importTextFile, SeparatorBefore | ChangesNote},
        {C::SaveAs, M::File, 3, "&Save As...", {}, &W::saveTextAs},
        {C::EarlierVersions, M::File, 10, "&Earlier Versions...", {}, &W::earlierVersions},
        {C::Print, M::File, 5, "&Print...", {}, &W::printNote, SeparatorBefore},
        {C::PrinterSetup, M::File, 6, "Prin&ter Setup...", {}, &W::printerSetup},
        {C::Close, M::File, 8, "Cl&ose", keys({Qt::CTRL | Qt::Key_W}), &W::closeNote, SeparatorBefore},
        {C::Quit, M::File, 9, "&Quit Quillbox", keys({Qt::CTRL | Qt::Key_Q}), &W::quitQuillbox},
        {C::Undo, M::Edit, 0, "&Undo", keys({Qt::CTRL | Qt::Key_Z}), &W::undo, ChangesNote},
        {C::Redo, M::Edit, 8, "&Redo", keys({Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}), &W::redo,
         ChangesNote},
        {C::Cut, M::Edit, 2, "Cu&t", keys({Qt::CTRL | Qt::Key_X}), &W::cut, SeparatorBefore | ChangesNote},
        {C::Copy, M::Edit, 3, "&Copy", keys({Qt::CTRL | Qt::Key_C}), &W::copyTextToClipboard},
        {C::Paste, M::Edit, 4, "&Paste", keys({Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::Key_V, Qt::CTRL | Qt::SHIFT | Qt::Key_V}),
         &W::paste, ChangesNote},
        {C::Delete, M::Edit, 5, "&Delete", keys({Qt::Key_Delete}), &W::deleteSelection, ChangesNote},
        {C::SelectAll, M::Edit, 7, "Select &All", keys({Qt::CTRL | Qt::Key_A}), &W::selectAll, SeparatorBefore},
        {C::FindNext, M::Edit, 9, "Find &Next", keys({Qt::Key_F3}), &W::findNext},
        {C::FindPrevious, M::Edit, 10, "Find Pre&vious", keys({Qt::SHIFT | Qt::Key_F3}), &W::findPrevious},
        {C::Font, M::Format, 0, "&Font...", keys({Qt::CTRL | Qt::Key_F}), &W::chooseFont, ChangesNote},
        {C::Bold, M::Format, 2, "&Bold", keys({Qt::CTRL | Qt::Key_B}), &W::toggleBold,
         SeparatorBefore | Checkable | ChangesNote},
        {C::Italic, M::Format, 3, "&Italic", keys({Qt::CTRL | Qt::Key_I}), &W::toggleItalic, Checkable | ChangesNote},
        {C::Underline, M::Format, 4, "&Underline", keys({Qt::CTRL | Qt::Key_U}), &W::toggleUnderline,
         Checkable | ChangesNote},
        {C::Strikethrough, M::Format, 5, "&Strikethrough", keys({Qt::CTRL | Qt::Key_S}), &W::toggleStrikethru,
         Checkable | ChangesNote},
        {C::BackColour, M::Format, 7, "Back&ground Colour...", {}, &W::chooseBackColor, SeparatorBefore | ChangesNote},
        {C::TextColour, M::Format, 8, "&Text Colour...", {}, &W::chooseTextColor, ChangesNote},
        {C::WrapLines, M::Format, 10, "&Wrap Lines", {}, &W::toggleWrapLines, SeparatorBefore | Checkable},
        {C::CheckSpelling, M::Format, 11, "Chec&k Spelling", {}, &W::toggleSpelling, Checkable},
        {C::Dictionary, M::Format, 12, "Dictionar&y", {}, nullptr, Submenu},
        {C::Documentation, M::Information, 0, "&Documentation", keys({Qt::Key_F1}), &W::help},
        {C::SystemInformation, M::Information, 1, "System &Information", {}, &W::systemInformation},
    }};
    return kRows;
}

// Searches the four rows in order and dereferences the match without an end check, so every
// NoteMenu value needs a row, as the table gives.
const NoteMenuRow &noteMenu(NoteMenu menu)
{
    const auto rows = noteMenus();
    return *std::find_if(rows.begin(), rows.end(), [menu](const NoteMenuRow &row) { return row.menu == menu; });
}

// The same linear search over the command rows; each enumerator has exactly one row, so the
// dereference always lands on a row.
const NoteCommandRow &noteCommand(NoteCommand command)
{
    const auto rows = noteCommands();
    return *std::find_if(rows.begin(), rows.end(), [command](const NoteCommandRow &row) { return row.command == command; });
}

// Joins the owning menu's stored name with the row's number, whatever the row's place in the
// table: Paste gives "mnuEdit|4" and Check Spelling "mnuFormat|11".
QString storedKey(const NoteCommandRow &row)
{
    return QString::fromLatin1(noteMenu(row.menu).name) + QLatin1Char('|') + QString::number(row.key);
}

// All menus sit under the one stored name mnuMain: Format gives "mnuMain|2".
QString storedKey(const NoteMenuRow &row)
{
    return QStringLiteral("mnuMain|") + QString::number(row.key);
}

// Left positions step by 390 twips between neighbours, with wider gaps before Undo (780 to 1485)
// and before Help (3045 to 3750); key runs 0 to 8 from left to right.
std::span<const NoteToolbarRow> noteToolbar()
{
    static constexpr std::array<NoteToolbarRow, kNoteToolbarCount> kRows = {{
        {NoteCommand::Load, 0, "import", "Import Textfile", 0},
        {NoteCommand::SaveAs, 1, "saveas", "Save As", 390},
        {NoteCommand::Print, 2, "print", "Print", 780},
        {NoteCommand::Undo, 3, "undo", "Undo", 1485},
        {NoteCommand::Cut, 4, "cut", "Cut", 1875},
        {NoteCommand::Copy, 5, "copy", "Copy", 2265},
        {NoteCommand::Paste, 6, "paste", "Paste", 2655},
        {NoteCommand::Delete, 7, "delete", "Delete", 3045},
        {NoteCommand::Documentation, 8, "help", "Help", 3750},
    }};
    return kRows;
}
