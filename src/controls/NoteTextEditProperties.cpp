/*
 * Keeps one text control that shows either a single-line QLineEdit or a multi-line QPlainTextEdit,
 * with m_activeIsMulti choosing which one every accessor reads and writes. Properties go through
 * changeProperty with the descriptors in Fields: a setter stores the value, then an after-change
 * hook pushes it into the widgets, and most hooks update both editors so that a later switch keeps
 * them. Text leaving the control uses CR LF, while text going into the multi-line editor is first
 * turned into its internal form by toInternalText. setMultiLine carries the state from the old
 * editor to the new one, and properties() lists the saved keys with their defaults.
 */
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
// translateColor packs red in the low byte, so the channels are taken from the bottom up: a packed
// 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor colourOf(qint64 value)
{
    const Paint::PackedRgb rgb = SystemColors::translateColor(value);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QString toExternalText(const QString &text)
{
    // The editor holds no CR: every LF becomes CR LF.
    return LineEnds::toCrLf(text);
}

// A value of 1 means right and 2 means centre; any other value falls back to left. All three are
// centred vertically, and the multi-line editor keeps only the horizontal part.
Qt::Alignment alignmentOf(int alignment)
{
    return (alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}
}

// ------------------------------------------------------------ properties

struct NoteTextEdit::Fields
{
    using T = NoteTextEdit;
    // These are shared after-change hooks, so every colour or frame property repaints both editors
    // and the caption in the same way.
    static void colours(T &c) { c.applyColours(); }
    static void frame(T &c) { c.applyFrame(); }

    // The getter returns the external CR LF text, and the setter routes to whichever editor is
    // active.
    static constexpr auto kText = ControlProperty<T, QString>{"Text", [](const T &c) { return c.text(); },
                                                      [](T &c, const QString &v) { c.putText(v); }};
    // Moving the caption changes the area left for the editor, so the controls are laid out again
    // before the scroll bars are recomputed.
    static constexpr auto kCaptionAbove = memberProperty<&T::m_captionAbove>("CaptionAbove", [](T &c) {
        c.arrangeControls();
        c.updateScrollBars();
    });
    // This property has no after-change hook, so a new width only shows at the next arrangement of
    // the controls.
    static constexpr auto kCaptionWidth = memberProperty<&T::m_captionWidth>("CaptionWidth");
    // Wrapping changes how many lines overflow the view, so the scroll bars are recomputed after
    // the wrap mode is applied.
    static constexpr auto kWordWrap = memberProperty<&T::m_wordWrap>("WordWrap", [](T &c) {
        c.applyWrapAndDirection();
        c.updateScrollBars();
    });
    // A single-line field has no scroll bars to offer.
    static constexpr auto kScrollBars = ControlProperty<T, int>{
        "Scrollbars", MemberOf<&T::m_scrollBars>::get,
        [](T &c, const int &bars) { c.m_scrollBars = c.m_activeIsMulti ? bars : 0; }, [](T &c) { c.updateScrollBars(); }};
    static constexpr auto kControlId = memberProperty<&T::m_controlId>("ControlID");
    // The value is stored narrowed to qint16, and applyAlignment then sets it on both editors
    // whichever one is showing.
    static constexpr auto kAlignment = ControlProperty<T, int>{
        "Alignment", MemberOf<&T::m_alignment>::get, [](T &c, const int &v) { c.m_alignment = static_cast<qint16>(v); },
        [](T &c) { c.applyAlignment(); }};
    // Only zero and non-zero matter when the frame is drawn; see applyFrame.
    static constexpr auto kBorderStyle = ControlProperty<T, int>{
        "BorderStyle", MemberOf<&T::m_borderStyle>::get,
        [](T &c, const int &v) { c.m_borderStyle = static_cast<qint16>(v); }, frame};
    // This only recolours the text; the back colour comes from the base control's BackColor.
    static constexpr auto kForeColor = memberProperty<&T::m_foreColor>("ForeColor", colours);
    static constexpr auto kCausesValidation = memberProperty<&T::m_causesValidation>("CausesValidation");
    // There is no field behind Locked: both the getter and the setter use the active editor's
    // read-only flag, which is why setMultiLine has to copy it across by hand.
    static constexpr auto kLocked = ControlProperty<T, bool>{"Locked", [](const T &c) { return c.locked(); }, [](T &c, const bool &on) {
                                                         if (c.m_activeIsMulti)
                                                             c.m_multilineEdit->setReadOnly(on);
                                                         else
                                                             c.m_normalEdit->setReadOnly(on);
                                                     }};
    // The single-line field enforces it itself; the multi-line one in the change filter.
    static constexpr auto kMaxLength = ControlProperty<T, int>{
        "MaxLength", MemberOf<&T::m_maxLength>::get, [](T &c, const int &v) { c.m_maxLength = std::max(0, v); },
        [](T &c) { c.m_normalEdit->setMaxLength(c.m_maxLength > 0 ? c.m_maxLength : 32767); }};
    // Direction is applied to both editors, so switching editors keeps it.
    static constexpr auto kRightToLeft =
        memberProperty<&T::m_rightToLeft>("RightToLeft", [](T &c) { c.applyWrapAndDirection(); });
    // This goes through QWidget's own enabled state, which also covers the caption label and both
    // editors as children.
    static constexpr auto kEnabled = ControlProperty<T, bool>{"Enabled", [](const T &c) { return c.isEnabled(); },
                                                      [](T &c, const bool &on) { c.setEnabled(on); }};
};

// Reacts to the properties the base control owns, each with only the refresh it needs.
void NoteTextEdit::commonChanged(Common which)
{
    switch (which) {
    case Common::Appearance:
        applyFrame();
        break;
    case Common::BackColor:
        applyColours();
        break;
    case Common::Caption:
        // Takes effect on the next resize, as before.
        m_captionLabel->setText(caption());
        // Only the label's size follows the new text here; its position is left to the next
        // arrangement.
        m_captionLabel->adjustSize();
        break;
    case Common::Font:
        // Only the active editor gets the font. setMultiLine copies the font to the other editor
        // when they switch.
        activeEdit()->setFont(controlFont());
        m_captionLabel->setFont(controlFont());
        m_captionLabel->adjustSize();
        break;
    }
}

// Every setter goes through its descriptor, so the clamps in the descriptor setters and the
// after-change hooks always run.
void NoteTextEdit::setText(const QString &text) { changeProperty(Fields::kText, text); }
void NoteTextEdit::setCaptionAbove(bool above) { changeProperty(Fields::kCaptionAbove, above); }
void NoteTextEdit::setCaptionWidth(float twips) { changeProperty(Fields::kCaptionWidth, twips); }
void NoteTextEdit::setWordWrap(bool wrap) { changeProperty(Fields::kWordWrap, wrap); }
void NoteTextEdit::setScrollBars(int bars) { changeProperty(Fields::kScrollBars, bars); }
void NoteTextEdit::setControlId(const QString &id) { changeProperty(Fields::kControlId, id); }
void NoteTextEdit::setAlignment(int alignment) { changeProperty(Fields::kAlignment, alignment); }
void NoteTextEdit::setBorderStyle(int style) { changeProperty(Fields::kBorderStyle, style); }
void NoteTextEdit::setForeColor(qint64 colour) { changeProperty(Fields::kForeColor, colour); }
void NoteTextEdit::setCausesValidation(bool causes) { changeProperty(Fields::kCausesValidation, causes); }
void NoteTextEdit::setLocked(bool locked) { changeProperty(Fields::kLocked, locked); }
void NoteTextEdit::setMaxLength(int length) { changeProperty(Fields::kMaxLength, length); }
void NoteTextEdit::setRightToLeft(bool on) { changeProperty(Fields::kRightToLeft, on); }
void NoteTextEdit::enable(bool enabled) { changeProperty(Fields::kEnabled, enabled); }

// The parts of the font change the whole font, announced as Font.
void NoteTextEdit::changeFont(const std::function<void(QFont &)> &part)
{
    // The whole font is copied, changed in one part and set back, so one part change raises one
    // Font change and not a partial update.
    QFont font = controlFont();
    part(font);
    setControlFont(font);
}

void NoteTextEdit::setFontBold(bool on)
{
    changeFont([on](QFont &f) { f.setBold(on); });
}

void NoteTextEdit::setFontItalic(bool on)
{
    changeFont([on](QFont &f) { f.setItalic(on); });
}

void NoteTextEdit::setFontStrikethru(bool on)
{
    changeFont([on](QFont &f) { f.setStrikeOut(on); });
}

void NoteTextEdit::setFontUnderline(bool on)
{
    changeFont([on](QFont &f) { f.setUnderline(on); });
}

void NoteTextEdit::setFontName(const QString &name)
{
    changeFont([&name](QFont &f) { f.setFamilies({name}); });
}

void NoteTextEdit::setFontSize(float points)
{
    // Zero and negative sizes are ignored and the font stays as it was.
    if (points > 0)
        changeFont([points](QFont &f) { f.setPointSizeF(points); });
}

const PropertyTable<NoteTextEdit> &NoteTextEdit::properties()
{
    using T = NoteTextEdit;
    using F = Fields;
    using C = DrawnControl::Fields;
    // Every key is written, but ControlID when empty and RightToLeft when off.
    const auto always = [](PropertyEntry<T> e) {
        // Marks the entry to be written even when it equals its designed default.
        e.always = true;
        return e;
    };
    // The table is built once on the first call and shared by every instance. The HideSelection
    // entry ignores the value it reads and saves whatever hideSelection() returns.
    static const PropertyTable<NoteTextEdit> kTable = {
        always(savedProperty<T>(F::kCaptionAbove, false)),
        always(savedProperty<T>(F::kWordWrap, false)),
        always(savedProperty<T>(F::kScrollBars, 3)),
        always(savedProperty<T>(F::kText, QString())),
        savedProperty<T>(F::kControlId, QString()),
        always(savedProperty<T>(C::kCaption, QString())),
        always(savedProperty<T>(F::kCaptionWidth, 0.0f)),
        always(savedProperty<T>(F::kCausesValidation, true)),
        // Always on here; written for the designs that read it.
        {"HideSelection", [](const T &) { return QVariant(true); }, [](const T &c) { return QVariant(c.hideSelection()); },
         [](T &, const QVariant &) {}, {}, true},
        always(savedProperty<T>(F::kAlignment, 0)),
        always(savedProperty<T>(C::kAppearance, 1)),
        always(savedProperty<T>(C::kBackColor, SystemColors::kWindowBackground)),
        always(savedProperty<T>(F::kBorderStyle, 1)),
        always(savedProperty<T>(C::kFont, std::function<QVariant(const T &)>(hostFont))),
        always(savedProperty<T>(F::kForeColor, SystemColors::kWindowText)),
        always(savedProperty<T>(F::kLocked, false)),
        always(savedProperty<T>(F::kMaxLength, 0)),
        always(savedProperty<T>(C::kMouseIcon, QPixmap())),
        always(savedProperty<T>(C::kMousePointer, 0)),
        savedProperty<T>(F::kRightToLeft, false),
    };
    return kTable;
}

// In multi-line mode the text is converted to internal form first. Texts at least kGroupFrom long
// go through groupLines, and run starts at zero.
void NoteTextEdit::putText(const QString &text)
{
    if (m_activeIsMulti) {
        QString internal = toInternalText(text);
        int run = 0;
        if (internal.size() >= kGroupFrom)
            groupLines(internal, run);
        // The line-separator flag is reset here and then set again by the change handling while
        // the new text goes in.
        m_lineSeparators = false;  // counted anew as the text goes in
        // While setPlainText runs, m_textGoingIn points at the local string so that change
        // handling can see the incoming text. It is cleared straight after, because the string
        // dies at the end of the block.
        m_textGoingIn = &internal;
        m_multilineEdit->setPlainText(internal);
        m_textGoingIn = nullptr;
    } else
        m_normalEdit->setText(text);
}

// Both editors are aligned whichever one is active. The multi-line editor takes the alignment
// through its document's default text option, keeping only the horizontal flags.
void NoteTextEdit::applyAlignment()
{
    m_normalEdit->setAlignment(alignmentOf(m_alignment));
    QTextOption option = m_multilineEdit->document()->defaultTextOption();
    option.setAlignment(alignmentOf(m_alignment) & Qt::AlignHorizontal_Mask);
    m_multilineEdit->document()->setDefaultTextOption(option);
}


// toPlainText turns the document's paragraph separators and non-breaking spaces into plain
// characters. heldText below uses toRawText instead, which keeps the document's own characters.
QString NoteTextEdit::internalText() const
{
    return m_activeIsMulti ? m_multilineEdit->toPlainText() : m_normalEdit->text();
}

QString NoteTextEdit::heldText() const
{
    return m_activeIsMulti ? m_multilineEdit->document()->toRawText() : m_normalEdit->text();
}

// The multi-line text is converted once from the raw document, so that the result is not first
// made plain text and then passed over again to add CR.
QString NoteTextEdit::text() const
{
    // The editor's own plain text is one pass over the whole text and CR LF another: one pass does both.
    if (m_activeIsMulti)
        return LineEnds::fromEditorWithCrLf(m_multilineEdit->document()->toRawText());
    // The line edit holds no CR, so each LF it holds gains a CR, and a text without LF comes back
    // unchanged.
    return toExternalText(m_normalEdit->text());
}

// The caption colours live only in these fields and are shown through applyColours, which repaints
// the editors as well.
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

// Wrapping applies only to the multi-line editor, while direction is set on both.
void NoteTextEdit::applyWrapAndDirection()
{
    m_multilineEdit->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const Qt::LayoutDirection direction = m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    m_multilineEdit->setLayoutDirection(direction);
    m_normalEdit->setLayoutDirection(direction);
}

// The filter lists every code from 0 to 255 that is not in the allowed string. For example, an
// allowed string of "0123456789" leaves 246 disallowed characters. An empty allowed string leaves
// the list empty, so nothing is filtered.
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
        // CR and LF are removed only when the multi-line editor is active at the moment this runs.
        m_disallowedChars.remove(QChar(13));
        m_disallowedChars.remove(QChar(10));
    }
}

