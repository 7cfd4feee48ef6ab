#pragma once

#include "util/Settings.h"

#include <QRect>
#include <QString>

class QWidget;

// The main window's placement, kept as one settings value:
// "" (centred at the designed size), "2" (maximised) or
// "LEFT=..|TOP=..|WIDTH=..|HEIGHT=.." (outer rectangle in twips).

// The value for the window as it stands now.
QString coordinatesText(const QWidget *window);

// Reads a "LEFT=..|TOP=.." value against the window's current outer size
// (twips). Malformed items are skipped; negative left or top become 0. A value
// that is not finite or lies beyond any screen (more than about 70 000
// pixels) makes the whole placement count as absent: a null rectangle.
QRect parseCoordinates(const QString &value, const QSize &currentTwips);

void saveWindowCoordinates(const QWidget *window, const SettingsFile &settings);

// Moves the window to the stored outer rectangle. A rectangle that lies off
// every screen (a monitor that is gone) is brought back onto the primary one.
// False, and the window left alone, when the value counts as absent.
bool setWindowCoordinates(QWidget *window, const QString &value);

// Places the window by its outer rectangle in pixels.
void setOuterGeometry(QWidget *window, const QRect &outer);

// The window at a size in twips, and that size centred on its screen, restored from maximised.
void resizeToTwips(QWidget *window, int widthTwips, int heightTwips);
void centreAtTwips(QWidget *window, int widthTwips, int heightTwips);
