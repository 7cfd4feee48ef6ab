/*
 * Moves a window so that its frame is centred on the whole geometry of its own screen, or of the
 * primary screen when it has none.
 */
#include "util/WindowHelpers.h"

#include <QGuiApplication>
#include <QScreen>

void centerForm(QWidget *window)
{
    if (!window)
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect outer = window->frameGeometry();
    // For a 1920-pixel-wide screen at x 0 and an 800-pixel frame, x becomes 560.
    window->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

