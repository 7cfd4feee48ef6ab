#include "controls/NoteTextEdit.h"
#include "controls/EventCodes.h"
#include "controls/PropertyBag.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"
#include "util/LineEnds.h"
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
QColor colourOf(qint64 value)
{
    const Paint::PackedRgb rgb = SystemColors::translateColor(value);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QString toExternalText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), kCrLf);
    return out;
}

Qt::Alignment alignmentOf(int alignment)
{
    return (alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}
}

// ------------------------------------------------------------ properties

QString NoteTextEdit::internalText() const
{
    return m_activeIsMulti ? m_txtMultiline->toPlainText() : m_txtNormal->text();
}

QString NoteTextEdit::text() const
{
    return toExternalText(internalText());
}

void NoteTextEdit::setText(const QString &text)
{
    if (m_activeIsMulti) {
        QString internal = toInternalText(text);
        int run = 0;
        if (internal.size() >= kGroupFrom)
            groupLines(internal, run);
        m_lineSeparators = false;  // counted anew as the text goes in
        m_txtMultiline->setPlainText(internal);
    } else
        m_txtNormal->setText(text);
    announce(QStringLiteral("Text"));
}

QString NoteTextEdit::caption() const
{
    return m_lblCaption->text();
}

void NoteTextEdit::setCaption(const QString &caption)
{
    // Takes effect on the next resize, as before.
    m_lblCaption->setText(caption);
    m_lblCaption->adjustSize();
    announce(QStringLiteral("Caption"));
}

void NoteTextEdit::setCaptionAbove(bool above)
{
    m_captionAbove = above;
    announce(QStringLiteral("CaptionAbove"));
    arrangeControls();
    updateScrollBars();
}

void NoteTextEdit::setCaptionWidth(float twips)
{
    m_captionWidth = twips;
    announce(QStringLiteral("CaptionWidth"));
}

void NoteTextEdit::setCaptionBackColor(qint64 colour)
{
    m_captionBackColor = colour;
    applyColours();
}

void NoteTextEdit::setCaptionForeColor(qint64 colour)
{
    m_captionForeColor = colour;
    applyColours();
}

void NoteTextEdit::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    applyWrapAndDirection();
    announce(QStringLiteral("WordWrap"));
    updateScrollBars();
}

void NoteTextEdit::applyWrapAndDirection()
{
    m_txtMultiline->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const Qt::LayoutDirection direction = m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    m_txtMultiline->setLayoutDirection(direction);
    m_txtNormal->setLayoutDirection(direction);
}

void NoteTextEdit::setScrollBars(int bars)
{
    // A single-line field has no scroll bars to offer.
    m_scrollBars = m_activeIsMulti ? bars : 0;
    announce(QStringLiteral("Scrollbars"));
    updateScrollBars();
}

void NoteTextEdit::setAllowedValues(const QString &allowed)
{
    m_allowedValues = allowed;
    m_disallowedChars.clear();
    if (allowed.isEmpty())
        return;
    for (int c = 0; c <= 255; ++c)
        if (!allowed.contains(QChar(c)))
            m_disallowedChars.append(QChar(c));
    // Line breaks always survive the change filter of a multi-line field.
    if (!m_disallowedChars.isEmpty() && m_activeIsMulti) {
        m_disallowedChars.remove(QChar(13));
        m_disallowedChars.remove(QChar(10));
    }
}

void NoteTextEdit::setControlId(const QString &id)
{
    m_controlId = id;
    announce(QStringLiteral("ControlID"));
}

void NoteTextEdit::setAlignment(int alignment)
{
    m_alignment = static_cast<qint16>(alignment);
    m_txtNormal->setAlignment(alignmentOf(m_alignment));
    QTextOption option = m_txtMultiline->document()->defaultTextOption();
    option.setAlignment(alignmentOf(m_alignment) & Qt::AlignHorizontal_Mask);
    m_txtMultiline->document()->setDefaultTextOption(option);
    announce(QStringLiteral("Alignment"));
}

void NoteTextEdit::setAppearance(int appearance)
{
    m_appearance = static_cast<qint16>(appearance);
    applyFrame();
    announce(QStringLiteral("Appearance"));
}

