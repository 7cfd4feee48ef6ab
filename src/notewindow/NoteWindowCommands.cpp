// The note window's commands and the preparation of its menus.
#include "controls/DrawnButton.h"
#include "controls/NoteTextEdit.h"
#include "dialogs/StandardDialogs.h"
#include "dialogs/SystemInformationDialog.h"
#include "i18n/LanguageCatalogue.h"
#include "notesdb/NoteFields.h"
#include "notewindow/EarlierVersionsDialog.h"
#include "notewindow/NoteSpelling.h"
#include "notewindow/NoteWindow.h"
#include "platform/core/FileSystem.h"
#include "platform/core/TextCodec.h"
#include "platform/gui/Printer.h"
#include "platform/gui/SystemColors.h"
#include "util/FileChecks.h"
#include "util/SystemText.h"
#include "util/TextSearch.h"
#include "util/WindowHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <cstring>
#include <optional>

namespace {
// The longest title changeTitle keeps; the check runs after trimming, so a 300-character entry
// keeps its first 255.
constexpr int kTitleLength = 255;
// A file this large loads for a noticeable while: it gets a progress dialog with Cancel.
constexpr qint64 kLoadProgressFrom = qint64(8) << 20;
// The progress dialog's range is 0 to this value, so the load's callback turns bytes into
// thousandths of the file.
constexpr int kProgressSteps = 1000;
// Ends each part of the filter string textFileFilter builds: a description, then its pattern, each
// followed by one NUL.
const QChar kNul(0);

// Joins a folder from a file dialog with a file name: "/home/a" becomes "/home/a/", and a folder
// already ending in a slash is kept as it is.
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}

// The lookup passed in lets systemErrorText take its words from this window's catalogue.
QString NoteWindow::reasonOf(int error) const
{
    return systemErrorText(error, [this](MessageId id) { return text(id); });
}

// Two filters, plain text first and all files second; saveTextAs reads filter index 1 as the text
// filter.
QString NoteWindow::textFileFilter() const
{
    return text(MessageId::PlainTextFiles) + QStringLiteral(" (*.txt)") + kNul + QStringLiteral("*.txt") + kNul
           + text(MessageId::AllFiles) + QStringLiteral(" (*.*)") + kNul + QStringLiteral("*.*") + kNul;
}

// A cancelled box yields an empty title, which returns at the emptiness check just as an all-blank
// entry does. Only a title that differs from the old one sets the caption and the change flag.
void NoteWindow::changeTitle()
{
    const QString old = m_title;
    QInputDialog box(this);
    box.setWindowTitle(text(MessageId::ChangeTitle));
    box.setLabelText(text(MessageId::TitleOfNote));
    box.setTextValue(old);
    // Wide enough for a title and the box's own caption.
    box.resize(std::max(360, box.sizeHint().width()), box.sizeHint().height());
    const bool accepted = box.exec() == QDialog::Accepted;
    QString title = accepted ? box.textValue() : QString();
    // A title is one line: a pasted line break becomes a space.
    title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The CR LF pair was replaced first; replacing the single characters first would turn "a\r\nb"
    // into "a  b" with two spaces.
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    title.replace(QLatin1Char('\r'), QLatin1Char(' '));
    title = title.trimmed();
    if (title.isEmpty())
        return;
    title.truncate(kTitleLength);
    if (title != old) {
        m_title = title;
        showCaption();
        markChanged();
    }
}

namespace {
// Ctrl+Q pressed in a window that has no menu of its own (the load's progress).
class QuitKey : public QObject
{
public:
    // Calls the given function on Ctrl+Q; loadFile uses it to note the quit and cancel the load.
    explicit QuitKey(std::function<void()> pressed) : m_pressed(std::move(pressed)) {}

protected:
    // Only Ctrl+Q with no other modifier is taken and swallowed; every other event goes on as
    // usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
                m_pressed();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pressed;
};
}

