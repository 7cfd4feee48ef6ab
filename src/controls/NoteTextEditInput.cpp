// The text control's input: the change filters, keys and mouse events for the host.

#include "controls/EventCodes.h"
#include "controls/NoteTextEdit.h"
#include "controls/PropertyBag.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeView>

#include <functional>
#include <map>

namespace {
// The key codes the host's key events speak (the virtual-key numbers of the old system).
// The character a key press types, or 0 for editing keys and shortcuts.
int typedCharacter(const QKeyEvent *event)
{
    // Return and Enter both give 13, and Backspace, Tab and Escape give their control codes. These
    // keys are reported even though their text may be empty or differ between platforms.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    // A Ctrl or Meta combination types nothing, so a shortcut such as Ctrl+C never reaches the
    // character filters.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return 0;
    const QString text = event->text();
    // Only a single printable character counts. Control codes below 32, DEL and multi-unit text
    // such as a surrogate pair all give 0.
    return text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0) != QChar(0x7F) ? text.at(0).unicode() : 0;
}

// Codes that edit rather than type: the filter never refuses them.
bool isEditingKey(int character)
{
    // 13 is not among these codes, so a non-empty allowed set refuses Enter unless it holds that
    // character.
    return character == 8 || character == 9 || character == 27;
}
}

void NoteTextEdit::onTextChanged()
{
    // The filtering below runs only when characters are refused, or when a multi-line field has a
    // length limit.
    if (!m_disallowedChars.isEmpty() || (m_activeIsMulti && m_maxLength > 0)) {
        // The filter's own deletions fire this slot again; the flag makes that inner call skip
        // straight to the scroll bars and the change signal.
        if (m_inChangeFilter)
            return;
        m_inChangeFilter = true;
        // The filters take out what they refuse as part of the edit that brought it,
        // so Undo still works and the rest of the text stays where it was.
        const bool marker = dataChanged();
        if (m_activeIsMulti) {
            QTextDocument *document = m_multilineEdit->document();
            const QString text = document->toPlainText();
            QTextCursor edit(document);
            // Joining the edit block that made the change means one Undo takes back both the input
            // and the filter's trimming.
            edit.joinPreviousEditBlock();
            qsizetype removed = 0;
            // The loop walks backwards so each deletion leaves the earlier positions in the
            // captured text valid.
            for (qsizetype i = text.size() - 1; i >= 0; --i) {
                if (!m_disallowedChars.contains(text.at(i)))
                    continue;
                edit.setPosition(static_cast<int>(i));
                edit.deleteChar();
                ++removed;
            }
            // Example: 12 characters, none removed and a limit of 10 give an excess of 2.
            const qsizetype excess = m_maxLength > 0 ? text.size() - removed - m_maxLength : 0;
            if (excess > 0) {
                // What was just typed or pasted, before the caret, is what does not fit.
                const int caret = m_multilineEdit->textCursor().position();
                // With the caret at 12 and an excess of 2, the two characters from 10 to 12 are
                // cut. The start is clamped at 0, and the end is clamped to the text length after
                // the removals.
                const int from = static_cast<int>(std::max<qsizetype>(0, caret - excess));
                edit.setPosition(from);
                edit.setPosition(static_cast<int>(std::min<qsizetype>(from + excess, text.size() - removed)),
                                 QTextCursor::KeepAnchor);
                edit.removeSelectedText();
            }
            edit.endEditBlock();
        } else {
            QString text = m_normalEdit->text();
            const QString before = text;
            for (const QChar c : std::as_const(m_disallowedChars))
                text.remove(c);
            // In the single-line field, a change that brought a refused character is undone whole.
            // If Undo does not land on the filtered text, that text is written over everything.
            if (text != before) {
                // Undo takes the refused input back whole.
                m_normalEdit->undo();
                if (m_normalEdit->text() != text) {
                    m_normalEdit->selectAll();
                    m_normalEdit->insert(text);
                }
            }
        }
        setDataChanged(marker);
        m_inChangeFilter = false;
    }
    // The scroll bars are updated and the change signal is sent after every change, filtered or
    // not.
    updateScrollBars();
    emit change();
}

