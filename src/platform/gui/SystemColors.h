#pragma once

#include "platform/gui/PaintTypes.h"

// The system colour table, read from the application's palette so the
// program follows the desktop theme.
namespace SystemColors {

// Colour values that name a system colour: the high bit set, the index in the low byte.
inline constexpr qint64 kWindowBackground = 0x80000005;
inline constexpr qint64 kWindowText = 0x80000008;
inline constexpr qint64 kButtonFace = 0x8000000F;
inline constexpr qint64 kButtonShadow = 0x80000010;
inline constexpr qint64 kGreyText = 0x80000011;
inline constexpr qint64 kButtonText = 0x80000012;
inline constexpr qint64 kButtonHighlight = 0x80000014;
inline constexpr qint64 kDarkShadow = 0x80000015;

// Colour of system colour index 0..24; 0 for any other index.
Paint::PackedRgb getSysColor(int index);
// A colour value as RGB: system colours (high bit set) are looked up, others pass unchanged.
Paint::PackedRgb translateColor(qint64 colour);

}
