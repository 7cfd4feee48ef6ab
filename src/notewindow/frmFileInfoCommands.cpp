// The note window's commands and the preparation of its menus.
#include "frmFileInfo.h"

#include "FileSystem.h"
#include "Printer.h"
#include "TextCodec.h"
#include "TextSearch.h"
#include "SystemColors.h"
#include "TextCtrl.h"
#include "UserButton.h"
#include "NoteSpelling.h"
#include "clsInternational.h"
#include "frmSysInfo.h"
#include "modCommonDialogs.h"
#include "modWindowFunctions.h"

#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>

namespace {
constexpr int kTitleLength = 255;
const QChar kNul(0);

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}

// Fetches the text for a system error number through SystemErrorText, giving it a translator that
// takes each text from the window's catalogue through text(), with the English wording as the
// fallback.
QString frmFileInfo::reasonOf(int error) const
{
    return SystemErrorText(error, [this](int number, const QString &english) { return text(number, english); });
}

QString frmFileInfo::textFileFilter() const
{
    // Builds the filter for the file dialogs as description and pattern pairs, each part ended by
    // a NUL character: first plain text files, then all files; a filter index of 1 picks the text
    // pair.
    return text(3, QStringLiteral("Plain Text Files")) + QStringLiteral(" (*.txt)") + kNul + QStringLiteral("*.txt") + kNul
           + text(5, QStringLiteral("All Files")) + QStringLiteral(" (*.*)") + kNul + QStringLiteral("*.*") + kNul;
}

void frmFileInfo::ChangeTitle()
{
    const QString old = m_title;
    // Opens a box seeded with the current title; a cancelled box yields an empty string, which
    // leaves the title as it was.
    QInputDialog box(this);
    box.setWindowTitle(text(6, QStringLiteral("Change the title")));
    box.setLabelText(text(50, QStringLiteral("Title of the note:")));
    box.setTextValue(old);
    // Wide enough for a title and the box's own caption.
    box.resize(std::max(360, box.sizeHint().width()), box.sizeHint().height());
    const bool accepted = box.exec() == QDialog::Accepted;
    QString title = accepted ? box.textValue() : QString();
    // A title is one line: a pasted line break becomes a space.
    title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    title.replace(QLatin1Char('\r'), QLatin1Char(' '));
    title = title.trimmed();
    // A title that is empty or only blanks after trimming is refused, and the old title stays.
    if (title.isEmpty())
        return;
    // Cut to kTitleLength characters; the caption and the change flag move only when the result
    // differs from the old title.
    title.truncate(kTitleLength);
    if (title != old) {
        m_title = title;
        showCaption();
        markChanged();
    }
}

bool frmFileInfo::LoadFile(const QString &Filename, int /*PageNumber*/)
{
    if (Filename.isEmpty())
        return false;
    // The busy pointer covers the read; the note counts as changed only when the body really took
    // the file's text.
    SetBusyPointer(true);
    const bool loaded = m_txtInfo[1]->LoadFile(Filename);
    if (loaded)
        markChanged();
    SetBusyPointer(false);
    return loaded;
}

void frmFileInfo::ImportTextFile()
{
    QString fileName, folder;
    // Index 1 preselects the text filter; cancelled starts true, so the import goes ahead only
    // when the dialog reports a choice.
    int filterIndex = 1;
    bool cancelled = true;
    ShowOpenDialog(fileName, folder, textFileFilter(), QString(), QString(), filterIndex, cancelled);
    if (cancelled || fileName.isEmpty())
        return;
    // The dialog gives folder and name apart; withSlash joins them with exactly one slash.
    ImportFile(withSlash(folder) + fileName);
}

bool frmFileInfo::ImportFile(const QString &path)
{
    if (!LoadFile(path)) {
        // The body keeps what it had; the user learns which file and why.
        const int error = m_txtInfo[1]->LastSystemError();
        // A folder or bytes that are not valid text are reported as not a text file; any other
        // error is reported with the system's reason.
        if (error == EISDIR || error == EILSEQ)
            ShowMessage(path + QStringLiteral("\r\n") + text(28, QStringLiteral("is not a text file")), true);
        else
            ShowMessage(path + QStringLiteral("\r\n") + text(22, QStringLiteral("could not be read:")) + QLatin1Char(' ')
                            + reasonOf(error),
                        true);
        return false;
    }
    // Remembered so that Save As opens in this file's folder.
    m_lastTextFile = path;
    // The loaded text is in the body: the caret goes there, and Undo takes the load back.
    m_txtInfo[1]->ActiveEdit()->setFocus();
    // The load went into the body, so the Edit menu and toolbar are set up again for the body
    // rather than the short text.
    m_editingShortText = false;
    prepareEditMenu();
    return true;
}

