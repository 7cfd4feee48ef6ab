// The panel's keyboard and mouse: events for the host, presses and clicks.

#include "Panel.h"
#include "DrawingSurface.h"
#include "PropertyBag.h"
#include "SystemColors.h"
#include "Twips.h"
#include "modControlEvents.h"
#include "clsGraphicHelper.h"
#include "modCaption.h"

#include <QApplication>
#include <QBitmap>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr int kKeyEnter = 13;
}

void Panel::keyPressEvent(QKeyEvent *event)
{
    // The host's key code and shift state come from the Qt key and modifiers.
    int keyCode = KeyCodeOf(event->key());
    int shift = ShiftOf(event->modifiers());
    // ControlStyle 1 makes the panel act as a push button.
    if (m_controlStyle == 1 && keyCode == kKeyEnter) {
        // Enter presses the button: its look and a click, but no KeyDown.
        m_pressed = true;
        // The press look is drawn at once, with the focus frame, before Click is raised.
        RedrawPanel(true, true);
        emit Click();
        return;
    }
    emit KeyDown(keyCode, shift);
    const QString text = event->text();
    // KeyPress is raised only for a single character with a code of 32 or more, so control keys
    // raise KeyDown alone.
    if (text.size() == 1 && text.at(0).unicode() >= 32) {
        int keyAscii = text.at(0).unicode();
        emit KeyPress(keyAscii);
    }
    if (keyCode == 0 && KeyCodeOf(event->key()) != 0)
        return;
    // Ignoring the key lets it go on to the parent widget as well.
    event->ignore();
}

void Panel::keyReleaseEvent(QKeyEvent *event)
{
    int keyCode = KeyCodeOf(event->key());
    int shift = ShiftOf(event->modifiers());
    // Releasing Enter on a button-style panel redraws it raised, and KeyUp is still raised.
    if (m_controlStyle == 1 && keyCode == kKeyEnter) {
        m_pressed = false;
        RedrawPanel(false, true);
    }
    emit KeyUp(keyCode, shift);
}

void Panel::mouseEvent(QMouseEvent *event, int kind)
{
    // Pixel positions become twips, the unit the host works in.
    float x = static_cast<float>(event->position().x() * Twips::perPixelX());
    float y = static_cast<float>(event->position().y() * Twips::perPixelY());
    int shift = ShiftOf(event->modifiers());
    // A move reports every button held, while a press or release reports the one button that
    // changed. The kind is 0 for down, 1 for move and 2 for up.
    int button = ButtonsOf(kind == 1 ? event->buttons() : event->button());
    if (kind == 0)
        emit MouseDown(button, shift, x, y);
    else if (kind == 1)
        emit MouseMove(button, shift, x, y);
    else
        emit MouseUp(button, shift, x, y);
}

void Panel::mousePressEvent(QMouseEvent *event)
{
    // A left press on a button-style panel takes the focus, when the panel accepts it, and draws
    // the pressed look.
    if (m_controlStyle == 1 && event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_hasFocusLook = true;
        if (focusPolicy() != Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        RedrawPanel(true, true);
    }
    mouseEvent(event, 0);
}

void Panel::mouseMoveEvent(QMouseEvent *event)
{
    mouseEvent(event, 1);
}

void Panel::mouseReleaseEvent(QMouseEvent *event)
{
    // The pressed state is read before the release clears it, because the click test below needs
    // it.
    const bool wasPressed = m_pressed;
    if (m_controlStyle == 1 && event->button() == Qt::LeftButton) {
        m_pressed = false;
        RedrawPanel(false, true);
    }
    mouseEvent(event, 2);
    // The flag is read and cleared in one step, so only the release right after a double-click is
    // skipped.
    const bool afterDoubleClick = std::exchange(m_afterDoubleClick, false);
    // A click is a press and a release on the panel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && (wasPressed || m_controlStyle != 1) && !afterDoubleClick)
        emit Click();
}

void Panel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double-click is no second press: a folder opens once.
    event->accept();
    // The release that follows a double-click raises no Click; DblClick stands for it.
    m_afterDoubleClick = true;
    emit DblClick();
}
