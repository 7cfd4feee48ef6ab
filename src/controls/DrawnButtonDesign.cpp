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

namespace {
// A picture property: written only when there is a picture.
PropertyEntry<DrawnButton> pictureProperty(const char *key, const Picture &(DrawnButton::*getter)() const,
                                          void (DrawnButton::*setter)(const Picture &))
{
    return {key, designed<DrawnButton>(QVariant()),
            [getter](const DrawnButton &b) {
                return (b.*getter)().isNull() ? QVariant() : QVariant::fromValue((b.*getter)());
            },
            [setter](DrawnButton &b, const QVariant &v) { (b.*setter)(v.value<Picture>()); }};
}
}

const PropertyTable<DrawnButton> &DrawnButton::properties()
{
    using B = DrawnButton;
    static const PropertyTable<DrawnButton> table = {
        savedProperty<int, B>("Appearance", 1, &B::appearance, &B::setAppearance),
        savedProperty<qint64, B>("BackColor", SystemColors::kButtonFace, &B::backColor, &B::setBackColor),
        pictureProperty("BackgroundPicture", &B::backgroundPicture, &B::setBackgroundPicture),
        savedProperty<int, B>("BackgroundStyle", 0, &B::backgroundStyle, &B::setBackgroundStyle),
        savedProperty<int, B>("BorderStyle", 1, &B::borderStyle, &B::setBorderStyle),
        savedProperty<bool, B>("Cancel", false, &B::cancel, &B::setCancel),
        savedProperty<QString, B>("Caption", QString(), &B::caption, &B::setCaption),
        savedProperty<qint64, B>("CaptionAreaBackColor", SystemColors::kButtonFace, &B::captionAreaBackColor,
                                 &B::setCaptionAreaBackColor),
        savedProperty<QString, B>("ControlID", QString(), &B::controlId, &B::setControlId),
        savedProperty<bool, B>("Default", false, &B::isDefault, &B::setDefault),
        savedProperty<bool, B>("Enabled", true, &B::enabled, &B::enable),
        savedProperty<int, B>("Figure", 0, &B::figure, &B::setFigure),
        {"Font",
         [](const DrawnButton &b) { return QVariant(b.parentWidget() ? b.parentWidget()->font() : QApplication::font()); },
         [](const DrawnButton &b) { return QVariant(b.controlFont()); },
         [](DrawnButton &b, const QVariant &v) { b.setControlFont(v.value<QFont>()); }},
        savedProperty<qint64, B>("ForeColor", SystemColors::kButtonText, &B::foreColor, &B::setForeColor),
        savedProperty<bool, B>("HotTracking", false, &B::hotTracking, &B::setHotTracking),
        savedProperty<qint64, B>("MaskColor", qint64(0xC0C0C0), &B::maskColor, &B::setMaskColor),
        savedProperty<QPixmap, B>("MouseIcon", QPixmap(), &B::mouseIcon, &B::setMouseIcon),
        savedProperty<int, B>("MousePointer", 0, &B::mousePointer, &B::setMousePointer),
        pictureProperty("Picture", &B::picture, &B::setPicture),
        pictureProperty("HoverPicture", &B::hoverPicture, &B::setHoverPicture),
        pictureProperty("DownPicture", &B::downPicture, &B::setDownPicture),
        pictureProperty("DisabledPicture", &B::disabledPicture, &B::setDisabledPicture),
        savedProperty<int, B>("PictureAlignment", 0, &B::pictureAlignment, &B::setPictureAlignment),
        {"PlaySounds", designed<DrawnButton>(false), [](const DrawnButton &b) { return QVariant(b.playSounds()); },
         [](DrawnButton &b, const QVariant &v) { b.setPlaySounds(v.toBool() ? 1 : 0); }},
        savedProperty<bool, B>("RightToLeft", false, &B::rightToLeft, &B::setRightToLeft),
        savedProperty<int, B>("Style", 0, &B::styleNumber, &B::setStyleNumber),
        savedProperty<QString, B>("TooltipText", QString(), &B::toolTipText, &B::setToolTipText),
        savedProperty<bool, B>("UseMaskColor", false, &B::useMaskColor, &B::setUseMaskColor),
    };
    return table;
}

void DrawnButton::readProperties(const PropertyBag &bag)
{
    m_loading = true;
    readPropertyTable(*this, properties(), bag);
    loadBackgroundPicture();
    m_loading = false;
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

void DrawnButton::writeProperties(PropertyBag &bag) const
{
    writePropertyTable(*this, properties(), bag);
}