QString frmFileInfo::ProposedFileName() const
{
    // The note's title as a file name: no folder separators, no leading dot.
    QString name = m_title.trimmed();
    // Examples: "a/b" becomes "a-b.txt", "..notes" becomes "notes.txt", and a title that empties
    // out falls back to the note's number, as in "12.txt".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.remove(QChar(0));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QString::number(m_number);
    return name + QStringLiteral(".txt");
}

void frmFileInfo::SaveTextAs()
{
    QString fileName = ProposedFileName();
    // Save As starts in the folder of the last text file imported or saved, or in the home folder
    // when there has been none.
    QString folder = m_lastTextFile.isEmpty() ? QDir::homePath() : QFileInfo(m_lastTextFile).absolutePath();
    int filterIndex = 1;
    bool cancelled = true;
    ShowSaveDialog(fileName, folder, textFileFilter(), QString(), QString(), filterIndex, cancelled);
    if (cancelled || fileName.isEmpty())
        return;
    // The text filter adds its extension when none was typed.
    if (filterIndex == 1 && QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".txt");
    const QString path = withSlash(folder) + fileName;
    // Written as Linux programs expect text: LF line ends and one final newline.
    QString content = m_txtInfo[1]->Text();
    // CR LF pairs are replaced first so a pair yields one LF: "a\r\nb\rc" becomes "a\nb\nc\n" once
    // the final newline is added.
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!content.endsWith(QLatin1Char('\n')))
        content += QLatin1Char('\n');
    // replaceFile returns 0 on success and a system error number otherwise; the last-file folder
    // is remembered only after a successful write.
    const int error = FileSystem::replaceFile(path, TextCodec::encodeLocalText(content));
    if (error != 0) {
        // The system's own reason, not one rebuilt from the old error numbers.
        ShowMessage(path + QStringLiteral("\r\n") + text(23, QStringLiteral("could not be written:")) + QLatin1Char(' ')
                        + reasonOf(error),
                    true);
        return;
    }
    m_lastTextFile = path;
}