bool NoteTextEdit::filterKeyPress(QKeyEvent *event)
{
    // The handlers receive keyCode, shift and keyAscii and may change them; a handler sets a code
    // to 0 to swallow the key.
    int keyCode = keyCodeOf(event->key());
    int shift = shiftOf(event->modifiers());
    emit keyDown(keyCode, shift);
    // Zero counts as "taken" only when the key had a code to begin with.
    if (keyCode == 0 && keyCodeOf(event->key()) != 0)
        return true;  // the host took the key
    const int typed = typedCharacter(event);
    if (typed == 0)
        return false;
    int keyAscii = typed;
    emit keyPress(keyAscii);
    // A handler zeroed the character, so the key is consumed without typing anything.
    if (keyAscii == 0)
        return true;
    // Only characters are filtered; backspace, tab and escape edit.
    if (!m_allowedValues.isEmpty() && !isEditingKey(keyAscii) && !m_allowedValues.contains(QChar(keyAscii)))
        return true;
    // A full field refuses a character instead of dropping another one for it.
    if (m_activeIsMulti && m_maxLength > 0 && !isEditingKey(keyAscii) && keyAscii >= 32) {
        const QTextCursor cursor = m_multilineEdit->textCursor();
        // The editor's character count includes the document's final paragraph separator, so 1 is
        // subtracted to get the text length.
        const int length = m_multilineEdit->document()->characterCount() - 1;
        // Typing over a selection frees its length. With a limit of 10, 10 characters and 3 of
        // them selected, the key is still let through.
        if (length - (cursor.selectionEnd() - cursor.selectionStart()) >= m_maxLength)
            return true;
    }
    // A handler replaced the character, so the replacement is inserted and the original key is
    // consumed.
    if (keyAscii != typed && keyAscii >= 32) {
        setSelText(QString(QChar(keyAscii)));
        return true;
    }
    return false;
}

// The third click counts only when it comes within the double-click interval and the drag distance
// of the last double-click on the viewport.
bool NoteTextEdit::selectLineOnTripleClick(QMouseEvent *event)
{
    // The editor's third click selects a block; where lines share a block it selects the line.
    if (!m_lineSeparators || event->button() != Qt::LeftButton || !m_doubleClick.isValid()
        || m_doubleClick.elapsed() > QApplication::doubleClickInterval()
        || (event->position() - m_doubleClickAt).manhattanLength() > QApplication::startDragDistance())
        return false;
    // The double-click mark is cleared so a fourth click is not taken as another triple click.
    m_doubleClick.invalidate();
    QTextCursor cursor = m_multilineEdit->cursorForPosition(event->position().toPoint());
    const QTextBlock block = cursor.block();
    // A block without separators is left to the editor's own block selection.
    if (block.userState() <= 0)
        return false;
    const QString text = block.text();
    const int offset = cursor.position() - block.position();
    const qsizetype start = offset > 0 ? text.lastIndexOf(QChar(0x2028), offset - 1) + 1 : 0;
    const qsizetype end = text.indexOf(QChar(0x2028), offset);
    // The selection's end never goes past the document's last position.
    const int last = m_multilineEdit->document()->characterCount() - 1;
    cursor.setPosition(block.position() + static_cast<int>(start));
    cursor.setPosition(std::min(last, block.position() + static_cast<int>(end < 0 ? block.length() : end + 1)),
                       QTextCursor::KeepAnchor);
    m_multilineEdit->setTextCursor(cursor);
    return true;
}

bool NoteTextEdit::forwardMouse(QWidget *part, QMouseEvent *event)
{
    // In the control's own coordinates, as twips.
    const QPointF at = part->mapTo(this, event->position().toPoint());
    // The position is mapped into the control's own coordinates and converted to twips for the
    // host.
    float x = static_cast<float>(at.x() * Twips::perPixelX());
    float y = static_cast<float>(at.y() * Twips::perPixelY());
    int shift = shiftOf(event->modifiers());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        int button = buttonsOf(event->button());
        emit mouseDown(button, shift, x, y);
        break;
    }
    case QEvent::MouseMove: {
        int button = buttonsOf(event->buttons());
        emit mouseMove(button, shift, x, y);
        break;
    }
    case QEvent::MouseButtonRelease: {
        int button = buttonsOf(event->button());
        emit mouseUp(button, shift, x, y);
        // A click is reported only when the button is released inside the part it was pressed on.
        if (part->rect().contains(event->position().toPoint()))
            emit click();
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double-click raises only this signal, not a mouse-down.
        emit doubleClicked();
        break;
    default:
        break;
    }
    // The event is never consumed, so the part still handles the mouse itself.
    return false;
}