// BorderStyle 0 removes both frames. Otherwise Appearance 0 draws a plain Box and any other value
// draws a sunken StyledPanel, while the line edit only has its frame switched on or off.
void NoteTextEdit::applyFrame()
{
    const bool border = m_borderStyle != 0;
    m_normalEdit->setFrame(border);
    m_multilineEdit->setFrameShape(border ? (appearance() == 0 ? QFrame::Box : QFrame::StyledPanel) : QFrame::NoFrame);
    m_multilineEdit->setFrameShadow(appearance() == 0 ? QFrame::Plain : QFrame::Sunken);
}

// Both editors share the base BackColor and this control's ForeColor, and the caption label uses
// its own pair of caption colours.
void NoteTextEdit::applyColours()
{
    for (QWidget *edit : {static_cast<QWidget *>(m_multilineEdit), static_cast<QWidget *>(m_normalEdit)}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, colourOf(backColor()));
        palette.setColor(QPalette::Text, colourOf(m_foreColor));
        edit->setPalette(palette);
    }
    QPalette label = m_captionLabel->palette();
    label.setColor(QPalette::Window, colourOf(m_captionBackColor));
    label.setColor(QPalette::WindowText, colourOf(m_captionForeColor));
    m_captionLabel->setPalette(label);
}

bool NoteTextEdit::locked() const
{
    return m_activeIsMulti ? m_multilineEdit->isReadOnly() : m_normalEdit->isReadOnly();
}

