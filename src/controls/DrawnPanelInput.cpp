// The panel's keyboard and mouse: events for the host, presses and clicks.

#include "controls/BorderPainter.h"
#include "controls/CaptionLayout.h"
#include "controls/DrawingSurface.h"
#include "controls/DrawnPanel.h"
#include "controls/EventCodes.h"
#include "controls/PropertyBag.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <QApplication>
#include <QBitmap>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// Turns a key press into the host's KeyDown and KeyPress events, except for Enter on a
// button-style panel, which becomes a click.
void DrawnPanel::keyPressEvent(QKeyEvent *event)
{
    int keyCode = keyCodeOf(event->key());
    int shift = shiftOf(event->modifiers());
    // With ControlStyle 1, Enter shows the pressed look and emits click, then returns before
    // KeyDown or KeyPress. The event stays accepted, so it does not reach the parent.
    if (m_controlStyle == 1 && keyCode == KeyCode::kEnter) {
        // Enter presses the button: its look and a click, but no KeyDown.
        m_pressed = true;
        redrawPanel(true, true);
        emit click();
        return;
    }
    emit keyDown(keyCode, shift);
    const QString text = event->text();
    // KeyPress goes out only for a single character with code 32 or above, so control characters
    // and multi-character text produce none.
    if (text.size() == 1 && text.at(0).unicode() >= 32) {
        int keyAscii = text.at(0).unicode();
        emit keyPress(keyAscii);
    }
    if (keyCode == 0 && keyCodeOf(event->key()) != 0)
        return;
    // The ignored event goes on to the parent widget after the host has seen it.
    event->ignore();
}

void DrawnPanel::keyReleaseEvent(QKeyEvent *event)
{
    int keyCode = keyCodeOf(event->key());
    int shift = shiftOf(event->modifiers());
    // Releasing Enter on a button-style panel restores the unpressed look. Unlike the press, the
    // release still sends KeyUp.
    if (m_controlStyle == 1 && keyCode == KeyCode::kEnter) {
        m_pressed = false;
        redrawPanel(false, true);
    }
    emit keyUp(keyCode, shift);
}

// Shared by the three mouse handlers: kind 0 is down, 1 is move and 2 is up. The position is
// converted from pixels to twips. A move reports every held button, because event->button()
// carries none for moves. A press or release reports the button that changed.
void DrawnPanel::mouseEvent(QMouseEvent *event, int kind)
{
    float x = static_cast<float>(event->position().x() * Twips::perPixelX());
    float y = static_cast<float>(event->position().y() * Twips::perPixelY());
    int shift = shiftOf(event->modifiers());
    int button = buttonsOf(kind == 1 ? event->buttons() : event->button());
    if (kind == 0)
        emit mouseDown(button, shift, x, y);
    else if (kind == 1)
        emit mouseMove(button, shift, x, y);
    else
        emit mouseUp(button, shift, x, y);
}

void DrawnPanel::mousePressEvent(QMouseEvent *event)
{
    // A left press on a button-style panel shows the pressed and focus looks. It takes focus only
    // when the focus policy allows it.
    if (m_controlStyle == 1 && event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_hasFocusLook = true;
        if (focusPolicy() != Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        redrawPanel(true, true);
    }
    mouseEvent(event, 0);
}

void DrawnPanel::mouseMoveEvent(QMouseEvent *event)
{
    mouseEvent(event, 1);
}

void DrawnPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // This is read before the release clears it, so the click test below knows whether the press
    // began on this button.
    const bool wasPressed = m_pressed;
    if (m_controlStyle == 1 && event->button() == Qt::LeftButton) {
        m_pressed = false;
        redrawPanel(false, true);
    }
    mouseEvent(event, 2);
    // std::exchange reads the flag and clears it, so only the release that ends a double-click
    // loses its click.
    const bool afterDoubleClick = std::exchange(m_afterDoubleClick, false);
    // A click is a press and a release on the panel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && (wasPressed || m_controlStyle != 1) && !afterDoubleClick)
        emit click();
}

void DrawnPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double-click is no second press: a folder opens once.
    event->accept();
    // Qt sends this event in place of the second press. The flag makes the release that follows
    // emit no click.
    m_afterDoubleClick = true;
    emit doubleClicked();
}
