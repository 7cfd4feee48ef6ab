// The text control's design and the controls added to it at run time.

#include "TextCtrl.h"
#include "PropertyBag.h"
#include "PropertyTable.h"
#include "SystemColors.h"
#include "Twips.h"
#include "modControlEvents.h"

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
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <functional>
#include <map>

// The table is built once, on the first call, and every TextCtrl shares it.
const PropertyTable<TextCtrl> &TextCtrl::Properties()
{
    using T = TextCtrl;
    // The static is initialised by a lambda, so the table is complete, including the always flags
    // set below, before any caller sees it.
    static const PropertyTable<TextCtrl> table = [] {
        // HideSelection's setter ignores its value, so reading a design never changes it. Font's
        // designed value follows the host: the parent's font, or the application font when the
        // control has no parent.
        PropertyTable<TextCtrl> t = {
            SavedProperty<bool, T>("CaptionAbove", false, &T::CaptionAbove, &T::SetCaptionAbove),
            SavedProperty<bool, T>("WordWrap", false, &T::WordWrap, &T::SetWordWrap),
            SavedProperty<int, T>("Scrollbars", 3, &T::ScrollBars, &T::SetScrollBars),
            SavedProperty<QString, T>("Text", QString(), &T::Text, &T::SetText),
            SavedProperty<QString, T>("ControlID", QString(), &T::ControlID, &T::SetControlID),
            SavedProperty<QString, T>("Caption", QString(), &T::Caption, &T::SetCaption),
            SavedProperty<float, T>("CaptionWidth", 0.0f, &T::CaptionWidth, &T::SetCaptionWidth),
            SavedProperty<bool, T>("CausesValidation", true, &T::CausesValidation, &T::SetCausesValidation),
            // Always on here; written for the designs that read it.
            {"HideSelection", Designed<TextCtrl>(true), [](const TextCtrl &c) { return QVariant(c.HideSelection()); },
             [](TextCtrl &, const QVariant &) {}},
            SavedProperty<int, T>("Alignment", 0, &T::Alignment, &T::SetAlignment),
            SavedProperty<int, T>("Appearance", 1, &T::Appearance, &T::SetAppearance),
            SavedProperty<qint64, T>("BackColor", qint64(0x80000005), &T::BackColor, &T::SetBackColor),
            SavedProperty<int, T>("BorderStyle", 1, &T::BorderStyle, &T::SetBorderStyle),
            {"Font",
             [](const TextCtrl &c) { return QVariant(c.parentWidget() ? c.parentWidget()->font() : QApplication::font()); },
             [](const TextCtrl &c) { return QVariant(c.Font()); },
             [](TextCtrl &c, const QVariant &v) { c.SetFont(v.value<QFont>()); }},
            SavedProperty<qint64, T>("ForeColor", qint64(0x80000008), &T::ForeColor, &T::SetForeColor),
            SavedProperty<bool, T>("Locked", false, &T::Locked, &T::SetLocked),
            SavedProperty<int, T>("MaxLength", 0, &T::MaxLength, &T::SetMaxLength),
            SavedProperty<QPixmap, T>("MouseIcon", QPixmap(), &T::MouseIcon, &T::SetMouseIcon),
            SavedProperty<int, T>("MousePointer", 0, &T::MousePointer, &T::SetMousePointer),
            SavedProperty<bool, T>("RightToLeft", false, &T::RightToLeft, &T::SetRightToLeft),
        };
        // Every key is written, but ControlID when empty and RightToLeft when off.
        for (PropertyEntry<TextCtrl> &e : t)
            e.always = qstrcmp(e.key, "ControlID") != 0 && qstrcmp(e.key, "RightToLeft") != 0;
        return t;
    }();
    return table;
}

// Switches to the multi-line editor first when the single-line one is active, then sets each table
// property. Only after all of them are set does it apply wrap, direction, colours and frame and
// lay the parts out, so those steps see the final values together.
void TextCtrl::ReadProperties(const PropertyBag &bag)
{
    if (!m_activeIsMulti)
        SetMultiLine(true);
    ReadPropertyTable(*this, Properties(), bag);
    applyWrapAndDirection();
    applyColours();
    applyFrame();
    ArrangeControls();
    UpdateScrollBars();
}

// Writes each table entry; whether a key that holds its designed value is left out depends on that
// entry's always flag.
void TextCtrl::WriteProperties(PropertyBag &bag) const
{
    WritePropertyTable(*this, Properties(), bag);
}

// Counts direct child widgets other than the two edit fields and the caption label, so only
// controls added later are counted; grandchildren are never counted.
int TextCtrl::GetControlsCount() const
{
    int count = 0;
    for (QObject *child : children()) {
        // qobject_cast gives null for a child that is not a widget, and the test below then skips
        // it.
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w != m_txtMultiline && w != m_txtNormal && w != m_lblCaption)
            ++count;
    }
    return count;
}
