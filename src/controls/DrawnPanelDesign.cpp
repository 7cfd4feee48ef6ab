// The panel's design: read from and written to a property bag.

#include "controls/BorderPainter.h"
#include "controls/CaptionLayout.h"
#include "controls/DrawingSurface.h"
#include "controls/DrawnPanel.h"
#include "controls/EventCodes.h"
#include "controls/PropertyBag.h"
#include "controls/PropertyTable.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <QApplication>
#include <QBitmap>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <cmath>

void DrawnPanel::readProperties(const PropertyBag &bag)
{
    readPropertyTable(*this, properties(), bag);
    fullRedraw();
}

void DrawnPanel::writeProperties(PropertyBag &bag) const
{
    writePropertyTable(*this, properties(), bag);
}
