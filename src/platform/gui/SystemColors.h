#pragma once

#include "platform/gui/PaintTypes.h"

// The system colour table, read from the application's palette so the
// program follows the desktop theme.
namespace SystemColors {

// Colour of system colour index 0..24; 0 for any other index.
Paint::PackedRgb getSysColor(int index);
// A colour value as RGB: system colours (high bit set) are looked up, others pass unchanged.
Paint::PackedRgb translateColor(qint64 colour);

}