// An empty name returns false at once, with the pointer and the flag untouched. Files under 8 MiB
// load straight into the body; larger ones load under the progress dialog.
bool NoteWindow::loadFile(const QString &filename, int /*PageNumber*/)
{
    if (filename.isEmpty())
        return false;
    setBusyPointer(true);
    // A load that fails or is cancelled leaves the note as it was, its change flag included.
    const bool wasChanged = m_changed;
    bool loaded = false;
    // A file that does not exist has size 0 here, so it takes the direct path and the body's load
    // reports the error.
    if (QFileInfo(filename).size() < kLoadProgressFrom) {
        loaded = m_fieldEdits[1]->loadFile(filename, Note::kLargestBodyBytes);
    } else {
        // A long load shows how far it is and can be cancelled. It runs in a
        // loop of its own under a dialog modal to the whole program: nothing
        // else changes the note meanwhile, and a quit or a termination signal
        // closes the dialog (cancelling the load) and goes on once it has
        // unwound.
        QProgressDialog progress(text(MessageId::Loading).arg(QFileInfo(filename).fileName()),
                                 text(MessageId::Cancel), 0, kProgressSteps, this);
        progress.setObjectName(QStringLiteral("LoadProgress"));
        progress.setWindowTitle(QApplication::applicationName());
        // Modal to the whole program, so no other window can change the note while the load's own
        // loop runs.
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(0);
        // Neither reset nor hidden on reaching the maximum: the dialog stays until the function
        // returns and destroys it.
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        bool stopped = false, quit = false;
        // Cancel and a rejection such as Escape or closing the dialog both stop the load the same
        // way.
        connect(&progress, &QProgressDialog::canceled, &progress, [&stopped] { stopped = true; });
        connect(&progress, &QDialog::rejected, &progress, [&stopped] { stopped = true; });
        // Ctrl+Q still ends Quillbox: the load is cancelled first.
        QuitKey quitKey([&] {
            quit = true;
            stopped = true;
        });
        progress.installEventFilter(&quitKey);
        QEventLoop loop;
        // The load starts from the local loop, and loop.exec returns only after loop.quit, that
        // is, after loadFile has finished or stopped.
        QTimer::singleShot(0, &loop, [&] {
            progress.show();
            // The callback repaints through processEvents, so Cancel and Ctrl+Q are seen during
            // the load; it returns false once stopped is set.
            loaded = m_fieldEdits[1]->loadFile(filename, Note::kLargestBodyBytes, [&](qint64 done, qint64 total) {
                // Once cancelled, the dialog is left closed.
                if (!stopped)
                    progress.setValue(total > 0 ? static_cast<int>(done * kProgressSteps / total) : 0);
                QCoreApplication::processEvents();
                return !stopped;
            });
            loop.quit();
        });
        loop.exec();
        // The quit is posted, not emitted here, so the dialog, the loop and this call have
        // returned before quitAsked goes out.
        if (quit)
            QTimer::singleShot(0, this, &NoteWindow::quitQuillbox);
    }
    // Success always counts as a user's change and emits noteChanged.
    if (loaded)
        markChanged();
    else
        m_changed = wasChanged;
    setBusyPointer(false);
    return loaded;
}

// The open dialog hands back the folder and the name apart; cancelling or an empty name imports
// nothing.
void NoteWindow::importTextFile()
{
    QString fileName, folder;
    int filterIndex = 1;
    bool cancelled = true;
    showOpenDialog(fileName, folder, textFileFilter(), QString(), QString(), filterIndex, cancelled);
    if (cancelled || fileName.isEmpty())
        return;
    importFile(withSlash(folder) + fileName);
}

// The reason comes from the body's last system error: ECANCELED says nothing, EFBIG names both
// sizes, EISDIR or EILSEQ says it is no text file, and any other error gives the system's reason.
bool NoteWindow::importFile(const QString &path)
{
    if (!loadFile(path)) {
        // The body keeps what it had; the user learns which file and why.
        const int error = m_fieldEdits[1]->lastSystemError();
        if (error == ECANCELED)
            return false;  // the user's own choice: nothing to say
        if (error == EFBIG)
            m_messages->show(text(MessageId::TextFileNotLoaded)
                                 .arg(path, text(MessageId::TooLargeForANote)
                                                .arg(sizeText(QFileInfo(path).size()), sizeText(Note::kLargestBodyBytes))),
                             true);
        else if (error == EISDIR || error == EILSEQ)
            m_messages->show(path + QStringLiteral("\r\n") + text(MessageId::NotATextFile), true);
        else
            m_messages->show(path + QStringLiteral("\r\n") + text(MessageId::CouldNotBeReadBecause) + QLatin1Char(' ')
                            + reasonOf(error),
                        true);
        return false;
    }
    m_lastTextFile = path;
    // The loaded text is in the body: the caret goes there, and Undo takes the load back.
    m_fieldEdits[1]->activeEdit()->setFocus();
    // Set here as well as by the focus-in filter, so prepareEditMenu below measures the body.
    m_editingShortText = false;
    prepareEditMenu();
    return true;
}

