// The button's design: read from and written to a property bag.

#include "UserButton.h"
#include "GdiRegion.h"
#include "PictureBox.h"
#include "PropertyBag.h"
#include "PropertyTable.h"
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

namespace {
// A picture property: written only when there is a picture.
PropertyEntry<UserButton> pictureProperty(const char *key, const StdPicture &(UserButton::*getter)() const,
                                          void (UserButton::*setter)(const StdPicture &))
{
    // The designed default is an empty QVariant, and the getter returns the same empty value for a
    // null picture, so an unset picture equals its default. A non-null picture is wrapped as a
    // StdPicture, and reading unwraps it the same way.
    return {key, Designed<UserButton>(QVariant()),
            [getter](const UserButton &b) {
                return (b.*getter)().isNull() ? QVariant() : QVariant::fromValue((b.*getter)());
            },
            [setter](UserButton &b, const QVariant &v) { (b.*setter)(v.value<StdPicture>()); }};
}
}

// The table is built once, as a function-local static, on the first call, and every later call
// returns that same table.
const PropertyTable<UserButton> &UserButton::Properties()
{
    using B = UserButton;
    // Appearance and BorderStyle are designed as 1 although their members start at 0. Font's
    // designed default is worked out each time from the parent's font, or from the application
    // font when the button has no parent.
    static const PropertyTable<UserButton> table = {
        SavedProperty<int, B>("Appearance", 1, &B::Appearance, &B::SetAppearance),
        SavedProperty<qint64, B>("BackColor", kButtonFace, &B::BackColor, &B::SetBackColor),
        pictureProperty("BackgroundPicture", &B::BackgroundPicture, &B::SetBackgroundPicture),
        SavedProperty<int, B>("BackgroundStyle", 0, &B::BackgroundStyle, &B::SetBackgroundStyle),
        SavedProperty<int, B>("BorderStyle", 1, &B::BorderStyle, &B::SetBorderStyle),
        SavedProperty<bool, B>("Cancel", false, &B::Cancel, &B::SetCancel),
        SavedProperty<QString, B>("Caption", QString(), &B::Caption, &B::SetCaption),
        SavedProperty<qint64, B>("CaptionAreaBackColor", kButtonFace, &B::CaptionAreaBackColor,
                                 &B::SetCaptionAreaBackColor),
        SavedProperty<QString, B>("ControlID", QString(), &B::ControlID, &B::SetControlID),
        SavedProperty<bool, B>("Default", false, &B::Default, &B::SetDefault),
        SavedProperty<bool, B>("Enabled", true, &B::Enabled, &B::SetEnabled),
        SavedProperty<int, B>("Figure", 0, &B::Figure, &B::SetFigure),
        {"Font",
         [](const UserButton &b) { return QVariant(b.parentWidget() ? b.parentWidget()->font() : QApplication::font()); },
         [](const UserButton &b) { return QVariant(b.Font()); },
         [](UserButton &b, const QVariant &v) { b.SetFont(v.value<QFont>()); }},
        SavedProperty<qint64, B>("ForeColor", kButtonText, &B::ForeColor, &B::SetForeColor),
        SavedProperty<bool, B>("HotTracking", false, &B::HotTracking, &B::SetHotTracking),
        SavedProperty<qint64, B>("MaskColor", qint64(0xC0C0C0), &B::MaskColor, &B::SetMaskColor),
        SavedProperty<QPixmap, B>("MouseIcon", QPixmap(), &B::MouseIcon, &B::SetMouseIcon),
        SavedProperty<int, B>("MousePointer", 0, &B::MousePointer, &B::SetMousePointer),
        pictureProperty("Picture", &B::Picture, &B::SetPicture),
        pictureProperty("HoverPicture", &B::HoverPicture, &B::SetHoverPicture),
        pictureProperty("DownPicture", &B::DownPicture, &B::SetDownPicture),
        pictureProperty("DisabledPicture", &B::DisabledPicture, &B::SetDisabledPicture),
        SavedProperty<int, B>("PictureAlignment", 0, &B::PictureAlignment, &B::SetPictureAlignment),
        {"PlaySounds", Designed<UserButton>(false), [](const UserButton &b) { return QVariant(b.PlaySounds()); },
         [](UserButton &b, const QVariant &v) { b.SetPlaySounds(v.toBool() ? 1 : 0); }},
        SavedProperty<bool, B>("RightToLeft", false, &B::RightToLeft, &B::SetRightToLeft),
        SavedProperty<int, B>("Style", 0, &B::Style, &B::SetStyle),
        SavedProperty<QString, B>("TooltipText", QString(), &B::ToolTipText, &B::SetToolTipText),
        SavedProperty<bool, B>("UseMaskColor", false, &B::UseMaskColor, &B::SetUseMaskColor),
    };
    return table;
}

// m_loading keeps each setter's paintHandling from drawing, so the button is not repainted once
// per property.
void UserButton::ReadProperties(const PropertyBag &bag)
{
    m_loading = true;
    ReadPropertyTable(*this, Properties(), bag);
    // The background is tiled only after all values are read, because it needs BackgroundPicture.
    LoadBackgroundPicture();
    m_loading = false;
    // A resize event with equal old and new sizes runs resizeEvent's work at once: the region is
    // rebuilt for the loaded Figure, the button is drawn and the focus frame is placed.
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

void UserButton::WriteProperties(PropertyBag &bag) const
{
    // Writing goes through the same table that ReadProperties reads, so both sides share keys and
    // getters.
    WritePropertyTable(*this, Properties(), bag);
}
