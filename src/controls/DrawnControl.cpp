/*
 * The shared control setters go through changeProperty with the entries in DrawnControl::Fields,
 * whose reactions call the subclass's commonChanged or reapply the pointer and drop acceptance.
 * Drag and drop events become signals whose parameters are passed by reference, so the host can
 * change the effect, and the event is accepted or refused by what comes back. Access keys become
 * one QShortcut each, all replaced together when the key string changes.
 */
#include "controls/DrawnControl.h"

#include "controls/DrawnControlAccessible.h"
#include "controls/EventCodes.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QShortcut>

// A new control starts in its host's font, its designed one: loading it costs no change.
DrawnControl::DrawnControl(QWidget *parent) : QWidget(parent), m_font(hostFont(*this).value<QFont>())
{
    // The accessibility support for drawn controls is installed as each control is made.
    DrawnControlAccessible::install();
}

void DrawnControl::applyPointer()
{
    applyMousePointer(this, m_mousePointer, m_mouseIcon);
}

void DrawnControl::setAppearance(int value)
{
    changeProperty(Fields::kAppearance, value);
}

void DrawnControl::setBackColor(qint64 colour)
{
    changeProperty(Fields::kBackColor, colour);
}

void DrawnControl::setCaption(const QString &caption)
{
    changeProperty(Fields::kCaption, caption);
}

void DrawnControl::setControlFont(const QFont &font)
{
    changeProperty(Fields::kFont, font);
}

QVariant DrawnControl::hostFont(const DrawnControl &control)
{
    // A control with no parent takes the application's font.
    return control.parentWidget() ? control.parentWidget()->font() : QApplication::font();
}

void DrawnControl::takeCommonOf(const DrawnControl &other)
{
    m_appearance = other.m_appearance;
    m_backColor = other.m_backColor;
    m_caption = other.m_caption;
    m_font = other.m_font;
    m_mouseIcon = other.m_mouseIcon;
    // The pointer is applied again when it changes, and also whenever it is 99, since the icon it
    // shows was just copied.
    if (m_mousePointer != other.m_mousePointer || other.m_mousePointer == 99) {
        m_mousePointer = other.m_mousePointer;
        applyPointer();
    }
    m_dropMode = other.m_dropMode;
    // Controls whose drops go to child widgets leave the widget's own drop acceptance alone.
    if (takesDropsItself())
        setAcceptDrops(m_dropMode == 1);
}

void DrawnControl::setMouseIcon(const QPixmap &icon)
{
    changeProperty(Fields::kMouseIcon, icon);
}

void DrawnControl::setMousePointer(int pointer)
{
    changeProperty(Fields::kMousePointer, pointer);
}

void DrawnControl::setDropMode(int mode)
{
    changeProperty(Fields::kDropMode, mode);
}

void DrawnControl::startDrag()
{
    auto *mime = new QMimeData;
    // Allowed effects start at 3, and format at 1; the host may change either through the signals
    // before the drag runs, and the effect the drag ends with goes to oleCompleteDrag.
    int allowed = 3;
    emit oleStartDrag(mime, allowed);
    fillDragData(mime);
    int format = 1;
    emit oleSetData(mime, format);
    int effect = runDrag(dragSource(), mime, allowed);
    emit oleCompleteDrag(effect);
}

void DrawnControl::dragEnterEvent(QDragEnterEvent *event)
{
    DragParameters d = dragParametersOf(event);
    // State 0 is entering, 2 is moving over and 1 is leaving; an effect of 0 after the signal
    // refuses the drag.
    int state = 0;
    emit dragHovering(event->mimeData(), d.effect, d.button, d.shift, d.x, d.y, state);
    d.effect == 0 ? event->ignore() : event->acceptProposedAction();
}

void DrawnControl::dragMoveEvent(QDragMoveEvent *event)
{
    DragParameters d = dragParametersOf(event);
    int state = 2;
    emit dragHovering(event->mimeData(), d.effect, d.button, d.shift, d.x, d.y, state);
    d.effect == 0 ? event->ignore() : event->acceptProposedAction();
}

void DrawnControl::dragLeaveEvent(QDragLeaveEvent *)
{
    // Leaving carries no data and zero for every value.
    int effect = 0, button = 0, shift = 0, state = 1;
    float x = 0, y = 0;
    emit dragHovering(nullptr, effect, button, shift, x, y, state);
}

void DrawnControl::dropEvent(QDropEvent *event)
{
    DragParameters d = dragParametersOf(event);
    emit dataDropped(event->mimeData(), d.effect, d.button, d.shift, d.x, d.y);
    if (d.effect != 0)
        event->acceptProposedAction();
}

void DrawnControl::setAccessKeys(const QString &keys)
{
    // An unchanged string keeps the existing shortcuts.
    if (keys == m_accessKeys)
        return;
    m_accessKeys = keys;
    qDeleteAll(m_accessShortcuts);
    m_accessShortcuts.clear();
    for (const QChar key : keys) {
        // Character 27 becomes the Escape key, and any other character becomes Alt with its
        // upper-case key, so "fs" gives Alt+F and Alt+S.
        const QKeySequence sequence = key == QChar(27) ? QKeySequence(Qt::Key_Escape)
                                                       : QKeySequence(Qt::ALT | QKeySequence(QString(key).toUpper())[0].key());
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, &DrawnControl::accessKeyPressed);
        m_accessShortcuts.append(shortcut);
    }
}