// For example " ../Plans/2 " is trimmed, its slashes become dashes ("..-Plans-2") and its leading
// dots go, giving "-Plans-2.txt". A title that ends up empty gives the note's number, so note 42
// gives "42.txt".
QString NoteWindow::proposedFileName() const
{
    // The note's title as a file name: no folder separators, no leading dot.
    QString name = m_title.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.remove(QChar(0));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QString::number(m_number);
    return name + QStringLiteral(".txt");
}

void NoteWindow::saveTextAs()
{
    QString fileName = proposedFileName();
    // The dialog opens in the folder of the last file imported or saved; home when there was none.
    QString folder = m_lastTextFile.isEmpty() ? QDir::homePath() : QFileInfo(m_lastTextFile).absolutePath();
    int filterIndex = 1;
    bool cancelled = true;
    showSaveDialog(fileName, folder, textFileFilter(), QString(), QString(), filterIndex, cancelled);
    if (cancelled || fileName.isEmpty())
        return;
    // The text filter adds its extension when none was typed.
    if (filterIndex == 1 && QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".txt");
    const QString path = withSlash(folder) + fileName;
    // Written as Linux programs expect text: LF line ends and one final newline.
    QString content = m_fieldEdits[1]->text();
    // The CR LF pair goes first so it becomes one LF; "a\r\nb\rc" is written as "a\nb\nc\n".
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!content.endsWith(QLatin1Char('\n')))
        content += QLatin1Char('\n');
    // replaceFile returns 0 on success or a system error number, which reasonOf puts into words.
    const int error = FileSystem::replaceFile(path, TextCodec::encodeLocalText(content));
    if (error != 0) {
        // The system's own reason, not one rebuilt from the old error numbers.
        m_messages->show(path + QStringLiteral("\r\n") + text(MessageId::CouldNotBeWrittenBecause) + QLatin1Char(' ')
                        + reasonOf(error),
                    true);
        return;
    }
    // Remembered only after a successful write, so the next Save As or import starts in this
    // folder.
    m_lastTextFile = path;
}