bool NoteTextEdit::forwardDrag(QWidget *part, QEvent *event)
{
    // Drops are the host's business only in manual mode.
    if (dropMode() != 1)
        return false;
    if (event->type() == QEvent::DragLeave) {
        int effect = 0, button = 0, shift = 0, state = 1;
        float x = 0, y = 0;
        // A leave event carries no data or position; state 1 marks it.
        emit dragHovering(nullptr, effect, button, shift, x, y, state);
        return true;
    }
    auto *drop = static_cast<QDropEvent *>(event);
    const QPointF at = part->mapTo(this, drop->position().toPoint());
    float x = static_cast<float>(at.x() * Twips::perPixelX());
    float y = static_cast<float>(at.y() * Twips::perPixelY());
    int button = buttonsOf(drop->buttons());
    int shift = shiftOf(drop->modifiers());
    // A proposed move is offered as effect 2 and anything else as 1. A handler may set the effect
    // to 0 to refuse.
    int effect = drop->proposedAction() == Qt::MoveAction ? 2 : 1;
    if (event->type() == QEvent::Drop) {
        emit dataDropped(drop->mimeData(), effect, button, shift, x, y);
        drop->setDropAction(effect == 2 ? Qt::MoveAction : Qt::CopyAction);
        drop->setAccepted(effect != 0);
        return true;
    }
    // State 0 is entering and 2 is moving over the part.
    int state = event->type() == QEvent::DragEnter ? 0 : 2;
    emit dragHovering(drop->mimeData(), effect, button, shift, x, y, state);
    if (effect == 0) {
        drop->ignore();
    } else {
        drop->setDropAction(effect == 2 ? Qt::MoveAction : Qt::CopyAction);
        drop->accept();
    }
    // The event is consumed so that the part's own drop handling never runs in manual mode.
    return true;
}

bool NoteTextEdit::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *part = qobject_cast<QWidget *>(watched);
    const bool isEdit = watched == m_multilineEdit || watched == m_normalEdit;
    switch (event->type()) {
    case QEvent::KeyPress:
        // Keys are handled only on whichever edit is active; the hidden one is ignored.
        if (isEdit && watched == activeEdit())
            return filterKeyPress(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::KeyRelease:
        if (isEdit && watched == activeEdit()) {
            auto *key = static_cast<QKeyEvent *>(event);
            int keyCode = keyCodeOf(key->key());
            int shift = shiftOf(key->modifiers());
            emit keyUp(keyCode, shift);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The multi-line field gets its mouse on its viewport.
        if (part && part != m_multilineEdit) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (part == m_multilineEdit->viewport() && event->type() == QEvent::MouseButtonDblClick) {
                // The double-click's time and place are recorded so that the next press can be
                // recognised as a triple click.
                m_doubleClick.start();
                m_doubleClickAt = mouse->position();
            }
            if (part == m_multilineEdit->viewport() && event->type() == QEvent::MouseButtonPress
                && selectLineOnTripleClick(mouse)) {
                // The host still gets the mouse-down, but the press is consumed so that the
                // editor's own triple-click selection does not replace the line.
                forwardMouse(part, mouse);
                return true;
            }
            return forwardMouse(part, mouse);
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        // The caption label and the multi-line widget itself are left out; that field's drags
        // arrive on its viewport.
        if (part && part != m_captionLabel && part != m_multilineEdit)
            return forwardDrag(part, event);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void NoteTextEdit::mousePressEvent(QMouseEvent *event)
{
    // These overrides report presses, moves and releases on the control's own area, outside its
    // edit parts.
    forwardMouse(this, event);
}

void NoteTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    forwardMouse(this, event);
}

void NoteTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    forwardMouse(this, event);
}