// With no selection, the line edit reports the cursor position, so an empty selection still gives
// a start. Multi-line positions are mapped by toExternal into the CR LF text.
int NoteTextEdit::selStart() const
{
    if (!m_activeIsMulti)
        return m_normalEdit->hasSelectedText() ? m_normalEdit->selectionStart() : m_normalEdit->cursorPosition();
    return toExternal(m_multilineEdit->textCursor().selectionStart());
}

int NoteTextEdit::selLength() const
{
    if (!m_activeIsMulti)
        return static_cast<int>(m_normalEdit->selectedText().size());
    const QTextCursor c = m_multilineEdit->textCursor();
    // Both ends are mapped, so line breaks inside the selection count as they do in the external
    // text.
    return toExternal(c.selectionEnd()) - toExternal(c.selectionStart());
}

// The positions count characters in the editor's own text, not in the CR LF text. In the line edit
// an empty range would only clear the selection, so the cursor is then moved to start explicitly.
void NoteTextEdit::setInternalSelection(int start, int end)
{
    if (m_activeIsMulti) {
        QTextCursor c = m_multilineEdit->textCursor();
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        m_multilineEdit->setTextCursor(c);
    } else {
        m_normalEdit->setSelection(start, end - start);
        if (end == start)
            m_normalEdit->setCursorPosition(start);
    }
}

