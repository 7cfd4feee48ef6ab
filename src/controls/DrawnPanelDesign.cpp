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
#include <QSignalBlocker>

#include <cmath>

void DrawnPanel::readProperties(const PropertyBag &bag)
{
    readPropertyTable(*this, properties(), bag);
    fullRedraw();
}

// Copies another panel's whole design field by field. Signals are blocked for the whole copy, so
// hosts get no change notices while the copy is half done. The plain member assignments skip the
// property setters, so the steps below redo their side effects by hand.
void DrawnPanel::copyDesignOf(const DrawnPanel &design)
{
    const QSignalBlocker quiet(this);
    takeCommonOf(design);
    m_alignment = design.m_alignment;
    m_alignmentCushion = design.m_alignmentCushion;
    m_autoSize = design.m_autoSize;
    m_bevelIntensity = design.m_bevelIntensity;
    m_bevelWidth = design.m_bevelWidth;
    m_borderColor = design.m_borderColor;
    m_useMnemonic = design.m_useMnemonic;
    m_wordEllipsis = design.m_wordEllipsis;
    m_captionAreaBackColor = design.m_captionAreaBackColor;
    m_captionStyle = design.m_captionStyle;
    m_colouriseMode = design.m_colouriseMode;
    m_controlId = design.m_controlId;
    m_controlStyle = design.m_controlStyle;
    m_foreColor = design.m_foreColor;
    m_gradientAngle = design.m_gradientAngle;
    m_gradientBlendMode = design.m_gradientBlendMode;
    m_gradientColor1 = design.m_gradientColor1;
    m_gradientColor2 = design.m_gradientColor2;
    m_gradientRepetitions = design.m_gradientRepetitions;
    m_gradientType = design.m_gradientType;
    m_picture = design.m_picture;
    m_rightToLeft = design.m_rightToLeft;
    m_style = design.m_style;
    m_useClassicBorders = design.m_useClassicBorders;
    // What the setters bring about besides keeping the value.
    setEnabled(design.isEnabled());
    // This is the same rule the ControlStyle entry applies: only ControlStyle 1 takes keyboard
    // focus.
    setFocusPolicy(m_controlStyle == 1 ? Qt::StrongFocus : Qt::NoFocus);
    // The accessible name and access keys come from the inherited caption and the copied
    // UseMnemonic flag, as in Fields::captionKeys.
    setAccessibleName(captionReading(caption(), !m_useMnemonic));
    setAccessKeys(captionAccessKey(caption(), !m_useMnemonic));
    // The background helper keeps its own back colour, and the border shades derive from the
    // border colour, so both go stale after the raw copies unless refreshed here.
    m_background.setBackColor(backColor());
    computeBorderShades();
    // A nonzero AutoSize is applied the way its setter does it: through a resize event whose old
    // and new sizes are both the current size.
    if (m_autoSize != 0) {
        QResizeEvent again(size(), size());
        resizeEvent(&again);
    }
    // One full redraw after every field is in place, instead of one per property.
    fullRedraw();
}

// Which entries the bag receives, and their defaults, come from the table in properties().
void DrawnPanel::writeProperties(PropertyBag &bag) const
{
    writePropertyTable(*this, properties(), bag);
}
