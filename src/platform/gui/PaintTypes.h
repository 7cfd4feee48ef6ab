#pragma once

#include <QtGlobal>

// Values of the raster drawing layer, with the numbers older drawing code uses.
namespace Paint {

// 0x00BBGGRR; 0x800000nn names system colour nn.
using PackedRgb = quint32;
inline constexpr PackedRgb kInvalidRgb = 0xFFFFFFFFu;

constexpr PackedRgb rgb(int r, int g, int b)
{
    return static_cast<PackedRgb>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(PackedRgb c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(PackedRgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(PackedRgb c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr bool isSystemColor(qint64 c) { return (static_cast<quint32>(c) & 0x80000000u) != 0; }

// Raster operations
inline constexpr quint32 SRCCOPY = 0x00CC0020;
inline constexpr quint32 SRCPAINT = 0x00EE0086;
inline constexpr quint32 SRCAND = 0x008800C6;
inline constexpr quint32 SRCINVERT = 0x00660046;
inline constexpr quint32 SRCERASE = 0x00440328;
inline constexpr quint32 NOTSRCCOPY = 0x00330008;
inline constexpr quint32 MERGEPAINT = 0x00BB0226;
inline constexpr quint32 DSTINVERT = 0x00550009;
inline constexpr quint32 BLACKNESS = 0x00000042;
inline constexpr quint32 WHITENESS = 0x00FF0062;
inline constexpr quint32 PATCOPY = 0x00F00021;
inline constexpr quint32 DSna = 0x00220326;  // destination and not source

// Pen styles
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;

// Background modes and mapping modes
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int MM_TEXT = 1;

// What Canvas::getDeviceCaps answers
inline constexpr int BITSPIXEL = 12;

// The edges and sides a border draws
inline constexpr unsigned BDR_RAISEDOUTER = 0x1;
inline constexpr unsigned BDR_SUNKENOUTER = 0x2;
inline constexpr unsigned BDR_RAISEDINNER = 0x4;
inline constexpr unsigned BDR_SUNKENINNER = 0x8;
inline constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr unsigned BF_LEFT = 0x1;
inline constexpr unsigned BF_TOP = 0x2;
inline constexpr unsigned BF_RIGHT = 0x4;
inline constexpr unsigned BF_BOTTOM = 0x8;
inline constexpr unsigned BF_RECT = 0xF;
inline constexpr unsigned BF_ADJUST = 0x2000;

// How a text is laid out in its rectangle
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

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
    int style = PS_SOLID;
    int width = 1;
    PackedRgb color = 0;
};

// A solid brush, or the hollow brush.
struct Brush
{
    PackedRgb color = 0xFFFFFF;
    bool hollow = false;
};

}