void frmFileInfo::PrintNote()
{
    // The heading printed with the note comes from the short text, else the note's title, else the
    // program's name.
    QString title = m_txtInfo[0]->Text().trimmed();
    if (title.isEmpty())
        title = m_title.trimmed();
    if (title.isEmpty())
        title = QApplication::applicationName();
    float left = 2.5f, top = 1.5f, right = 2.0f, bottom = 1.5f;
    PrinterSettings settings = PrinterSettings::Saved();
    // Without any printer the note goes into a PDF file the user names: printing never fails silently.
    const bool toFile = settings.outputFile.isEmpty() && !PrinterSettings::SystemHasPrinters();
    // The PDF is named after the note's title (a file name without folders), and carries it inside.
    QString fileTitle = m_title.trimmed().isEmpty() ? title : m_title.trimmed();
    // The PDF name is cleaned like the Save As name: slashes become dashes and leading dots go.
    fileTitle.replace(QLatin1Char('/'), QLatin1Char('-'));
    while (fileTitle.startsWith(QLatin1Char('.')))
        fileTitle.remove(0, 1);
    if (toFile) {
        const QString file = QFileDialog::getSaveFileName(this, text(24, QStringLiteral("Print to a PDF file")),
                                                          QDir::homePath() + QLatin1Char('/') + fileTitle + QStringLiteral(".pdf"),
                                                          QStringLiteral("PDF (*.pdf)"), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
        // Cancelling the PDF dialog prints nothing.
        if (file.isEmpty())
            return;
        settings.outputFile = file;
    }
    Printer printer(settings);
    printer.Device()->setDocName(m_title.trimmed().isEmpty() ? title : m_title.trimmed());
    // The note is reported as printed into a file only when PrintText succeeds and output went to
    // the PDF.
    if (m_txtInfo[1]->PrintText(printer, left, top, right, bottom, 567, title) && toFile)
        ShowMessage(text(25, QStringLiteral("There is no printer; the note was printed into the file")) + QLatin1Char(' ')
                        + settings.outputFile,
                    false);
}

void frmFileInfo::PrinterSetup()
{
    ShowPrinterSetup(this, [this](int number, const QString &english) { return text(number, english); });
}

Note frmFileInfo::currentLook() const
{
    // The look is read from the body only; applyLook writes it to both fields, so the two normally
    // agree. Only the look's members of the Note are filled.
    const TextCtrl *body = m_txtInfo[1];
    Note look;
    look.FontName = body->FontName();
    look.FontSize = body->FontSize();
    look.Bold = body->FontBold();
    look.Italic = body->FontItalic();
    look.Underline = body->FontUnderline();
    look.Strikethru = body->FontStrikethru();
    look.BackColor = body->BackColor();
    look.ForeColor = body->ForeColor();
    return look;
}

void frmFileInfo::applyLook(const Note &look)
{
    for (TextCtrl *ctl : m_txtInfo) {
        QFont font = ctl->Font();
        font.setFamilies({look.FontName});
        font.setPointSizeF(look.FontSize);
        font.setBold(look.Bold);
        font.setItalic(look.Italic);
        font.setUnderline(look.Underline);
        font.setStrikeOut(look.Strikethru);
        ctl->SetFont(font);
        ctl->SetBackColor(look.BackColor);
        ctl->SetForeColor(look.ForeColor);
    }
    // Fonts of both fields changed, so their places in the window are computed again.
    layoutFields();
}

int frmFileInfo::bodyUndoSteps() const
{
    // A body that is not multiline counts as having no undo steps.
    return m_txtInfo[1]->MultiLine() ? m_txtInfo[1]->MultilineEdit()->document()->availableUndoSteps() : 0;
}

void frmFileInfo::changeLook(const std::function<void()> &change)
{
    // The change runs between two snapshots; when it left the look as it was, as when a dialog
    // returns the same font, no undo step is made and the note stays unchanged.
    const Note before = currentLook();
    change();
    const Note after = currentLook();
    if (before.sameLook(after))
        return;
    // Each step stores the body's undo count at that moment, which Undo and Redo compare to keep
    // look steps and text steps in order. Any new change empties the redo list.
    m_lookUndo.append({before, after, bodyUndoSteps()});
    m_lookRedo.clear();
    markChanged();
}

bool frmFileInfo::CanUndo() const
{
    return !m_lookUndo.isEmpty() || (m_txtInfo[1]->MultiLine() && m_txtInfo[1]->MultilineEdit()->document()->isUndoAvailable());
}

void frmFileInfo::Undo()
{
    // While the short text is edited, Undo acts only on it; look steps and the body's steps are
    // left alone.
    if (m_editingShortText) {
        m_txtInfo[0]->Undo();
        return;
    }
    // A change of the look made after the body's last step goes first.
    if (!m_lookUndo.isEmpty() && m_lookUndo.last().textSteps == bodyUndoSteps()) {
        const LookStep step = m_lookUndo.takeLast();
        applyLook(step.before);
        m_lookRedo.append(step);
        markChanged();
        return;
    }
    m_txtInfo[1]->Undo();
}

TextCtrl *frmFileInfo::editedField() const
{
    // The Edit menu and the toolbar act where the user edits: the short text or the body.
    return m_txtInfo[m_editingShortText ? 0 : 1];
}

void frmFileInfo::Cut()
{
    editedField()->CutTextIntoClipboard();
}

void frmFileInfo::CopyTextToClipboard()
{
    editedField()->CopyTextIntoClipboard();
}

void frmFileInfo::Paste()
{
    editedField()->PasteTextFromClipboard();
}

void frmFileInfo::Delete()
{
    // Without a selection nothing happens; the item is off then, and the Delete key
    // reaches the text itself.
    editedField()->SetSelText(QString());
}

void frmFileInfo::Redo()
{
    if (m_editingShortText) {
        m_txtInfo[0]->NormalEdit()->redo();
        return;
    }
    // The mirror of Undo: a look step is redone only when the body's undo count is back where it
    // was when that step was made; otherwise the body's own redo runs.
    if (!m_lookRedo.isEmpty() && m_lookRedo.last().textSteps == bodyUndoSteps()) {
        const LookStep step = m_lookRedo.takeLast();
        applyLook(step.after);
        m_lookUndo.append(step);
        markChanged();
        return;
    }
    if (m_txtInfo[1]->MultiLine())
        m_txtInfo[1]->MultilineEdit()->redo();
}

void frmFileInfo::FindNext()
{
    findMatch(false);
}

void frmFileInfo::FindPrevious()
{
    findMatch(true);
}

void frmFileInfo::findMatch(bool backwards)
{
    // With no search words, F3 and Shift+F3 do nothing.
    if (m_searchWords.isEmpty())
        return;
    // The body first; a note whose words stand only in its short text shows them there.
    for (TextCtrl *ctl : {m_txtInfo[1], m_txtInfo[0]}) {
        // Text and selection both count a line end as CR LF.
        const QString text = ctl->Text();
        const int selStart = ctl->SelStart();
        // Forward searches begin after the selection so the current match is not found again;
        // backward searches begin at its start.
        const qsizetype from = backwards ? selStart : selStart + ctl->SelLength();
        // The search runs on the folded form of the text, and the match's offsets are used
        // unchanged on the control.
        TextSearch::Match m = TextSearch::find(TextSearch::fold(text), m_searchWords, from, backwards);
        // With no match before the end (or start), the search begins again from the other end, so
        // a single match is found again and selected.
        if (m.start < 0)  // round the end
            m = TextSearch::find(TextSearch::fold(text), m_searchWords, backwards ? text.size() : 0, backwards);
        if (m.start < 0)
            continue;
        // Focus comes first, so the selection is set in the field the user will see active.
        ctl->ActiveEdit()->setFocus();
        ctl->SetSelStart(static_cast<int>(m.start));
        ctl->SetSelLength(static_cast<int>(m.length));
        if (ctl->MultiLine())
            ctl->MultilineEdit()->ensureCursorVisible();
        return;
    }
}

void frmFileInfo::SelectAll()
{
    editedField()->SelectAllText();
}

void frmFileInfo::ChooseFont()
{
    const TextCtrl *body = m_txtInfo[1];
    QString name = body->FontName();
    // The dialog is seeded with the body's font and text colour; the charset and flags passed are
    // left as they are.
    float size = body->FontSize();
    bool bold = body->FontBold(), italic = body->FontItalic(), underline = body->FontUnderline(),
         strike = body->FontStrikethru();
    QString charset = QStringLiteral("0");
    int weight = body->Font().weight();
    qint64 colour = body->ForeColor();
    int flags = 1;
    if (!ShowFontDialog(this, name, size, bold, italic, underline, strike, charset, weight, colour, flags))
        return;
    SetBusyPointer(true);
    // The whole font change, colour included, is one step for Undo.
    changeLook([&] {
        for (TextCtrl *ctl : m_txtInfo) {
            QFont font = ctl->Font();
            font.setFamilies({name});
            font.setPointSizeF(size);
            font.setBold(bold);
            font.setItalic(italic);
            font.setUnderline(underline);
            font.setStrikeOut(strike);
            // The weight is clamped to 1 to 1000, the range QFont::Weight takes.
            font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
            ctl->SetFont(font);
            ctl->SetForeColor(colour);
        }
        layoutFields();
    });
    SetBusyPointer(false);
}

void frmFileInfo::ToggleBold()
{
    // Each field is flipped from its own state, and the pair becomes one undo step.
    changeLook([this] {
        for (TextCtrl *ctl : m_txtInfo)
            ctl->SetFontBold(!ctl->FontBold());
    });
}

void frmFileInfo::ToggleItalic()
{
    changeLook([this] {
        for (TextCtrl *ctl : m_txtInfo)
            ctl->SetFontItalic(!ctl->FontItalic());
    });
}

void frmFileInfo::ToggleUnderline()
{
    changeLook([this] {
        for (TextCtrl *ctl : m_txtInfo)
            ctl->SetFontUnderline(!ctl->FontUnderline());
    });
}

void frmFileInfo::ToggleStrikethru()
{
    changeLook([this] {
        for (TextCtrl *ctl : m_txtInfo)
            ctl->SetFontStrikethru(!ctl->FontStrikethru());
    });
}

void frmFileInfo::chooseColour(qint64 (TextCtrl::*colourOf)() const, void (TextCtrl::*setColour)(qint64))
{
    const TextCtrl *shown = m_txtInfo[1];
    qint64 colour = (shown->*colourOf)();
    // Titled as the item that asked for it, in the note window's language.
    const QAction *item = MenuItem(QStringLiteral("mnuFormat"), colourOf == &TextCtrl::BackColor ? 7 : 8);
    QString title = item ? item->text().section(QLatin1Char('\t'), 0, 0) : QString();
    title.remove(QLatin1Char('&'));
    title.remove(QStringLiteral("..."));
    // Cancelled, or the same colour chosen again: nothing changes.
    if (!ShowColorDialog(this, colour, title) || colour == SystemColors::TranslateColor((shown->*colourOf)()))
        return;
    changeLook([&] {
        for (TextCtrl *ctl : m_txtInfo)
            (ctl->*setColour)(colour);
    });
}

void frmFileInfo::ChooseBackColor()
{
    chooseColour(&TextCtrl::BackColor, &TextCtrl::SetBackColor);
}

void frmFileInfo::ChooseTextColor()
{
    chooseColour(&TextCtrl::ForeColor, &TextCtrl::SetForeColor);
}

void frmFileInfo::SetWrapLines(bool wrap)
{
    m_wrapLines = wrap;
    // Only a multiline body can wrap; the Format menu's item 10 is made checkable and shows the
    // setting. No signal is sent here; ToggleWrapLines sends it.
    if (m_txtInfo[1]->MultiLine())
        m_txtInfo[1]->MultilineEdit()->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    if (QAction *item = MenuItem(QStringLiteral("mnuFormat"), 10)) {
        item->setCheckable(true);
        item->setChecked(wrap);
    }
}

void frmFileInfo::SetSpelling(bool on, const QString &dictionary, const QStringList &installed,
                              const QStringList &folders, const QString &wordsFile,
                              const NoteSpelling::Dictionaries &dictionaries)
{
    // Kept for SetDictionary, which loads dictionaries later from these folders.
    m_dictionaryFolders = folders;
    m_dictionaries = dictionaries;
    m_spelling->setWordsFile(wordsFile);
    m_spelling->setEntryTexts(text(105, QStringLiteral("&Add to Dictionary")), text(106, QStringLiteral("&Ignore")));
    // The dictionary submenu is rebuilt on each call, so calling again replaces the list.
    m_dictionaryMenu->clear();
    QAction *check = MenuItem(QStringLiteral("mnuFormat"), 11);
    // Without a dictionary the item says so, and nothing else changes.
    if (installed.isEmpty()) {
        m_dictionaryMenu->addAction(text(104, QStringLiteral("No dictionary is installed")))->setEnabled(false);
        // Without a dictionary, Format item 11 (spell checking) is turned off, and the checker is
        // given an empty dictionary.
        check->setEnabled(false);
        check->setChecked(false);
        m_spelling->setDictionary(QString(), folders);
        return;
    }
    // The action group makes the entries exclusive: one dictionary checked at a time. Each entry
    // shows the language's own name with its code, and keeps the code as its data.
    auto *group = new QActionGroup(m_dictionaryMenu);
    for (const QString &name : installed) {
        QAction *a = m_dictionaryMenu->addAction(QLocale(name).nativeLanguageName() + QStringLiteral(" (") + name
                                                 + QLatin1Char(')'));
        a->setCheckable(true);
        a->setData(name);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, name] { SetDictionary(name); });
    }
    check->setEnabled(true);
    // The state is applied without sending SpellingChanged.
    SetSpellingOn(on);
    SetDictionary(dictionary);
}

