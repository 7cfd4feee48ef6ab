/*
 * Defines the packed colour type and its packing helpers, the numeric codes for raster operations,
 * pen styles, background and mapping modes, border edges and sides, and text layout, plus plain
 * rectangle, point, pen and brush records.
 */
#pragma once

#include <QtGlobal>

// Values of the raster drawing layer, with the numbers older drawing code uses.
namespace Paint {

// 0x00BBGGRR; 0x800000nn names system colour nn.
using PackedRgb = quint32;
// All 32 bits set, which rgb() can never return because it fills only the low 24 bits.
inline constexpr PackedRgb kInvalidRgb = 0xFFFFFFFFu;

constexpr PackedRgb rgb(int r, int g, int b)
{
    // Each channel is masked to 8 bits, with red lowest: rgb(0x12, 0x34, 0x56) gives 0x563412, and
    // rgb(256, 0, 0) masks to 0.
    return static_cast<PackedRgb>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(PackedRgb c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(PackedRgb c) { return static_cast<int>((c >> 8) & 0xFF); }
// The top byte is dropped, so a system-colour value reads as its low three bytes.
constexpr int blueOf(PackedRgb c) { return static_cast<int>((c >> 16) & 0xFF); }

// Raster operations
inline constexpr quint32 kCopySource = 0x00CC0020;
// Raster operation codes are compared whole, never split into parts here.
inline constexpr quint32 kOrSource = 0x00EE0086;
inline constexpr quint32 kAndSource = 0x008800C6;
inline constexpr quint32 kXorSource = 0x00660046;
inline constexpr quint32 kSourceAndNotDestination = 0x00440328;
inline constexpr quint32 kCopyInvertedSource = 0x00330008;
inline constexpr quint32 kOrInvertedSource = 0x00BB0226;
inline constexpr quint32 kInvertDestination = 0x00550009;
inline constexpr quint32 kFillBlack = 0x00000042;
inline constexpr quint32 kFillWhite = 0x00FF0062;
inline constexpr quint32 kCopyBrush = 0x00F00021;
inline constexpr quint32 kAndNotSource = 0x00220326;  // destination and not source

// Pen styles
inline constexpr int kSolidPen = 0;
inline constexpr int kDashedPen = 1;
inline constexpr int kDottedPen = 2;
inline constexpr int kNoPen = 5;

// Background modes and mapping modes
inline constexpr int kTransparentBackground = 1;
inline constexpr int kOpaqueBackground = 2;
inline constexpr int kPixelMapping = 1;

// What Canvas::deviceCapability answers
inline constexpr int kBitsPerPixel = 12;

// The edges and sides a border draws
inline constexpr unsigned kRaisedOuter = 0x1;
inline constexpr unsigned kSunkenOuter = 0x2;
inline constexpr unsigned kRaisedInner = 0x4;
inline constexpr unsigned kSunkenInner = 0x8;
// Edge styles combine an outer and an inner bit: kEtchedEdge is 0x2 | 0x4 = 0x6.
inline constexpr unsigned kRaisedEdge = kRaisedOuter | kRaisedInner;
inline constexpr unsigned kSunkenEdge = kSunkenOuter | kSunkenInner;
inline constexpr unsigned kEtchedEdge = kSunkenOuter | kRaisedInner;
inline constexpr unsigned kBumpEdge = kRaisedOuter | kSunkenInner;
inline constexpr unsigned kLeftSide = 0x1;
inline constexpr unsigned kTopSide = 0x2;
inline constexpr unsigned kRightSide = 0x4;
inline constexpr unsigned kBottomSide = 0x8;
// All four side bits together: 0x1 | 0x2 | 0x4 | 0x8.
inline constexpr unsigned kAllSides = 0xF;
inline constexpr unsigned kShrinkToInside = 0x2000;

// How a text is laid out in its rectangle
inline constexpr unsigned kAlignLeft = 0x0;
inline constexpr unsigned kAlignCenter = 0x1;
inline constexpr unsigned kAlignRight = 0x2;
inline constexpr unsigned kAlignMiddle = 0x4;
inline constexpr unsigned kAlignBottom = 0x8;
inline constexpr unsigned kWrapWords = 0x10;
inline constexpr unsigned kOneLine = 0x20;
inline constexpr unsigned kMeasureOnly = 0x400;
inline constexpr unsigned kNoAccessKey = 0x800;
inline constexpr unsigned kPathEllipsis = 0x4000;
inline constexpr unsigned kEndEllipsis = 0x8000;

// Width and height are plain differences, so a reversed rectangle gives negative sizes.
struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct Point
{
    int x = 0;
    int y = 0;
};

struct Pen
{
    int style = kSolidPen;
    int width = 1;
    // A default pen is solid, one unit wide and black.
    PackedRgb color = 0;
};

// A solid brush, or the hollow brush.
struct Brush
{
    // A default brush is solid white, rgb(255, 255, 255).
    PackedRgb color = 0xFFFFFF;
    bool hollow = false;
};

}
