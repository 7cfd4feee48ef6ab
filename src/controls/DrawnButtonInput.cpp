// The button's keyboard and mouse: hover, press, click and access keys.

#include "controls/ButtonBackgrounds.h"
#include "controls/CaptionLayout.h"
#include "controls/DrawnButton.h"
#include "controls/EventCodes.h"
#include "controls/PictureBox.h"
#include "controls/PropertyBag.h"
#include "platform/gui/Region.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

// Clears the press, restores the normal border and picture, and reports the position in twips, so
// a press that left the button no longer clicks on release; with a factor of 15 twips per pixel, a
// point at 10 px gives x = 150.
void DrawnButton::moveOutside(const QPointF &at, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    m_mouseDown = false;
    redrawButton(false);
    showNormalPicture();
    emit mouseMoveOut();
    int button = buttonsOf(buttons), shift = shiftOf(modifiers);
    float x = static_cast<float>(at.x() * Twips::perPixelX()), y = static_cast<float>(at.y() * Twips::perPixelY());
    emit mouseMove(button, shift, x, y);
}

void DrawnButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    m_lastMouse = at;
    // With a button held the widget keeps getting moves outside its rectangle, and these are
    // handled as leaving.
    if (!rect().contains(at.toPoint())) {
        moveOutside(at, event->modifiers(), event->buttons());
        return;
    }
    // While pressed inside, neither the hover look nor mouseMove is produced.
    if (m_mouseDown)
        return;
    // The hover look is drawn when the mouse comes in, not again on every move over the button.
    if (m_look != Look::Hover) {
        redrawButton(false);
        showHoverPicture();
        // Hot tracking shows the caption in its fore colour mixed half with white for this one
        // drawing, then puts the property back so it reads unchanged; the system button-text
        // colour is left as it is.
        if (m_hotTracking && !caption().isEmpty() && m_foreColor != SystemColors::kButtonText) {
            const qint64 old = m_foreColor;
            m_foreColor = blendColors(m_foreColor, 0xFFFFFF);
            drawButtonCaption(false);
            m_foreColor = old;
        }
    }
    // The widget's tooltip is the source here, so the stored text follows any tooltip set directly
    // on the widget.
    if (m_toolTipText != toolTip())
        m_toolTipText = toolTip();
    emit mouseMoveIn();
    int button = buttonsOf(event->buttons()), shift = shiftOf(event->modifiers());
    float x = static_cast<float>(at.x() * Twips::perPixelX()), y = static_cast<float>(at.y() * Twips::perPixelY());
    emit mouseMove(button, shift, x, y);
}

void DrawnButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // With a button held the moves outside still come; without, leaving is the move outside.
    if (!m_mouseDown)
        moveOutside(mapFromGlobal(QCursor::pos()), QApplication::keyboardModifiers(), QApplication::mouseButtons());
}

// Only the left button gives the pressed look and arms a click; any button is reported through
// mouseDown with its button and shift codes.
void DrawnButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_mouseDown = true;
        redrawButton(true);
        showDownPicture();
    }
    int button = buttonsOf(event->button()), shift = shiftOf(event->modifiers());
    float x = static_cast<float>(event->position().x() * Twips::perPixelX());
    float y = static_cast<float>(event->position().y() * Twips::perPixelY());
    emit mouseDown(button, shift, x, y);
}

void DrawnButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The armed state is read before it is cleared, because the click test below needs it.
    const bool wasDown = m_mouseDown;
    m_mouseDown = false;
    if (event->button() == Qt::LeftButton) {
        redrawButton(false);
        showNormalPicture();
    }
    int button = buttonsOf(event->button()), shift = shiftOf(event->modifiers());
    float x = static_cast<float>(event->position().x() * Twips::perPixelX());
    float y = static_cast<float>(event->position().y() * Twips::perPixelY());
    emit mouseUp(button, shift, x, y);
    // Only a press and a release on the button click it.
    if (event->button() == Qt::LeftButton && wasDown && rect().contains(event->position().toPoint()))
        performClick();
}

// Accepting here without calling the base handler keeps the second press from reaching
// mousePressEvent, so the release that follows finds nothing armed and does not click.
void DrawnButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

// Directly connected Click handlers run while the pressed look is on screen; the normal look comes
// back only after they return.
void DrawnButton::performClick()
{
    redrawButton(true);
    showDownPicture();
    if (m_playSounds)
        QApplication::beep();
    emit click();
    redrawButton(false);
    showNormalPicture();
}

void DrawnButton::keyPressEvent(QKeyEvent *event)
{
    int keyCode = keyCodeOf(event->key()), shift = shiftOf(event->modifiers());
    emit keyDown(keyCode, shift);
    int keyAscii = 0;
    // Return and Enter show the pressed look and report key code 13; any other key with exactly
    // one character reports that character's code.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        keyAscii = 13;
        redrawButton(true);
        showDownPicture();
    } else if (event->text().size() == 1) {
        keyAscii = event->text().at(0).unicode();
    }
    if (keyAscii != 0)
        emit keyPress(keyAscii);
    // Ignored so the key also goes on to the parent widget.
    event->ignore();
}

void DrawnButton::keyReleaseEvent(QKeyEvent *event)
{
    int keyCode = keyCodeOf(event->key()), shift = shiftOf(event->modifiers());
    emit keyUp(keyCode, shift);
    // Every key release restores the normal look, whichever key was pressed.
    redrawButton(false);
    showNormalPicture();
}
