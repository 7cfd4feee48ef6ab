// The text control's lines. The editor makes one block per paragraph, and a
// block per line makes a big note slow to open (most of a second for 10 MB):
// a big text's lines share blocks, sixteen to a block, held apart by line
// separators, which the editor shows as line breaks and reads back as LF.
// Positions outside count every line break as CR LF, whichever it is inside.

#include "controls/NoteTextEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>

namespace {
constexpr QChar kLineSeparator(0x2028);

qsizetype separatorsIn(const QString &text, qsizetype length)
{
    return std::count(text.cbegin(), text.cbegin() + std::min(length, text.size()), kLineSeparator);
}
}

void NoteTextEdit::groupLines(QString &internal, int &run)
{
    QChar *const text = internal.data();
    for (qsizetype lf = internal.indexOf(QLatin1Char('\n')); lf >= 0; lf = internal.indexOf(QLatin1Char('\n'), lf + 1)) {
        if (++run < kLinesPerBlock)
            text[lf] = kLineSeparator;
        else
            run = 0;
    }
}

void NoteTextEdit::countSeparatorsOf(const QString &internal)
{
    // The document holds the text as it went in, each block's end where its
    // separator was: every block's count comes from the text, with no copy of a block.
    const QChar *const text = internal.constData();
    const qsizetype size = internal.size();
    for (QTextBlock block = m_multilineEdit->document()->begin(); block.isValid(); block = block.next()) {
        const qsizetype from = std::min<qsizetype>(block.position(), size);
        const qsizetype to = std::min<qsizetype>(from + block.length() - 1, size);
        int count = 0;
        for (qsizetype i = from; i < to; ++i)
            count += text[i] == kLineSeparator;
        block.setUserState(count);
        if (count > 0)
            m_lineSeparators = true;
    }
}

void NoteTextEdit::countSeparators(int position, int added)
{
    // Each block keeps how many line separators it holds, so that positions
    // are mapped without reading the text before them.
    const QTextDocument *document = m_multilineEdit->document();
    QTextBlock block = document->findBlock(position);
    const QTextBlock last = document->findBlock(position + added);
    for (; block.isValid(); block = block.next()) {
        const int count = static_cast<int>(separatorsIn(block.text(), block.length()));
        block.setUserState(count);
        if (count > 0)
            m_lineSeparators = true;
        if (block == last)
            break;
    }
}

int NoteTextEdit::lineBreaksBefore(int internalPosition) const
{
    const QTextDocument *document = m_multilineEdit->document();
    const QTextBlock at = document->findBlock(internalPosition);
    if (!m_lineSeparators)
        return at.blockNumber();
    int breaks = 0;
    for (QTextBlock block = document->begin(); block.isValid() && block != at; block = block.next())
        breaks += 1 + std::max(0, block.userState());
    if (at.userState() > 0)
        breaks += static_cast<int>(separatorsIn(at.text(), internalPosition - at.position()));
    return breaks;
}

int NoteTextEdit::toExternal(int internalPosition) const
{
    if (!m_activeIsMulti || internalPosition <= 0)
        return std::max(internalPosition, 0);
    return internalPosition + lineBreaksBefore(internalPosition);
}

int NoteTextEdit::toInternal(int externalPosition) const
{
    if (!m_activeIsMulti)
        return std::clamp(externalPosition, 0, static_cast<int>(m_normalEdit->text().size()));
    const QTextDocument *doc = m_multilineEdit->document();
    if (!m_lineSeparators) {
        const int last = doc->characterCount() - 1;
        QTextBlock block = doc->findBlock(std::clamp(externalPosition, 0, last));
        while (block.isValid() && block.position() + block.blockNumber() > externalPosition)
            block = block.previous();
        if (!block.isValid())
            return 0;
        const int inBlock = externalPosition - (block.position() + block.blockNumber());
        // A position between CR and LF counts as the end of its line.
        return block.position() + std::min(inBlock, block.length() - 1);
    }
    if (externalPosition <= 0)
        return 0;
    int breaks = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int separators = std::max(0, block.userState());
        const int start = block.position() + breaks;
        const int end = start + block.length() - 1 + separators;  // where its last line's CR LF starts
        if (externalPosition > end + 1 && block.next().isValid()) {
            breaks += 1 + separators;
            continue;
        }
        const QString text = block.text();
        int outside = start;
        for (int i = 0; i < text.size(); ++i) {
            if (externalPosition <= outside)
                return block.position() + i;
            if (text.at(i) == kLineSeparator) {
                if (externalPosition <= outside + 1)
                    return block.position() + i;  // between CR and LF: the end of the line
                outside += 2;
            } else {
                outside += 1;
            }
        }
        return block.position() + static_cast<int>(text.size());
    }
    return 0;
}

int NoteTextEdit::rowsCount() const
{
    // Lines are not wrapped: each line break starts a row.
    if (!multiLine())
        return 1;
    return lineBreaksBefore(multilineEdit()->document()->characterCount() - 1) + 1;
}

int NoteTextEdit::getActualRow() const
{
    if (!multiLine())
        return 1;
    return lineBreaksBefore(multilineEdit()->textCursor().selectionStart()) + 1;
}

int NoteTextEdit::getActualColumn() const
{
    int lineStart = 0;
    if (multiLine()) {
        const int position = multilineEdit()->textCursor().position();
        const QTextBlock block = multilineEdit()->document()->findBlock(position);
        int start = block.position();
        if (block.userState() > 0) {
            const qsizetype separator = block.text().left(position - block.position()).lastIndexOf(kLineSeparator);
            if (separator >= 0)
                start += static_cast<int>(separator) + 1;
        }
        lineStart = toExternal(start);
    }
    return selStart() + selLength() - lineStart + 1;
}