void NoteWindow::printNote()
{
    // The page heading is the short text, else the title, else the program's name.
    QString title = m_fieldEdits[0]->text().trimmed();
    if (title.isEmpty())
        title = m_title.trimmed();
    if (title.isEmpty())
        title = QApplication::applicationName();
    float left = 2.5f, top = 1.5f, right = 2.0f, bottom = 1.5f;
    // printModule has already told the user why when it returns nothing.
    const std::optional<PrintModule> module = printModule();
    if (!module)
        return;
    PrinterSettings settings = *m_printerSettings;
    // Without any printer the note goes into a PDF file the user names: printing never fails silently.
    const bool toFile = settings.outputFile.isEmpty() && !module->systemHasPrinters();
    // The PDF is named after the note's title (a file name without folders), and carries it inside.
    QString fileTitle = m_title.trimmed().isEmpty() ? title : m_title.trimmed();
    fileTitle.replace(QLatin1Char('/'), QLatin1Char('-'));
    while (fileTitle.startsWith(QLatin1Char('.')))
        fileTitle.remove(0, 1);
    if (toFile) {
        const QString file = QFileDialog::getSaveFileName(this, text(MessageId::PrintToPdf),
                                                          QDir::homePath() + QLatin1Char('/') + fileTitle + QStringLiteral(".pdf"),
                                                          QStringLiteral("PDF (*.pdf)"), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
        // An empty name means the save dialog was cancelled, and nothing is printed.
        if (file.isEmpty())
            return;
        settings.outputFile = file;
    }
    Printer printer(*module, settings, m_title.trimmed().isEmpty() ? title : m_title.trimmed());
    // The notice names the file only when printing succeeded and went to a file because no printer
    // exists.
    if (m_fieldEdits[1]->printText(printer, left, top, right, bottom, 567, title) && toFile)
        m_messages->show(text(MessageId::NoPrinterPrintedToFile) + QLatin1Char(' ')
                        + settings.outputFile,
                    false);
}

void NoteWindow::showEarlierVersions(const QString &preferred)
{
    // A modal dialog: m_versionSource only starts filling it, and exec shows it while the versions
    // arrive.
    EarlierVersionsDialog dialog(m_title, [this](MessageId id) { return text(id); },
                                 this);
    dialog.preferBackup(preferred);
    // A read-only note lets the user browse the versions but not take one.
    dialog.setTakeAllowed(!m_readOnly);
    // The dialog shows at once; the versions come into it while it shows.
    if (m_versionSource)
        m_versionSource(m_number, dialog);
    else
        dialog.allRead();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An accepted dialog with nothing chosen changes nothing.
    if (const NoteVersion *version = dialog.chosen())
        takeVersion(version->note);
}

// Sets the title and short text with no undo step and no change flag of its own; takeVersion, undo
// and redo record and flag the change.
void NoteWindow::applyTitleAndShortText(const Note &texts)
{
    m_title = texts.title;
    showCaption();
    m_fieldEdits[0]->setText(texts.shortText);
}

// A read-only note and a version equal in title, texts and look change nothing. Otherwise one
// LookStep carries the title, short text and look, and records whether the body replacement added
// a step to the body's own undo.
void NoteWindow::takeVersion(const Note &version)
{
    if (m_readOnly)
        return;
    LookStep step;
    step.before = lookAndTexts(true);
    NoteTextEdit *body = m_fieldEdits[1];
    const bool sameBody = step.before.body == version.body;
    if (sameBody && step.before.title == version.title && step.before.shortText == version.shortText
        && step.before.sameLook(version))
        return;
    // The body's texts are kept by its own undo, not twice here.
    step.before.body.clear();
    step.withTexts = true;
    const int stepsBefore = bodyUndoSteps();
    if (!sameBody) {
        // Replacing by selection keeps the new body as an undoable edit of the body, rather than a
        // reset of its history.
        body->selectAllText();
        body->setSelText(version.body);
    }
    // For example, with 4 body steps before and 5 after, withBodyStep is true, textStepsBefore 4
    // and textSteps 5; an identical body adds none, and the step is then undone without touching
    // the body.
    step.withBodyStep = bodyUndoSteps() != stepsBefore;
    step.textStepsBefore = stepsBefore;
    applyLook(version);
    applyTitleAndShortText(version);
    step.after = version;
    step.after.body.clear();
    step.textSteps = bodyUndoSteps();
    m_lookUndo.append(step);
    // A new step makes the redo steps meaningless, so they are dropped, as changeLook does too.
    m_lookRedo.clear();
    markChanged();
    body->activeEdit()->setFocus();
    m_editingShortText = false;
    prepareEditMenu();
}

void NoteWindow::printerSetup()
{
    // The dialog works on the shared settings object, so a choice stays for later prints and for
    // whoever gave the settings.
    if (const std::optional<PrintModule> module = printModule())
        showPrinterSetup(this, *module, *m_printerSettings, [this](MessageId id) { return text(id); });
}

// Loads the module on each call, from the set path or the one beside the program; a failure shows
// the loader's reason and returns nothing.
std::optional<PrintModule> NoteWindow::printModule()
{
    const QString path = m_printModuleFile.isEmpty() ? PrintModule::besideProgram() : m_printModuleFile;
    PrintModule::Loaded loaded = PrintModule::load(path);
    if (!loaded.module)
        m_messages->show(text(MessageId::PrintingUnavailable) + QStringLiteral("\r\n") + loaded.why, true);
    return std::move(loaded.module);
}

// Read from the body alone, since every change of the look is applied to both fields. The
// NoteFields table decides which members of the Note are filled; the others keep their default
// values.
Note NoteWindow::currentLook() const
{
    const NoteTextEdit *body = m_fieldEdits[1];
    Note look;
    for (const NoteFields::Value &v : NoteFields::all()) {
        switch (v.look) {
        case NoteFields::LookPart::None:
            break;
        case NoteFields::LookPart::FontFamily:
            v.set(look, body->fontName());
            break;
        case NoteFields::LookPart::PointSize:
            v.set(look, static_cast<double>(body->fontSize()));
            break;
        case NoteFields::LookPart::Bold:
            v.set(look, body->fontBold());
            break;
        case NoteFields::LookPart::Italic:
            v.set(look, body->fontItalic());
            break;
        case NoteFields::LookPart::Underline:
            v.set(look, body->fontUnderline());
            break;
        case NoteFields::LookPart::StrikeOut:
            v.set(look, body->fontStrikethru());
            break;
        case NoteFields::LookPart::BackColour:
            v.set(look, body->backColor());
            break;
        case NoteFields::LookPart::TextColour:
            v.set(look, body->foreColor());
            break;
        }
    }
    return look;
}

void NoteWindow::applyLook(const Note &look)
{
    // Each field starts from its current font, so font properties the table does not name are
    // kept.
    for (NoteTextEdit *ctl : m_fieldEdits) {
        QFont font = ctl->controlFont();
        std::optional<qint64> back, fore;
        for (const NoteFields::Value &v : NoteFields::all()) {
            const QVariant value = v.look == NoteFields::LookPart::None ? QVariant() : v.get(look);
            switch (v.look) {
            case NoteFields::LookPart::None:
                break;
            case NoteFields::LookPart::FontFamily:
                font.setFamilies({value.toString()});
                break;
            case NoteFields::LookPart::PointSize:
                font.setPointSizeF(value.toDouble());
                break;
            case NoteFields::LookPart::Bold:
                font.setBold(value.toBool());
                break;
            case NoteFields::LookPart::Italic:
                font.setItalic(value.toBool());
                break;
            case NoteFields::LookPart::Underline:
                font.setUnderline(value.toBool());
                break;
            case NoteFields::LookPart::StrikeOut:
                font.setStrikeOut(value.toBool());
                break;
            case NoteFields::LookPart::BackColour:
                back = value.toLongLong();
                break;
            case NoteFields::LookPart::TextColour:
                fore = value.toLongLong();
                break;
            }
        }
        // The font first: the colours are drawn with it.
        ctl->setControlFont(font);
        // A colour is set only if the table has a field for it; otherwise the control keeps its
        // own.
        if (back)
            ctl->setBackColor(*back);
        if (fore)
            ctl->setForeColor(*fore);
    }
    // The short text's height follows its font, so the fields are laid out again.
    layoutFields();
}

int NoteWindow::bodyUndoSteps() const
{
    // The count of the body's undo steps marks where a look step sits among the body's own edits;
    // a single-line body counts as 0.
    return m_fieldEdits[1]->multiLine() ? m_fieldEdits[1]->multilineEdit()->document()->availableUndoSteps() : 0;
}

void NoteWindow::changeLook(const std::function<void()> &change)
{
    // A change that leaves the look as it was, such as picking the same font, adds no step and
    // sets no flag.
    const Note before = currentLook();
    change();
    const Note after = currentLook();
    if (before.sameLook(after))
        return;
    // Records the body's step count now; withTexts and withBodyStep stay false for a plain look
    // change.
    m_lookUndo.append({before, after, bodyUndoSteps()});
    m_lookRedo.clear();
    markChanged();
}

bool NoteWindow::canUndo() const
{
    return !m_lookUndo.isEmpty() || (m_fieldEdits[1]->multiLine() && m_fieldEdits[1]->multilineEdit()->document()->isUndoAvailable());
}

void NoteWindow::undo()
{
    // In the short text only its own edit history is undone; look steps and version steps are left
    // alone.
    if (m_editingShortText) {
        m_fieldEdits[0]->undo();
        return;
    }
    // A change of the look made after the body's last step goes first.
    if (!m_lookUndo.isEmpty() && m_lookUndo.last().textSteps == bodyUndoSteps()) {
        const LookStep step = m_lookUndo.takeLast();
        // A taken version also undoes its body replacement, so the whole version goes back in one
        // step.
        if (step.withBodyStep)
            m_fieldEdits[1]->undo();
        applyLook(step.before);
        if (step.withTexts)
            applyTitleAndShortText(step.before);
        m_lookRedo.append(step);
        markChanged();
        return;
    }
    m_fieldEdits[1]->undo();
}

NoteTextEdit *NoteWindow::editedField() const
{
    // The Edit menu and the toolbar act where the user edits: the short text or the body.
    return m_fieldEdits[m_editingShortText ? 0 : 1];
}

void NoteWindow::cut()
{
    editedField()->cutTextIntoClipboard();
}

void NoteWindow::copyTextToClipboard()
{
    editedField()->copyTextIntoClipboard();
}

void NoteWindow::paste()
{
    editedField()->pasteTextFromClipboard();
}

void NoteWindow::deleteSelection()
{
    // Without a selection nothing happens; the item is off then, and the Delete key
    // reaches the text itself.
    editedField()->setSelText(QString());
}

void NoteWindow::redo()
{
    if (m_editingShortText) {
        m_fieldEdits[0]->normalEdit()->redo();
        return;
    }
    // Before its redo a version step's body is at textStepsBefore, since the body's replacement
    // has not been redone yet; a plain look step waits for textSteps.
    if (!m_lookRedo.isEmpty()
        && (m_lookRedo.last().withBodyStep ? m_lookRedo.last().textStepsBefore : m_lookRedo.last().textSteps) == bodyUndoSteps()) {
        const LookStep step = m_lookRedo.takeLast();
        if (step.withBodyStep)
            m_fieldEdits[1]->multilineEdit()->redo();
        applyLook(step.after);
        if (step.withTexts)
            applyTitleAndShortText(step.after);
        m_lookUndo.append(step);
        markChanged();
        return;
    }
    // Without a look step in place the body's own redo runs, and only when the body is multi-line.
    if (m_fieldEdits[1]->multiLine())
        m_fieldEdits[1]->multilineEdit()->redo();
}

void NoteWindow::findNext()
{
    findMatch(false);
}

void NoteWindow::findPrevious()
{
    findMatch(true);
}

// Searches the body, then the short text, from after the selection (or from its start when
// backwards) and wraps round the end once. For example, with 10 to 14 selected a forward search
// starts at 14, then at 0. Nothing found leaves focus and selection as they were.
void NoteWindow::findMatch(bool backwards)
{
    if (m_searchWords.isEmpty())
        return;
    // The body first; a note whose words stand only in its short text shows them there.
    for (NoteTextEdit *ctl : {m_fieldEdits[1], m_fieldEdits[0]}) {
        // Text and selection both count a line end as CR LF.
        const QString text = ctl->text();
        const int selStart = ctl->selStart();
        const qsizetype from = backwards ? selStart : selStart + ctl->selLength();
        TextSearch::Match m = TextSearch::find(TextSearch::fold(text), m_searchWords, from, backwards);
        if (m.start < 0)  // round the end
            m = TextSearch::find(TextSearch::fold(text), m_searchWords, backwards ? text.size() : 0, backwards);
        if (m.start < 0)
            continue;
        ctl->activeEdit()->setFocus();
        ctl->setSelStart(static_cast<int>(m.start));
        ctl->setSelLength(static_cast<int>(m.length));
        if (ctl->multiLine())
            ctl->multilineEdit()->ensureCursorVisible();
        return;
    }
}

void NoteWindow::selectAll()
{
    editedField()->selectAllText();
}

void NoteWindow::chooseFont()
{
    const NoteTextEdit *body = m_fieldEdits[1];
    QString name = body->fontName();
    float size = body->fontSize();
    bool bold = body->fontBold(), italic = body->fontItalic(), underline = body->fontUnderline(),
         strike = body->fontStrikethru();
    QString charset = QStringLiteral("0");
    int weight = body->controlFont().weight();
    qint64 colour = body->foreColor();
    int flags = 1;
    if (!showFontDialog(this, name, size, bold, italic, underline, strike, charset, weight, colour, flags))
        return;
    setBusyPointer(true);
    // Both fields get the same font and text colour inside one changeLook, so Undo takes the whole
    // choice back in one step.
    changeLook([&] {
        for (NoteTextEdit *ctl : m_fieldEdits) {
            QFont font = ctl->controlFont();
            font.setFamilies({name});
            font.setPointSizeF(size);
            font.setBold(bold);
            font.setItalic(italic);
            font.setUnderline(underline);
            font.setStrikeOut(strike);
            // The dialog's weight is held to the 1 to 1000 range QFont accepts.
            font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
            ctl->setControlFont(font);
            ctl->setForeColor(colour);
        }
        layoutFields();
    });
    setBusyPointer(false);
}

void NoteWindow::toggleBold()
{
    // Each field flips its own flag; both are flipped in one changeLook, so one Undo restores
    // them.
    changeLook([this] {
        for (NoteTextEdit *ctl : m_fieldEdits)
            ctl->setFontBold(!ctl->fontBold());
    });
}

void NoteWindow::toggleItalic()
{
    changeLook([this] {
        for (NoteTextEdit *ctl : m_fieldEdits)
            ctl->setFontItalic(!ctl->fontItalic());
    });
}

void NoteWindow::toggleUnderline()
{
    changeLook([this] {
        for (NoteTextEdit *ctl : m_fieldEdits)
            ctl->setFontUnderline(!ctl->fontUnderline());
    });
}

void NoteWindow::toggleStrikethru()
{
    changeLook([this] {
        for (NoteTextEdit *ctl : m_fieldEdits)
            ctl->setFontStrikethru(!ctl->fontStrikethru());
    });
}

// The two member pointers choose the colour, read and written on every field alike; the body's
// colour is the dialog's start.
void NoteWindow::chooseColour(qint64 (NoteTextEdit::*colourOf)() const, void (NoteTextEdit::*setColour)(qint64))
{
    const NoteTextEdit *shown = m_fieldEdits[1];
    qint64 colour = (shown->*colourOf)();
    // Titled as the item that asked for it, in the note window's language.
    const QAction *item = action(colourOf == &NoteTextEdit::backColor ? NoteCommand::BackColour : NoteCommand::TextColour);
    // The item's text without its shortcut part, ampersands or ellipsis, so
    // "&Background...\tCtrl+B" titles the dialog "Background".
    QString title = item ? item->text().section(QLatin1Char('\t'), 0, 0) : QString();
    title.remove(QLatin1Char('&'));
    title.remove(QStringLiteral("..."));
    // Cancelled, or the same colour chosen again: nothing changes.
    if (!showColorDialog(this, colour, title) || colour == SystemColors::translateColor((shown->*colourOf)()))
        return;
    changeLook([&] {
        for (NoteTextEdit *ctl : m_fieldEdits)
            (ctl->*setColour)(colour);
    });
}

void NoteWindow::chooseBackColor()
{
    chooseColour(&NoteTextEdit::backColor, &NoteTextEdit::setBackColor);
}

void NoteWindow::chooseTextColor()
{
    chooseColour(&NoteTextEdit::foreColor, &NoteTextEdit::setForeColor);
}

// Sets the wrapping and the item's check mark without any signal; only toggleWrapLines reports the
// user's change.
void NoteWindow::setWrapLines(bool wrap)
{
    m_wrapLines = wrap;
    if (m_fieldEdits[1]->multiLine())
        m_fieldEdits[1]->multilineEdit()->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    action(NoteCommand::WrapLines)->setChecked(wrap);
}

// Rebuilds the Dictionary submenu on each call: one checkable item per installed dictionary, in an
// exclusive group.
void NoteWindow::setSpelling(bool on, const QString &dictionary, const QStringList &installed,
                              const QStringList &folders, const QString &wordsFile,
                              const NoteSpelling::Dictionaries &dictionaries)
{
    m_dictionaryFolders = folders;
    m_dictionaries = dictionaries;
    m_spelling->setWordsFile(wordsFile);
    m_spelling->setEntryTexts(text(MessageId::AddToDictionary), text(MessageId::Ignore));
    m_dictionaryMenu->clear();
    QAction *check = action(NoteCommand::CheckSpelling);
    // Without a dictionary the item says so, and nothing else changes.
    if (installed.isEmpty()) {
        // A disabled item says there is no dictionary; Check Spelling is switched off and
        // unchecked, and the requested on is not applied.
        m_dictionaryMenu->addAction(text(MessageId::NoDictionary))->setEnabled(false);
        check->setEnabled(false);
        check->setChecked(false);
        m_spelling->setDictionary(QString(), folders);
        return;
    }
    auto *group = new QActionGroup(m_dictionaryMenu);
    for (const QString &name : installed) {
        // Each item shows the language's own name with its code, so "de_DE" reads "Deutsch
        // (de_DE)"; the code is kept in the item's data.
        QAction *a = m_dictionaryMenu->addAction(QLocale(name).nativeLanguageName() + QStringLiteral(" (") + name
                                                 + QLatin1Char(')'));
        a->setCheckable(true);
        a->setData(name);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, name] { setDictionary(name); });
    }
    check->setEnabled(true);
    setSpellingOn(on);
    // A dictionary not among the installed ones leaves no item checked, yet it is still passed to
    // the spelling.
    setDictionary(dictionary);
}

