// The button's design: read from and written to a property bag.

#include "controls/ButtonBackgrounds.h"
#include "controls/CaptionLayout.h"
#include "controls/DrawnButton.h"
#include "controls/EventCodes.h"
#include "controls/PictureBox.h"
#include "controls/PropertyBag.h"
#include "controls/PropertyTable.h"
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

// Loading is flagged while the table's setters run, and the background picture is loaded once
// after all of them; a resize event whose old and new sizes are both the current size then runs
// the resize handling again for the loaded properties.
void DrawnButton::readProperties(const PropertyBag &bag)
{
    m_loading = true;
    readPropertyTable(*this, properties(), bag);
    loadBackgroundPicture();
    m_loading = false;
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

// Each row of the same table that reading uses gives the key and getter for what is written.
void DrawnButton::writeProperties(PropertyBag &bag) const
{
    writePropertyTable(*this, properties(), bag);
}