void NoteTextEdit::setBorderStyle(int style)
{
    m_borderStyle = static_cast<qint16>(style);
    applyFrame();
    announce(QStringLiteral("BorderStyle"));
}

void NoteTextEdit::applyFrame()
{
    const bool border = m_borderStyle != 0;
    m_txtNormal->setFrame(border);
    m_txtMultiline->setFrameShape(border ? (m_appearance == 0 ? QFrame::Box : QFrame::StyledPanel) : QFrame::NoFrame);
    m_txtMultiline->setFrameShadow(m_appearance == 0 ? QFrame::Plain : QFrame::Sunken);
}

void NoteTextEdit::setBackColor(qint64 colour)
{
    m_backColor = colour;
    applyColours();
    announce(QStringLiteral("BackColor"));
}

void NoteTextEdit::setForeColor(qint64 colour)
{
    m_foreColor = colour;
    applyColours();
    announce(QStringLiteral("ForeColor"));
}

void NoteTextEdit::applyColours()
{
    for (QWidget *edit : {static_cast<QWidget *>(m_txtMultiline), static_cast<QWidget *>(m_txtNormal)}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, colourOf(m_backColor));
        palette.setColor(QPalette::Text, colourOf(m_foreColor));
        edit->setPalette(palette);
    }
    QPalette label = m_lblCaption->palette();
    label.setColor(QPalette::Window, colourOf(m_captionBackColor));
    label.setColor(QPalette::WindowText, colourOf(m_captionForeColor));
    m_lblCaption->setPalette(label);
}

void NoteTextEdit::setCausesValidation(bool causes)
{
    m_causesValidation = causes;
    announce(QStringLiteral("CausesValidation"));
}

bool NoteTextEdit::locked() const
{
    return m_activeIsMulti ? m_txtMultiline->isReadOnly() : m_txtNormal->isReadOnly();
}

void NoteTextEdit::setLocked(bool locked)
{
    if (m_activeIsMulti)
        m_txtMultiline->setReadOnly(locked);
    else
        m_txtNormal->setReadOnly(locked);
    announce(QStringLiteral("Locked"));
}

void NoteTextEdit::setMaxLength(int length)
{
    m_maxLength = std::max(0, length);
    // The single-line field enforces it itself; the multi-line one in the change filter.
    m_txtNormal->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
    announce(QStringLiteral("MaxLength"));
}

QFont NoteTextEdit::controlFont() const
{
    return activeEdit()->font();
}

void NoteTextEdit::setControlFont(const QFont &font)
{
    activeEdit()->setFont(font);
    m_lblCaption->setFont(font);
    m_lblCaption->adjustSize();
    announce(QStringLiteral("Font"));
}

namespace {
void changeFont(QWidget *a, QWidget *b, const std::function<void(QFont &)> &change)
{
    for (QWidget *w : {a, b}) {
        QFont f = w->font();
        change(f);
        w->setFont(f);
    }
}
}

void NoteTextEdit::setFontBold(bool on)
{
    changeFont(activeEdit(), m_lblCaption, [on](QFont &f) { f.setBold(on); });
    announce(QStringLiteral("Font"));
}

void NoteTextEdit::setFontItalic(bool on)
{
    changeFont(activeEdit(), m_lblCaption, [on](QFont &f) { f.setItalic(on); });
    announce(QStringLiteral("Font"));
}

void NoteTextEdit::setFontStrikethru(bool on)
{
    changeFont(activeEdit(), m_lblCaption, [on](QFont &f) { f.setStrikeOut(on); });
    announce(QStringLiteral("Font"));
}

void NoteTextEdit::setFontUnderline(bool on)
{
    changeFont(activeEdit(), m_lblCaption, [on](QFont &f) { f.setUnderline(on); });
    announce(QStringLiteral("Font"));
}

void NoteTextEdit::setFontName(const QString &name)
{
    changeFont(activeEdit(), m_lblCaption, [&name](QFont &f) { f.setFamilies({name}); });
    announce(QStringLiteral("Font"));
}

void NoteTextEdit::setFontSize(float points)
{
    if (points <= 0)
        return;
    changeFont(activeEdit(), m_lblCaption, [points](QFont &f) { f.setPointSizeF(points); });
    announce(QStringLiteral("Font"));
}

