// The button's keyboard and mouse: hover, press, click and access keys.

#include "UserButton.h"
#include "GdiRegion.h"
#include "PictureBox.h"
#include "PropertyBag.h"
#include "SystemColors.h"
#include "Twips.h"
#include "modControlEvents.h"
#include "modButtonPainters.h"
#include "modCaption.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

// Leaving the button ends any press, restores the normal look and picture, emits MouseMoveOut,
// then reports the position as a MouseMove in twips. For example, x = 10 px at 15 twips per pixel
// becomes 150.
void UserButton::moveOutside(const QPointF &at, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    m_mouseDown = false;
    RedrawButton(false);
    ShowNormalPicture();
    emit MouseMoveOut();
    int button = ButtonsOf(buttons), shift = ShiftOf(modifiers);
    float x = static_cast<float>(at.x() * Twips::perPixelX()), y = static_cast<float>(at.y() * Twips::perPixelY());
    emit MouseMove(button, shift, x, y);
}

// While a button is held, Qt keeps sending moves to this widget even outside it. Those moves, and
// any other point outside rect(), go to moveOutside instead of the hover path.
void UserButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    m_lastMouse = at;
    if (!rect().contains(at.toPoint())) {
        moveOutside(at, event->modifiers(), event->buttons());
        return;
    }
    // m_mouseDown is set only by a left press. While it is set, the pressed look stays and moves
    // over the button emit no MouseMove.
    if (m_mouseDown)
        return;
    // The hover look is drawn when the mouse comes in, not again on every move over the button.
    if (m_look != Look::Hover) {
        RedrawButton(false);
        ShowHoverPicture();
        // Hot tracking blends the caption colour toward white for this one draw only. m_foreColor
        // is restored right after, so the property keeps its value. This is skipped for an empty
        // caption or the system button-text colour.
        if (m_hotTracking && !m_caption.isEmpty() && m_foreColor != kButtonText) {
            const qint64 old = m_foreColor;
            m_foreColor = BlendColors(m_foreColor, 0xFFFFFF);
            DrawButtonCaption(false);
            m_foreColor = old;
        }
    }
    if (m_toolTipText != toolTip())
        m_toolTipText = toolTip();
    // MouseMoveIn is emitted on every move over the button, not only on entry; only the redraw
    // above is limited to entry.
    emit MouseMoveIn();
    int button = ButtonsOf(event->buttons()), shift = ShiftOf(event->modifiers());
    float x = static_cast<float>(at.x() * Twips::perPixelX()), y = static_cast<float>(at.y() * Twips::perPixelY());
    emit MouseMove(button, shift, x, y);
}

void UserButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // With a button held the moves outside still come; without, leaving is the move outside.
    if (!m_mouseDown)
        moveOutside(mapFromGlobal(QCursor::pos()), QApplication::keyboardModifiers(), QApplication::mouseButtons());
}

// Only the left button gives the pressed look and marks the button held. Every button still emits
// MouseDown.
void UserButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_mouseDown = true;
        RedrawButton(true);
        ShowDownPicture();
    }
    int button = ButtonsOf(event->button()), shift = ShiftOf(event->modifiers());
    float x = static_cast<float>(event->position().x() * Twips::perPixelX());
    float y = static_cast<float>(event->position().y() * Twips::perPixelY());
    emit MouseDown(button, shift, x, y);
}

void UserButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The held state is read before it is cleared, so the click test below can tell a press that
    // began on this button from a bare release.
    const bool wasDown = m_mouseDown;
    m_mouseDown = false;
    if (event->button() == Qt::LeftButton) {
        RedrawButton(false);
        ShowNormalPicture();
    }
    int button = ButtonsOf(event->button()), shift = ShiftOf(event->modifiers());
    float x = static_cast<float>(event->position().x() * Twips::perPixelX());
    float y = static_cast<float>(event->position().y() * Twips::perPixelY());
    emit MouseUp(button, shift, x, y);
    // Only a press and a release on the button click it.
    if (event->button() == Qt::LeftButton && wasDown && rect().contains(event->position().toPoint()))
        PerformClick();
}

// Qt's default double-click handler calls mousePressEvent. Accepting here means the second press
// of a double click gives no MouseDown or pressed look, so the following release has wasDown false
// and does not click.
void UserButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

// Shows the pressed look and picture, optionally beeps, emits Click, then restores the normal
// look.
void UserButton::PerformClick()
{
    RedrawButton(true);
    ShowDownPicture();
    if (m_playSounds)
        QApplication::beep();
    emit Click();
    RedrawButton(false);
    ShowNormalPicture();
}

// KeyDown goes out for every key. Return and Enter give KeyPress 13 and the pressed look; another
// key gives KeyPress only when its text is exactly one character. The event is then ignored so it
// also propagates to the parent widget.
void UserButton::keyPressEvent(QKeyEvent *event)
{
    int keyCode = KeyCodeOf(event->key()), shift = ShiftOf(event->modifiers());
    emit KeyDown(keyCode, shift);
    int keyAscii = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        keyAscii = 13;
        RedrawButton(true);
        ShowDownPicture();
    } else if (event->text().size() == 1) {
        keyAscii = event->text().at(0).unicode();
    }
    if (keyAscii != 0)
        emit KeyPress(keyAscii);
    event->ignore();
}

void UserButton::keyReleaseEvent(QKeyEvent *event)
{
    int keyCode = KeyCodeOf(event->key()), shift = ShiftOf(event->modifiers());
    emit KeyUp(keyCode, shift);
    // Any key release restores the normal look, not only Return or Enter.
    RedrawButton(false);
    ShowNormalPicture();
}
