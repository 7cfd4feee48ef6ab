/*
 * Base widget for the controls. It keeps the mouse pointer with its icon and the OLE drop mode. It
 * turns Qt drag-and-drop events into ole* signals whose handlers may change the effect through
 * their arguments, runs outgoing drags, and maps access keys to shortcuts that emit
 * accessKeyPressed. The set* methods announce the property's name; the load* methods set it
 * without announcing.
 */
#include "ControlBase.h"

#include "modControlEvents.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QShortcut>

ControlBase::ControlBase(QWidget *parent) : QWidget(parent) {}

void ControlBase::applyPointer()
{
    applyMousePointer(this, m_mousePointer, m_mouseIcon);
}

void ControlBase::setMouseIcon(const QPixmap &icon)
{
    m_mouseIcon = icon;
    // The icon is reapplied only while the pointer is 99.
    if (m_mousePointer == 99)
        applyPointer();
    announce(QStringLiteral("MouseIcon"));
}

void ControlBase::setMousePointer(int pointer)
{
    m_mousePointer = static_cast<qint16>(pointer);
    applyPointer();
    announce(QStringLiteral("MousePointer"));
}

void ControlBase::loadPointer(int pointer, const QPixmap &icon)
{
    m_mousePointer = static_cast<qint16>(pointer);
    m_mouseIcon = icon;
    applyPointer();
}

void ControlBase::setOleDropMode(int mode)
{
    loadDropMode(mode);
    announce(QStringLiteral("OLEDropMode"));
}

void ControlBase::loadDropMode(int mode)
{
    m_oleDropMode = static_cast<qint16>(mode);
    // Drops are accepted only in mode 1, and the widget's drop setting is touched only when
    // takesDropsItself holds.
    if (takesDropsItself())
        setAcceptDrops(m_oleDropMode == 1);
}

void ControlBase::oleDrag()
{
    auto *mime = new QMimeData;
    // Handlers of oleStartDrag may change allowed and fill mime before fillDragData adds to it;
    // the effect runDrag returns goes to oleCompleteDrag.
    int allowed = 3;
    emit oleStartDrag(mime, allowed);
    fillDragData(mime);
    int format = 1;
    emit oleSetData(mime, format);
    int effect = runDrag(dragSource(), mime, allowed);
    emit oleCompleteDrag(effect);
}

void ControlBase::dragEnterEvent(QDragEnterEvent *event)
{
    DragParameters d = dragParametersOf(event);
    int state = 0;
    // State 0 on entering, 2 while moving, 1 on leaving. A handler that sets effect to 0 refuses
    // the drag.
    emit oleDragOver(event->mimeData(), d.effect, d.button, d.shift, d.x, d.y, state);
    d.effect == 0 ? event->ignore() : event->acceptProposedAction();
}

void ControlBase::dragMoveEvent(QDragMoveEvent *event)
{
    DragParameters d = dragParametersOf(event);
    int state = 2;
    emit oleDragOver(event->mimeData(), d.effect, d.button, d.shift, d.x, d.y, state);
    d.effect == 0 ? event->ignore() : event->acceptProposedAction();
}

void ControlBase::dragLeaveEvent(QDragLeaveEvent *)
{
    int effect = 0, button = 0, shift = 0, state = 1;
    float x = 0, y = 0;
    emit oleDragOver(nullptr, effect, button, shift, x, y, state);
}

void ControlBase::dropEvent(QDropEvent *event)
{
    DragParameters d = dragParametersOf(event);
    emit oleDragDrop(event->mimeData(), d.effect, d.button, d.shift, d.x, d.y);
    if (d.effect != 0)
        event->acceptProposedAction();
}

void ControlBase::setAccessKeys(const QString &keys)
{
    // Unchanged keys keep the existing shortcuts.
    if (keys == m_accessKeys)
        return;
    m_accessKeys = keys;
    qDeleteAll(m_accessShortcuts);
    m_accessShortcuts.clear();
    for (const QChar key : keys) {
        // Character 27 maps to Escape; any other character to Alt plus its uppercase key, so "s"
        // gives Alt+S.
        const QKeySequence sequence = key == QChar(27) ? QKeySequence(Qt::Key_Escape)
                                                       : QKeySequence(Qt::ALT | QKeySequence(QString(key).toUpper())[0].key());
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, &ControlBase::accessKeyPressed);
        m_accessShortcuts.append(shortcut);
    }
}