int NoteTextEdit::selStart() const
{
    if (!m_activeIsMulti)
        return m_txtNormal->hasSelectedText() ? m_txtNormal->selectionStart() : m_txtNormal->cursorPosition();
    return toExternal(m_txtMultiline->textCursor().selectionStart());
}

int NoteTextEdit::selLength() const
{
    if (!m_activeIsMulti)
        return static_cast<int>(m_txtNormal->selectedText().size());
    const QTextCursor c = m_txtMultiline->textCursor();
    return toExternal(c.selectionEnd()) - toExternal(c.selectionStart());
}

void NoteTextEdit::setInternalSelection(int start, int end)
{
    if (m_activeIsMulti) {
        QTextCursor c = m_txtMultiline->textCursor();
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        m_txtMultiline->setTextCursor(c);
    } else {
        m_txtNormal->setSelection(start, end - start);
        if (end == start)
            m_txtNormal->setCursorPosition(start);
    }
}

void NoteTextEdit::setSelStart(int start)
{
    const int s = toInternal(start);
    setInternalSelection(s, s);
}

void NoteTextEdit::setSelLength(int length)
{
    const int s = toInternal(selStart());
    setInternalSelection(s, toInternal(selStart() + std::max(0, length)));
}

QString NoteTextEdit::selText() const
{
    if (!m_activeIsMulti)
        return m_txtNormal->selectedText();
    return toExternalText(m_txtMultiline->textCursor().selection().toPlainText());
}

void NoteTextEdit::setSelText(const QString &text)
{
    if (m_activeIsMulti)
        m_txtMultiline->textCursor().insertText(toInternalText(text));
    else
        m_txtNormal->insert(text);
}

void NoteTextEdit::setPasswordChar(const QString &character)
{
    m_passwordChar = character.left(1);
    m_txtNormal->setEchoMode(m_passwordChar.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

void NoteTextEdit::fillDragData(QMimeData *dragged)
{
    if (!dragged->hasText())
        dragged->setText(selText().isEmpty() ? text() : selText());
}

void NoteTextEdit::setRightToLeft(bool on)
{
    m_rightToLeft = on;
    applyWrapAndDirection();
    announce(QStringLiteral("RightToLeft"));
}

void NoteTextEdit::enable(bool enabled)
{
    setEnabled(enabled);
    announce(QStringLiteral("Enabled"));
}

bool NoteTextEdit::dataChanged() const
{
    return m_activeIsMulti ? m_txtMultiline->document()->isModified() : m_txtNormal->isModified();
}

void NoteTextEdit::setDataChanged(bool changed)
{
    if (m_activeIsMulti)
        m_txtMultiline->document()->setModified(changed);
    else
        m_txtNormal->setModified(changed);
}

void NoteTextEdit::setMultiLine(bool multi)
{
    if (multi == m_activeIsMulti)
        return;
    QWidget *old = activeEdit();
    const bool wasEnabled = old->isEnabled();
    const QFont font = old->font();
    const bool wasLocked = locked();
    const bool changed = dataChanged();
    const QString oldText = text();
    const int oldSelStart = selStart();
    m_activeIsMulti = multi;
    arrangeControls();
    // Copied in this order: enabled, colours, font, locked, password, marker, length, text, selection.
    QWidget *now = activeEdit();
    now->setEnabled(wasEnabled);
    applyColours();
    now->setFont(font);
    if (multi)
        m_txtMultiline->setReadOnly(wasLocked);
    else
        m_txtNormal->setReadOnly(wasLocked);
    setPasswordChar(m_passwordChar);
    m_txtNormal->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
    {
        const QSignalBlocker quiet(now);
        if (multi)
            m_txtMultiline->setPlainText(toInternalText(oldText));
        else
            m_txtNormal->setText(oldText);
    }
    setDataChanged(changed);
    setSelStart(oldSelStart);
    setFocusProxy(now);
    now->show();
    old->hide();
    const QSignalBlocker quiet(old);
    if (multi) {
        m_txtNormal->clear();
        m_txtNormal->setModified(false);
    } else {
        m_txtMultiline->clear();
        m_txtMultiline->document()->setModified(false);
    }
    updateScrollBars();
}