void frmFileInfo::SetSpellingOn(bool on)
{
    if (QAction *check = MenuItem(QStringLiteral("mnuFormat"), 11))
        check->setChecked(on);
    m_spelling->setEnabled(on);
}

void frmFileInfo::SetDictionary(const QString &dictionary)
{
    for (QAction *a : m_dictionaryMenu->actions())
        a->setChecked(a->data().toString() == dictionary);
    // Loaded beside the window, never before it shows.
    m_spelling->setDictionary(dictionary, m_dictionaryFolders, m_dictionaries);
}

void frmFileInfo::ToggleWrapLines()
{
    SetWrapLines(!m_wrapLines);
    emit WrapLinesChanged(m_wrapLines);
}

void frmFileInfo::Help()
{
    ShowHelp();
}

void frmFileInfo::SystemInformation()
{
    // The information window runs modally with the program and data folders and the catalogue
    // given through SetFolders and SetCatalogue.
    frmSysInfo info(this);
    info.FirstCreateYear = 1995;
    info.Form_Load(m_programFolder, m_dataFolder, m_catalogue);
    info.exec();
}

void frmFileInfo::prepareEditMenu()
{
    // Before the menus are built there is no Edit menu to prepare.
    if (!m_mainMenus.value(1))
        return;
    // Asked on every keystroke: measured on the document, never by copying the whole text.
    int selected = 0, length = 0;
    bool undo = false, redo = false;
    if (m_editingShortText) {
        const QLineEdit *line = m_txtInfo[0]->NormalEdit();
        selected = static_cast<int>(line->selectedText().size());
        length = static_cast<int>(line->text().size());
        undo = line->isUndoAvailable();
        redo = line->isRedoAvailable();
    } else {
        const QPlainTextEdit *bodyEdit = m_txtInfo[1]->MultilineEdit();
        const QTextCursor cursor = bodyEdit->textCursor();
        selected = cursor.selectionEnd() - cursor.selectionStart();
        // The document counts one more character than the text holds, so "abc" gives 4 and a
        // length of 3.
        length = bodyEdit->document()->characterCount() - 1;
        undo = CanUndo();
        // Redo counts both the body's own redo and a look step that can be redone.
        redo = bodyEdit->document()->isRedoAvailable() || !m_lookRedo.isEmpty();
    }
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    const bool clipboardText = clip && clip->hasText();
    auto item = [this](int index) { return MenuItem(QStringLiteral("mnuEdit"), index); };
    // In a read-only note every item that changes text is off; Copy, Select All and the search
    // items stay usable.
    item(0)->setEnabled(undo && !m_readOnly);
    item(2)->setEnabled(selected > 0 && !m_readOnly);
    item(3)->setEnabled(selected > 0);
    item(4)->setEnabled(clipboardText && !m_readOnly);
    item(5)->setEnabled(selected > 0 && !m_readOnly);
    // Select All whenever there is something not yet all selected, the caret at the start included.
    item(7)->setEnabled(length > 0 && selected != length);
    item(8)->setEnabled(redo && !m_readOnly);
    item(9)->setEnabled(!m_searchWords.isEmpty());
    item(10)->setEnabled(!m_searchWords.isEmpty());
    // The toolbar's Undo, Cut, Copy, Paste and Delete say what the menu says.
    for (const auto &[button, index] : {std::pair{3, 0}, {4, 2}, {5, 3}, {6, 4}, {7, 5}})
        if (UserButton *b = m_toolbar.at(static_cast<size_t>(button)))
            b->SetEnabled(item(index)->isEnabled());
}

void frmFileInfo::PrepareMenu(int index)
{
    switch (index) {
    case 1:
        // The Edit menu is prepared the same way as after each keystroke.
        prepareEditMenu();
        break;
    case 2: {
        const TextCtrl *body = m_txtInfo[1];
        for (QAction *a : m_mainMenus.at(2)->actions())
            a->setEnabled(!m_readOnly);
        MenuItem(QStringLiteral("mnuFormat"), 2)->setChecked(body->FontBold());
        MenuItem(QStringLiteral("mnuFormat"), 3)->setChecked(body->FontItalic());
        MenuItem(QStringLiteral("mnuFormat"), 4)->setChecked(body->FontUnderline());
        MenuItem(QStringLiteral("mnuFormat"), 5)->setChecked(body->FontStrikethru());
        break;
    }
    // Other menus need no preparation.
    default:
        break;
    }
}
