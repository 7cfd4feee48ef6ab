// The text operations of NoteTextEdit: files, clipboard, undo, sort, tidy,
// search and the caret's line and column.
#include "controls/NoteTextEdit.h"
#include "platform/core/CheckedFile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/TextCodec.h"
#include "util/LineEnds.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>
#include <cerrno>

namespace {

// The hourglass for as long as it lives.
class BusyPointer
{
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// The old run-time error numbers a save reports, negated.
int saveError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return -76;  // path not found
    case EACCES:
    case EPERM:
        return -70;  // permission denied
    case ENOSPC:
    case EDQUOT:
        return -61;  // disk full
    default:
        return -75;  // path/file access error
    }
}
}

bool NoteTextEdit::loadFile(const QString &fileName, qint64 mostBytes, const LoadProgress &progress)
{
    BusyPointer busy;
    m_lastSystemError = 0;
    // A file that cannot be read leaves the text as it was: the note would be stored emptied otherwise.
    // Opened without blocking and only when it is a regular file of an allowed size.
    CheckedFile checked(fileName, mostBytes);
    switch (checked.state()) {
    case CheckedFile::State::Open:
        break;
    case CheckedFile::State::Missing:
        m_lastSystemError = ENOENT;
        return false;
    case CheckedFile::State::NotAFile:
        m_lastSystemError = EISDIR;
        return false;
    case CheckedFile::State::TooLarge:
        m_lastSystemError = EFBIG;
        return false;
    case CheckedFile::State::Unreadable:
        m_lastSystemError = checked.error() != 0 ? checked.error() : EIO;
        return false;
    }
    const qint64 total = checked.size();
    QFile file;
    if (!file.open(checked.releaseDescriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        m_lastSystemError = EIO;
        return false;
    }
    // Read whole, whatever its line lengths and line ends: a note is never cut.
    // Piece by piece into the editor, so that a big file is never held twice;
    // one undoable step: Undo brings the text back that the file replaced.
    TextCodec::TextFileReader reader(file);
    if (reader.failed()) {
        m_lastSystemError = EIO;
        return false;
    }
    if (!reader.isText()) {
        m_lastSystemError = EILSEQ;
        return false;
    }
    if (!multiLine()) {
        QString text, piece;
        while (reader.next(piece))
            text += piece;
        if (reader.failed() || file.size() > mostBytes) {
            m_lastSystemError = reader.failed() ? EIO : EFBIG;
            return false;
        }
        selectAllText();
        setSelText(text);
        setSelStart(0);
        return true;
    }
    QPlainTextEdit *edit = multilineEdit();
    QTextCursor cursor(edit->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    QString piece;
    bool carriageReturn = false;  // a CR at a piece's end may be the first half of CR LF
    const bool group = file.size() >= kGroupFrom;
    int run = 0;
    bool cancelled = false;
    while (!cancelled && reader.next(piece)) {
        if (carriageReturn)
            piece.prepend(QLatin1Char('\r'));
        carriageReturn = piece.endsWith(QLatin1Char('\r'));
        if (carriageReturn)
            piece.chop(1);
        QString internal = toInternalText(piece);
        if (group)
            groupLines(internal, run);
        cursor.insertText(internal);
        cancelled = progress && !progress(file.pos(), total);
    }
    if (carriageReturn && !cancelled)
        cursor.insertText(QStringLiteral("\n"));
    cursor.endEditBlock();
    // A file that grew past the limit while it was read counts as too large.
    const bool tooLarge = file.size() > mostBytes;
    if (reader.failed() || cancelled || tooLarge) {
        // Half a file is not imported: the text goes back to what it was.
        edit->document()->undo();
        m_lastSystemError = cancelled ? ECANCELED : tooLarge ? EFBIG : EIO;
        return false;
    }
    setSelStart(0);
    return true;
}

int NoteTextEdit::saveTextFile(const QString &filename, const QString &text)
{
    const QString content = text.isEmpty() ? this->text() : text;
    // Replaced atomically: a failed save leaves the old file whole and no partial file.
    const int error = FileSystem::replaceFile(filename, TextCodec::encodeLocalText(content + kCrLf));
    m_lastSystemError = error;
    return error == 0 ? 0 : saveError(error);
}

bool NoteTextEdit::undo()
{
    if (multiLine()) {
        if (!multilineEdit()->document()->isUndoAvailable())
            return false;
        multilineEdit()->undo();
        return true;
    }
    if (!normalEdit()->isUndoAvailable())
        return false;
    normalEdit()->undo();
    return true;
}

void NoteTextEdit::cutTextIntoClipboard()
{
    activeEdit()->setFocus();
    if (multiLine())
        multilineEdit()->cut();
    else
        normalEdit()->cut();
}

void NoteTextEdit::pasteTextFromClipboard()
{
    activeEdit()->setFocus();
    if (multiLine())
        multilineEdit()->paste();
    else
        normalEdit()->paste();
}

void NoteTextEdit::clearText()
{
    activeEdit()->setFocus();
    // The selection, or without one the character after the caret.
    if (multiLine()) {
        QTextCursor c = multilineEdit()->textCursor();
        c.deleteChar();
        multilineEdit()->setTextCursor(c);
    } else {
        normalEdit()->del();
    }
}

void NoteTextEdit::copyTextIntoClipboard()
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    activeEdit()->setFocus();
    const QString selected = selText();
    // The clipboard of this desktop speaks LF.
    clipboard->setText(LineEnds::toLf(selected.isEmpty() ? this->text() : selected));
}

void NoteTextEdit::selectAllText()
{
    activeEdit()->setFocus();
    if (multiLine())
        multilineEdit()->selectAll();
    else
        normalEdit()->selectAll();
}

void NoteTextEdit::sortLines(QStringList &lines)
{
    // Exact code-unit order: capitals before small letters, accented letters after "z".
    std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
    });
}