// No signal here; toggleSpelling reports the user's choice.
void NoteWindow::setSpellingOn(bool on)
{
    action(NoteCommand::CheckSpelling)->setChecked(on);
    m_spelling->setEnabled(on);
}

void NoteWindow::setDictionary(const QString &dictionary)
{
    // Checks the item whose stored code matches, unchecking all others.
    for (QAction *a : m_dictionaryMenu->actions())
        a->setChecked(a->data().toString() == dictionary);
    // Loaded beside the window, never before it shows.
    m_spelling->setDictionary(dictionary, m_dictionaryFolders, m_dictionaries);
}

void NoteWindow::toggleWrapLines()
{
    // Inverts the window's own flag, not the item's check mark, then tells the watchers.
    setWrapLines(!m_wrapLines);
    emit wrapLinesChanged(m_wrapLines);
}

void NoteWindow::help()
{
    // Without a Help object F1 does nothing.
    if (m_help)
        m_help->show();
}

void NoteWindow::systemInformation()
{
    SystemInformationDialog info(this);
    info.firstCreateYear = 1995;
    info.fill(m_programFolder, m_dataFolder, m_catalogue);
    info.exec();
}

void NoteWindow::prepareEditMenu()
{
    // Asked on every keystroke: measured on the document, never by copying the whole text.
    int selected = 0, length = 0;
    bool undo = false, redo = false;
    if (m_editingShortText) {
        const QLineEdit *line = m_fieldEdits[0]->normalEdit();
        // The short text counts its own selection, length and undo history.
        selected = static_cast<int>(line->selectedText().size());
        length = static_cast<int>(line->text().size());
        undo = line->isUndoAvailable();
        redo = line->isRedoAvailable();
    } else {
        const QPlainTextEdit *bodyEdit = m_fieldEdits[1]->multilineEdit();
        const QTextCursor cursor = bodyEdit->textCursor();
        // The body measures positions on its cursor and document, which avoids copying its whole
        // text.
        selected = cursor.selectionEnd() - cursor.selectionStart();
        // The document counts one closing paragraph separator more than the text, so an empty body
        // has length 0.
        length = bodyEdit->document()->characterCount() - 1;
        // The body's Undo and Redo also count the look steps, as undo and redo take them.
        undo = canUndo();
        redo = bodyEdit->document()->isRedoAvailable() || !m_lookRedo.isEmpty();
    }
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    const bool clipboardText = clip && clip->hasText();
    const auto enable = [this](NoteCommand command, bool on) { action(command)->setEnabled(on); };
    enable(NoteCommand::Undo, undo && !m_readOnly);
    enable(NoteCommand::Cut, selected > 0 && !m_readOnly);
    enable(NoteCommand::Copy, selected > 0);
    enable(NoteCommand::Paste, clipboardText && !m_readOnly);
    enable(NoteCommand::Delete, selected > 0 && !m_readOnly);
    // Select All whenever there is something not yet all selected, the caret at the start included.
    enable(NoteCommand::SelectAll, length > 0 && selected != length);
    enable(NoteCommand::Redo, redo && !m_readOnly);
    enable(NoteCommand::FindNext, !m_searchWords.isEmpty());
    enable(NoteCommand::FindPrevious, !m_searchWords.isEmpty());
}

void NoteWindow::prepareMenu(NoteMenu menu)
{
    switch (menu) {
    case NoteMenu::Edit:
        prepareEditMenu();
        break;
    // Format items that change the note follow the read-only state; the style check marks show the
    // body's font.
    case NoteMenu::Format: {
        const NoteTextEdit *body = m_fieldEdits[1];
        for (const NoteCommandRow &row : noteCommands())
            if (row.menu == NoteMenu::Format && row.has(ChangesNote))
                action(row.command)->setEnabled(!m_readOnly);
        action(NoteCommand::Bold)->setChecked(body->fontBold());
        action(NoteCommand::Italic)->setChecked(body->fontItalic());
        action(NoteCommand::Underline)->setChecked(body->fontUnderline());
        action(NoteCommand::Strikethrough)->setChecked(body->fontStrikethru());
        break;
    }
    case NoteMenu::File:
    case NoteMenu::Information:
        break;
    }
}

void NoteWindow::toggleSpelling()
{
    // A checkable item has already changed its check mark when it fires, so isChecked is the new
    // choice.
    const bool on = action(NoteCommand::CheckSpelling)->isChecked();
    setSpellingOn(on);
    emit spellingChanged(on);
}
