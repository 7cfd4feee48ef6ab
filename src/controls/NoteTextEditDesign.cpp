// The text control's design and the controls added to it at run time.

#include "controls/EventCodes.h"
#include "controls/NoteTextEdit.h"
#include "controls/PropertyBag.h"
#include "controls/PropertyTable.h"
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

const PropertyTable<NoteTextEdit> &NoteTextEdit::properties()
{
    using T = NoteTextEdit;
    static const PropertyTable<NoteTextEdit> table = [] {
        PropertyTable<NoteTextEdit> t = {
            savedProperty<bool, T>("CaptionAbove", false, &T::captionAbove, &T::setCaptionAbove),
            savedProperty<bool, T>("WordWrap", false, &T::wordWrap, &T::setWordWrap),
            savedProperty<int, T>("Scrollbars", 3, &T::scrollBars, &T::setScrollBars),
            savedProperty<QString, T>("Text", QString(), &T::text, &T::setText),
            savedProperty<QString, T>("ControlID", QString(), &T::controlId, &T::setControlId),
            savedProperty<QString, T>("Caption", QString(), &T::caption, &T::setCaption),
            savedProperty<float, T>("CaptionWidth", 0.0f, &T::captionWidth, &T::setCaptionWidth),
            savedProperty<bool, T>("CausesValidation", true, &T::causesValidation, &T::setCausesValidation),
            // Always on here; written for the designs that read it.
            {"HideSelection", designed<NoteTextEdit>(true), [](const NoteTextEdit &c) { return QVariant(c.hideSelection()); },
             [](NoteTextEdit &, const QVariant &) {}},
            savedProperty<int, T>("Alignment", 0, &T::alignment, &T::setAlignment),
            savedProperty<int, T>("Appearance", 1, &T::appearance, &T::setAppearance),
            savedProperty<qint64, T>("BackColor", SystemColors::kWindowBackground, &T::backColor, &T::setBackColor),
            savedProperty<int, T>("BorderStyle", 1, &T::borderStyle, &T::setBorderStyle),
            {"Font",
             [](const NoteTextEdit &c) { return QVariant(c.parentWidget() ? c.parentWidget()->font() : QApplication::font()); },
             [](const NoteTextEdit &c) { return QVariant(c.controlFont()); },
             [](NoteTextEdit &c, const QVariant &v) { c.setControlFont(v.value<QFont>()); }},
            savedProperty<qint64, T>("ForeColor", SystemColors::kWindowText, &T::foreColor, &T::setForeColor),
            savedProperty<bool, T>("Locked", false, &T::locked, &T::setLocked),
            savedProperty<int, T>("MaxLength", 0, &T::maxLength, &T::setMaxLength),
            savedProperty<QPixmap, T>("MouseIcon", QPixmap(), &T::mouseIcon, &T::setMouseIcon),
            savedProperty<int, T>("MousePointer", 0, &T::mousePointer, &T::setMousePointer),
            savedProperty<bool, T>("RightToLeft", false, &T::rightToLeft, &T::setRightToLeft),
        };
        // Every key is written, but ControlID when empty and RightToLeft when off.
        for (PropertyEntry<NoteTextEdit> &e : t)
            e.always = qstrcmp(e.key, "ControlID") != 0 && qstrcmp(e.key, "RightToLeft") != 0;
        return t;
    }();
    return table;
}

void NoteTextEdit::readProperties(const PropertyBag &bag)
{
    if (!m_activeIsMulti)
        setMultiLine(true);
    readPropertyTable(*this, properties(), bag);
    applyWrapAndDirection();
    applyColours();
    applyFrame();
    arrangeControls();
    updateScrollBars();
}

void NoteTextEdit::writeProperties(PropertyBag &bag) const
{
    writePropertyTable(*this, properties(), bag);
}

int NoteTextEdit::getControlsCount() const
{
    int count = 0;
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w != m_txtMultiline && w != m_txtNormal && w != m_lblCaption)
            ++count;
    }
    return count;
}
