#pragma once

#include <QPixmap>
#include <QtGlobal>

class QDropEvent;
class QMimeData;
class QWidget;

// What the owner-drawn controls hand their hosts with each event, in the
// numbers the hosts were written for.

// Shift 1, Ctrl 2, Alt 4.
int shiftOf(Qt::KeyboardModifiers modifiers);
// Left 1, right 2, middle 4.
int buttonsOf(Qt::MouseButtons buttons);
// The old virtual-key number of a key (65..90 letters, 48..57 digits,
// 13 Enter, 38 Up ...), or 0 for keys without one.
// The key code a control's key events carry for a Qt key; 0 for keys without one.
int keyCodeOf(int key);
// The key codes handlers compare with, named once here (letters and digits are their own characters).
namespace KeyCode {
inline constexpr int kEnter = 13;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
}
// A control's mouse pointer by its number (0 default, 1 arrow, 2 cross,
// 3 I-beam, 11 hourglass, 99 the control's own icon).
void applyMousePointer(QWidget *control, int pointer, const QPixmap &icon);

// The parameters of a drag over or onto a control: the proposed effect
// (1 copy, 2 move), buttons, shift state and the position in twips.
struct DragParameters
{
    int effect = 0;
    int button = 0;
    int shift = 0;
    float x = 0;
    float y = 0;
};
DragParameters dragParametersOf(const QDropEvent *event);

// Runs a drag of the data from the control (1 copy, 2 move allowed) and
// returns the effect it had: 0 none, 1 copied, 2 moved. The drag owns the data.
int runDrag(QWidget *source, QMimeData *data, int allowedEffects);
