/*
 * Converts Qt modifiers, buttons, keys, drop events and pointer numbers into the numeric codes
 * that the hosts of the owner-drawn controls expect, and runs drags for them. Positions are
 * converted to twips. The only state is the key table inside keyCodeOf, built on its first use.
 */
#include "controls/EventCodes.h"

#include "platform/gui/Twips.h"

#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <map>

int shiftOf(Qt::KeyboardModifiers modifiers)
{
    // The bits combine, so Ctrl+Shift gives 3 and Shift+Alt gives 5.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

int buttonsOf(Qt::MouseButtons buttons)
{
    // Left and middle together give 5.
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) | (buttons & Qt::MiddleButton ? 4 : 0);
}

int keyCodeOf(int key)
{
    // Qt's values for A to Z and 0 to 9 are their ASCII codes, which are also the key codes.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;  // the same numbers
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Return and keypad Enter both map to kEnter, and Tab and Backtab both map to 9.
    static const std::map<int, int> kCodes = {
        {Qt::Key_Backspace, 8},
        {Qt::Key_Tab, 9},
        {Qt::Key_Backtab, 9},
        {Qt::Key_Return, KeyCode::kEnter},
        {Qt::Key_Enter, KeyCode::kEnter},
        {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},
        {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, 27},
        {Qt::Key_Space, KeyCode::kSpace},
        {Qt::Key_PageUp, KeyCode::kPageUp},
        {Qt::Key_PageDown, KeyCode::kPageDown},
        {Qt::Key_End, KeyCode::kEnd},
        {Qt::Key_Home, KeyCode::kHome},
        {Qt::Key_Left, KeyCode::kLeft},
        {Qt::Key_Up, KeyCode::kUp},
        {Qt::Key_Right, KeyCode::kRight},
        {Qt::Key_Down, KeyCode::kDown},
        {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},
    };
    const auto found = kCodes.find(key);
    // Any key not listed, such as a punctuation key, gives 0.
    return found != kCodes.end() ? found->second : 0;
}

void applyMousePointer(QWidget *control, int pointer, const QPixmap &icon)
{
    // Any number not listed, including 0, unsets the cursor. Number 99 with a null icon leaves the
    // current cursor as it is.
    switch (pointer) {
    case 1: control->setCursor(Qt::ArrowCursor); break;
    case 2: control->setCursor(Qt::CrossCursor); break;
    case 3: control->setCursor(Qt::IBeamCursor); break;
    case 11: control->setCursor(Qt::WaitCursor); break;
    case 99:
        if (!icon.isNull())
            control->setCursor(QCursor(icon));
        break;
    default: control->unsetCursor(); break;
    }
}

DragParameters dragParametersOf(const QDropEvent *event)
{
    DragParameters p;
    p.x = static_cast<float>(event->position().x() * Twips::perPixelX());
    p.y = static_cast<float>(event->position().y() * Twips::perPixelY());
    p.button = buttonsOf(event->buttons());
    p.shift = shiftOf(event->modifiers());
    // A proposed move gives 2, and any other proposed action gives 1.
    p.effect = event->proposedAction() == Qt::MoveAction ? 2 : 1;
    return p;
}

int runDrag(QWidget *source, QMimeData *data, int allowedEffects)
{
    // The drag is parented to the source widget, and exec blocks until the drag ends. The allowed
    // effects are bits: 1 allows copy and 2 allows move, so 3 allows both.
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    Qt::DropActions actions;
    if (allowedEffects & 1)
        actions |= Qt::CopyAction;
    if (allowedEffects & 2)
        actions |= Qt::MoveAction;
    const Qt::DropAction done = drag->exec(actions);
    // A link, or a drag that ends without a drop, gives 0.
    return done == Qt::MoveAction ? 2 : done == Qt::CopyAction ? 1 : 0;
}
