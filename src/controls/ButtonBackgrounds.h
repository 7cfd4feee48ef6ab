#pragma once

#include "platform/gui/PaintTypes.h"

class DrawingSurface;
class Picture;

// Painters of the button control: shaded backgrounds, tiled background
// pictures and transparent state pictures.

// r + 256 g + 65536 b, each channel capped at 255.
Paint::PackedRgb composeColour(int r, int g, int b);
// 2 to the power of the display's bits per pixel.
double getColourCount(const DrawingSurface &surface);
// Styles 2..6 in one-pixel bands. False (nothing drawn) on a display of 256 colours or fewer.
bool drawShadedBackground(DrawingSurface &surface, int style, bool held);
// Tiles the source's picture over the destination; white pixels of the picture are transparent.
void tilePicture(DrawingSurface &destination, DrawingSurface &source);
// Lays the source's picture over the destination, aligned centred (0), left (1) or right (2).
// Transparent is the mask colour (0..15 name colours of the standard palette) or, without
// useMaskColour, the button face.
void paintStatePicture(DrawingSurface &destination, DrawingSurface &source, qint64 maskColour, bool bordered, int alignment,
                       bool useMaskColour);

// The picture as a disabled button shows it: greyed and lighter, its mask colour kept.
Picture greyedPicture(const Picture &picture, qint64 maskColour);
