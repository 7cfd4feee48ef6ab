#include "controls/DrawnControl.h"

#include "controls/EventCodes.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QShortcut>

DrawnControl::DrawnControl(QWidget *parent) : QWidget(parent) {}

void DrawnControl::applyPointer()
{
    applyMousePointer(this, m_mousePointer, m_mouseIcon);
}

void DrawnControl::setMouseIcon(const QPixmap &icon)
{
    m_mouseIcon = icon;
    if (m_mousePointer == 99)
        applyPointer();
    announce(QStringLiteral("MouseIcon"));
}

void DrawnControl::setMousePointer(int pointer)
{
    m_mousePointer = static_cast<qint16>(pointer);
    applyPointer();
    announce(QStringLiteral("MousePointer"));
}

void DrawnControl::loadPointer(int pointer, const QPixmap &icon)
{
    m_mousePointer = static_cast<qint16>(pointer);
    m_mouseIcon = icon;
    applyPointer();
}

void DrawnControl::setDropMode(int mode)
{
    loadDropMode(mode);
    announce(QStringLiteral("OLEDropMode"));
}

void DrawnControl::loadDropMode(int mode)
{
    m_dropMode = static_cast<qint16>(mode);
    if (takesDropsItself())
        setAcceptDrops(m_dropMode == 1);
}

void DrawnControl::startDrag()
{
    auto *mime = new QMimeData;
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
    if (keys == m_accessKeys)
        return;
    m_accessKeys = keys;
    qDeleteAll(m_accessShortcuts);
    m_accessShortcuts.clear();
    for (const QChar key : keys) {
        const QKeySequence sequence = key == QChar(27) ? QKeySequence(Qt::Key_Escape)
                                                       : QKeySequence(Qt::ALT | QKeySequence(QString(key).toUpper())[0].key());
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, &DrawnControl::accessKeyPressed);
        m_accessShortcuts.append(shortcut);
    }
}
