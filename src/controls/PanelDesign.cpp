// The panel's design: read from and written to a property bag.

#include "Panel.h"
#include "DrawingSurface.h"
#include "PropertyBag.h"
#include "PropertyTable.h"
#include "SystemColors.h"
#include "Twips.h"
#include "modControlEvents.h"
#include "clsGraphicHelper.h"
#include "modCaption.h"

#include <QApplication>
#include <QBitmap>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <cmath>

const PropertyTable<Panel> &Panel::Properties()
{
    using P = Panel;
    // The table is built once, on the first call, by the lambda, and every panel shares it.
    static const PropertyTable<Panel> table = [] {
        // A panel is colourised only when ColouriseMode is 1, and then its own colours are not
        // saved.
        auto ownColour = [](const Panel &p) { return p.ColouriseMode() != 1; };
        // The defaults here match the field initialisers in Panel.h, so a fresh panel writes only
        // what has been changed.
        PropertyTable<Panel> t = {
            SavedProperty<int, P>("Alignment", 7, &P::Alignment, &P::SetAlignment),
            SavedProperty<int, P>("AlignmentCushion", 3, &P::AlignmentCushion, &P::SetAlignmentCushion),
            SavedProperty<int, P>("Appearance", 2, &P::Appearance, &P::SetAppearance),
            SavedProperty<int, P>("AutoSize", 0, &P::AutoSize, &P::SetAutoSize),
            SavedProperty<qint64, P>("BackColor", qint64(0x8000000F), &P::BackColor, &P::SetBackColor),
            SavedProperty<int, P>("BevelIntensity", 20, &P::BevelIntensity, &P::SetBevelIntensity),
            SavedProperty<int, P>("BevelWidth", 3, &P::BevelWidth, &P::SetBevelWidth),
            SavedProperty<qint64, P>("BorderColor", qint64(0x8000000F), &P::BorderColor, &P::SetBorderColor),
            SavedProperty<QString, P>("Caption", QString(), &P::Caption, &P::SetCaption),
            SavedProperty<bool, P>("UseMnemonic", true, &P::UseMnemonic, &P::SetUseMnemonic),
            SavedProperty<bool, P>("WordEllipsis", false, &P::WordEllipsis, &P::SetWordEllipsis),
            SavedProperty<qint64, P>("CaptionAreaBackColor", qint64(0x80000005), &P::CaptionAreaBackColor,
                                &P::SetCaptionAreaBackColor),
            SavedProperty<int, P>("CaptionStyle", 0, &P::CaptionStyle, &P::SetCaptionStyle),
            SavedProperty<QString, P>("ControlID", QString(), &P::ControlID, &P::SetControlID),
            SavedProperty<int, P>("ControlStyle", 0, &P::ControlStyle, &P::SetControlStyle),
            SavedProperty<bool, P>("Enabled", true, &P::Enabled, &P::SetEnabled),
            {"Font", [](const Panel &p) { return QVariant(p.parentWidget() ? p.parentWidget()->font() : QApplication::font()); },
             [](const Panel &p) { return QVariant(p.Font()); },
             [](Panel &p, const QVariant &v) { p.SetFont(v.value<QFont>()); }},
            SavedProperty<qint64, P>("ForeColor", qint64(0x80000012), &P::ForeColor, &P::SetForeColor),
            SavedProperty<double, P>("GradientAngle", 0.0, &P::GradientAngle, &P::SetGradientAngle),
            SavedProperty<int, P>("GradientBlendMode", 0, &P::GradientBlendMode, &P::SetGradientBlendMode),
            SavedProperty<qint64, P>("GradientColor1", qint64(0x8000000F), &P::GradientColor1, &P::SetGradientColor1),
            SavedProperty<qint64, P>("GradientColor2", qint64(0x8000000F), &P::GradientColor2, &P::SetGradientColor2),
            SavedProperty<double, P>("GradientRepetitions", 1.0, &P::GradientRepetitions, &P::SetGradientRepetitions),
            SavedProperty<int, P>("GradientType", 0, &P::GradientType, &P::SetGradientType),
            SavedProperty<QPixmap, P>("MouseIcon", QPixmap(), &P::MouseIcon, &P::SetMouseIcon),
            SavedProperty<int, P>("MousePointer", 0, &P::MousePointer, &P::SetMousePointer),
            SavedProperty<int, P>("OLEDropMode", 0, &P::OLEDropMode, &P::SetOLEDropMode),
            {"Picture", Designed<Panel>(QVariant()), [](const Panel &p) {
                 // A null picture is saved as an empty QVariant, the same as its designed default.
                 return p.Picture().isNull() ? QVariant() : QVariant::fromValue(p.Picture());
             },
             [](Panel &p, const QVariant &v) { p.SetPicture(v.value<StdPicture>()); }},
            SavedProperty<bool, P>("RightToLeft", false, &P::RightToLeft, &P::SetRightToLeft),
            SavedProperty<int, P>("Style", 0, &P::Style, &P::SetStyle),
            SavedProperty<bool, P>("UseClassicBorders", false, &P::UseClassicBorders, &P::SetUseClassicBorders),
            // Last: a colourised panel takes its colours from the host, and refuses its own.
            SavedProperty<int, P>("ColouriseMode", 0, &P::ColouriseMode, &P::SetColouriseMode),
        };
        // The four colour entries are matched by key and get ownColour as their saved test. This
        // is done after the list is built, because SavedProperty takes no such test.
        for (PropertyEntry<Panel> &e : t)
            for (const char *colour : {"BackColor", "BorderColor", "GradientColor1", "GradientColor2"})
                if (qstrcmp(e.key, colour) == 0)
                    e.saved = ownColour;
        // The table's order is the order of reading, so ColouriseMode is read after the colours it
        // overrides.
        return t;
    }();
    return table;
}

void Panel::ReadProperties(const PropertyBag &bag)
{
    // Every entry goes through its setter, so the range checks in the setters also apply to saved
    // values.
    ReadPropertyTable(*this, Properties(), bag);
    // The container's scale is checked before drawing, so the first redraw uses it.
    DetectContainerScale();
    // The redraw is only queued, so one full draw covers all the properties just read.
    fullRedraw();
}

// Writing goes through the same table, including the saved tests that leave out the colours of a
// colourised panel.
void Panel::WriteProperties(PropertyBag &bag) const
{
    WritePropertyTable(*this, Properties(), bag);
}