void NoteTextEdit::replaceSelectionOrAll(bool whole, const QString &externalText)
{
    if (whole)
        setText(externalText);
    else
        setSelText(externalText);
}

void NoteTextEdit::sortText()
{
    if (!multiLine())
        return;
    QString source = selText();
    const bool whole = source.isEmpty();
    if (whole)
        source = text();
    if (source.isEmpty())
        return;
    BusyPointer busy;
    // Lines end at CR LF; empty lines are dropped.
    QStringList lines;
    const QStringList parts = source.split(kCrLf, Qt::SkipEmptyParts);
    lines.reserve(parts.size());
    for (const QString &line : parts)
        lines.append(line);
    sortLines(lines);
    replaceSelectionOrAll(whole, lines.join(kCrLf));
}

void NoteTextEdit::optimizeText()
{
    auto chopBlanks = [](QString &t) {
        qsizetype end = t.size();
        while (end > 0 && t.at(end - 1) == QLatin1Char(' '))
            --end;
        t.truncate(end);
    };
    QString text = this->text();
    chopBlanks(text);
    while (!text.isEmpty()) {
        const QChar last = text.back();
        if (last != QLatin1Char('\t') && last != QLatin1Char('\r') && last != QLatin1Char('\n') && last != QLatin1Char(' '))
            break;
        text.chop(1);
        chopBlanks(text);
    }
    setText(text);
}

int NoteTextEdit::searchText(const QString &searchExpression, int startPosition)
{
    int start = startPosition > 0 ? startPosition : selStart() + 1;
    QString haystack = selText();
    if (!haystack.isEmpty())
        start = 1;  // inside the selection, from its beginning
    else
        haystack = text();
    if (searchExpression.isEmpty() || start > haystack.size())
        return 0;
    const qsizetype found = haystack.indexOf(searchExpression, start - 1, Qt::CaseInsensitive);
    return found >= 0 ? static_cast<int>(found) + 1 : 0;
}
