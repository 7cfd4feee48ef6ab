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

const PropertyTable<DrawnPanel> &DrawnPanel::properties()
{
    using P = DrawnPanel;
    static const PropertyTable<DrawnPanel> table = [] {
        auto ownColour = [](const DrawnPanel &p) { return p.colouriseMode() != 1; };
        PropertyTable<DrawnPanel> t = {
            savedProperty<int, P>("Alignment", 7, &P::alignment, &P::setAlignment),
            savedProperty<int, P>("AlignmentCushion", 3, &P::alignmentCushion, &P::setAlignmentCushion),
            savedProperty<int, P>("Appearance", 2, &P::appearance, &P::setAppearance),
            savedProperty<int, P>("AutoSize", 0, &P::autoSize, &P::setAutoSize),
            savedProperty<qint64, P>("BackColor", SystemColors::kButtonFace, &P::backColor, &P::setBackColor),
            savedProperty<int, P>("BevelIntensity", 20, &P::bevelIntensity, &P::setBevelIntensity),
            savedProperty<int, P>("BevelWidth", 3, &P::bevelWidth, &P::setBevelWidth),
            savedProperty<qint64, P>("BorderColor", SystemColors::kButtonFace, &P::borderColor, &P::setBorderColor),
            savedProperty<QString, P>("Caption", QString(), &P::caption, &P::setCaption),
            savedProperty<bool, P>("UseMnemonic", true, &P::useMnemonic, &P::setUseMnemonic),
            savedProperty<bool, P>("WordEllipsis", false, &P::wordEllipsis, &P::setWordEllipsis),
            savedProperty<qint64, P>("CaptionAreaBackColor", SystemColors::kWindowBackground, &P::captionAreaBackColor,
                                &P::setCaptionAreaBackColor),
            savedProperty<int, P>("CaptionStyle", 0, &P::captionStyle, &P::setCaptionStyle),
            savedProperty<QString, P>("ControlID", QString(), &P::controlId, &P::setControlId),
            savedProperty<int, P>("ControlStyle", 0, &P::controlStyle, &P::setControlStyle),
            savedProperty<bool, P>("Enabled", true, &P::enabled, &P::enable),
            {"Font", [](const DrawnPanel &p) { return QVariant(p.parentWidget() ? p.parentWidget()->font() : QApplication::font()); },
             [](const DrawnPanel &p) { return QVariant(p.controlFont()); },
             [](DrawnPanel &p, const QVariant &v) { p.setControlFont(v.value<QFont>()); }},
            savedProperty<qint64, P>("ForeColor", SystemColors::kButtonText, &P::foreColor, &P::setForeColor),
            savedProperty<double, P>("GradientAngle", 0.0, &P::gradientAngle, &P::setGradientAngle),
            savedProperty<int, P>("GradientBlendMode", 0, &P::gradientBlendMode, &P::setGradientBlendMode),
            savedProperty<qint64, P>("GradientColor1", SystemColors::kButtonFace, &P::gradientColor1, &P::setGradientColor1),
            savedProperty<qint64, P>("GradientColor2", SystemColors::kButtonFace, &P::gradientColor2, &P::setGradientColor2),
            savedProperty<double, P>("GradientRepetitions", 1.0, &P::gradientRepetitions, &P::setGradientRepetitions),
            savedProperty<int, P>("GradientType", 0, &P::gradientType, &P::setGradientType),
            savedProperty<QPixmap, P>("MouseIcon", QPixmap(), &P::mouseIcon, &P::setMouseIcon),
            savedProperty<int, P>("MousePointer", 0, &P::mousePointer, &P::setMousePointer),
            savedProperty<int, P>("OLEDropMode", 0, &P::dropMode, &P::setDropMode),
            {"Picture", designed<DrawnPanel>(QVariant()), [](const DrawnPanel &p) {
                 return p.picture().isNull() ? QVariant() : QVariant::fromValue(p.picture());
             },
             [](DrawnPanel &p, const QVariant &v) { p.setPicture(v.value<Picture>()); }},
            savedProperty<bool, P>("RightToLeft", false, &P::rightToLeft, &P::setRightToLeft),
            savedProperty<int, P>("Style", 0, &P::styleNumber, &P::setStyleNumber),
            savedProperty<bool, P>("UseClassicBorders", false, &P::useClassicBorders, &P::setUseClassicBorders),
            // Last: a colourised panel takes its colours from the host, and refuses its own.
            savedProperty<int, P>("ColouriseMode", 0, &P::colouriseMode, &P::setColouriseMode),
        };
        for (PropertyEntry<DrawnPanel> &e : t)
            for (const char *colour : {"BackColor", "BorderColor", "GradientColor1", "GradientColor2"})
                if (qstrcmp(e.key, colour) == 0)
                    e.saved = ownColour;
        return t;
    }();
    return table;
}

void DrawnPanel::readProperties(const PropertyBag &bag)
{
    readPropertyTable(*this, properties(), bag);
    detectContainerScale();
    fullRedraw();
}

void DrawnPanel::writeProperties(PropertyBag &bag) const
{
    writePropertyTable(*this, properties(), bag);
}
