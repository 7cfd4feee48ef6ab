#include "platform/gui/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace SystemColors {

namespace {
struct Role
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Index to palette role, by the meaning of each system colour.
constexpr Role kRoles[25] = {
    {QPalette::Active, QPalette::Mid},              // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 desktop
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},      // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window background
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Button},           // 10 active border
    {QPalette::Inactive, QPalette::Button},         // 11 inactive border
    {QPalette::Active, QPalette::Mid},              // 12 application workspace
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlighted text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 dark 3-D shadow
    {QPalette::Active, QPalette::Midlight},         // 22 light 3-D colour
    {QPalette::Active, QPalette::ToolTipText},      // 23 tool-tip text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 tool-tip background
};
}

Paint::PackedRgb getSysColor(int index)
{
    if (index < 0 || index > 24)
        return 0;
    const QColor c = QGuiApplication::palette().color(kRoles[index].group, kRoles[index].role);
    return Paint::rgb(c.red(), c.green(), c.blue());
}

Paint::PackedRgb translateColor(qint64 colour)
{
    const auto value = static_cast<quint32>(colour);
    if (value & 0x80000000u)
        return getSysColor(static_cast<int>(value & 0x7FFFFFFFu));
    return value & 0xFFFFFFu;
}

}