void NoteTextEdit::setSelStart(int start)
{
    // Any existing selection collapses to a caret at the new start.
    const int s = toInternal(start);
    setInternalSelection(s, s);
}

// The end is worked out in external positions and then mapped, and a negative length counts as 0.
// For example, a start of 4 with a length of 3 selects up to external position 7.
void NoteTextEdit::setSelLength(int length)
{
    const int s = toInternal(selStart());
    setInternalSelection(s, toInternal(selStart() + std::max(0, length)));
}

QString NoteTextEdit::selText() const
{
    if (!m_activeIsMulti)
        return m_normalEdit->selectedText();
    // The line edit holds no line breaks, so its selection is returned unconverted.
    return toExternalText(m_multilineEdit->textCursor().selection().toPlainText());
}

// Both editors replace the current selection with the new text. Only the multi-line editor gets
// the text converted to internal form.
void NoteTextEdit::setSelText(const QString &text)
{
    if (m_activeIsMulti)
        m_multilineEdit->textCursor().insertText(toInternalText(text));
    else
        m_normalEdit->insert(text);
}

void NoteTextEdit::setPasswordChar(const QString &character)
{
    // Only the first character is kept, and any non-empty value switches the line edit to Password
    // echo. The multi-line editor is not affected.
    m_passwordChar = character.left(1);
    m_normalEdit->setEchoMode(m_passwordChar.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

// Text that is already in the drag data is kept. Otherwise the selection is used, or the whole
// text when nothing is selected.
void NoteTextEdit::fillDragData(QMimeData *dragged)
{
    if (!dragged->hasText())
        dragged->setText(selText().isEmpty() ? text() : selText());
}

// The modified flag lives in each widget, so only the active one's flag counts.
bool NoteTextEdit::dataChanged() const
{
    return m_activeIsMulti ? m_multilineEdit->document()->isModified() : m_normalEdit->isModified();
}

void NoteTextEdit::setDataChanged(bool changed)
{
    if (m_activeIsMulti)
        m_multilineEdit->document()->setModified(changed);
    else
        m_normalEdit->setModified(changed);
}

void NoteTextEdit::setMultiLine(bool multi)
{
    // Switching to the mode already active does nothing.
    if (multi == m_activeIsMulti)
        return;
    // Every getter here reads from activeEdit, so all the state has to be captured before
    // m_activeIsMulti flips.
    QWidget *old = activeEdit();
    const bool wasEnabled = old->isEnabled();
    const QFont font = old->font();
    const bool wasLocked = locked();
    const bool changed = dataChanged();
    const QString oldText = text();
    const int oldSelStart = selStart();
    m_activeIsMulti = multi;
    // The layout has to see the new mode so that the new editor gets the control's area before it
    // is filled.
    arrangeControls();
    // Copied in this order: enabled, colours, font, locked, password, marker, length, text, selection.
    QWidget *now = activeEdit();
    now->setEnabled(wasEnabled);
    applyColours();
    now->setFont(font);
    if (multi)
        m_multilineEdit->setReadOnly(wasLocked);
    else
        m_normalEdit->setReadOnly(wasLocked);
    // Calling this again with the stored value reapplies the echo mode to the line edit.
    setPasswordChar(m_passwordChar);
    // A MaxLength of 0 is given to the line edit as 32767.
    m_normalEdit->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
    {
        // Signals are blocked, so filling the new editor is not reported as an edit and does not
        // pass through the change handling.
        const QSignalBlocker quiet(now);
        if (multi)
            m_multilineEdit->setPlainText(toInternalText(oldText));
        else
            m_normalEdit->setText(oldText);
    }
    // The modified flag is restored after the text goes in, because setting the text leaves its
    // own value on the flag.
    setDataChanged(changed);
    // Only the start of the selection survives the switch; its length is lost.
    setSelStart(oldSelStart);
    // Focus given to the control now goes to the editor that is showing.
    setFocusProxy(now);
    now->show();
    old->hide();
    // The hidden editor is emptied, with its signals blocked and its modified flag cleared, so it
    // holds nothing stale if the control switches back.
    const QSignalBlocker quiet(old);
    if (multi) {
        m_normalEdit->clear();
        m_normalEdit->setModified(false);
    } else {
        m_multilineEdit->clear();
        m_multilineEdit->document()->setModified(false);
    }
    // A single-line field offers no scroll bars, so they are recomputed for the new mode.
    updateScrollBars();
}
