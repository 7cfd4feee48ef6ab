#pragma once

#include "DeviceContext.h"
#include "StdPicture.h"

class DrawingSurface;
class QWidget;

// Drawing primitives of the owner-drawn controls: shading colours, classic and
// blending borders, circles, focus rectangles, transparent and stretched
// pictures, window borders. Keeps no state; one instance is shared.
class clsGraphicHelper
{
public:
    // Border appearances
    enum BorderAppearance {
        None = 0,
        SunkenDouble = 1,
        RaisedDouble = 2,
        SunkenSingle = 3,
        RaisedSingle = 4,
        Etched = 5,
        SunkenBevel = 6,
        RaisedBevel = 7,
    };
    static constexpr int InvalidPicture = 481;

    Gdi::COLORREF AdjustColor(qint64 colour, int amount) const;
    qint64 LightenColor(qint64 colour, int factor) const;
    qint64 DarkenColor(qint64 colour, int factor) const;
    void ModifyBorder(QWidget *window, int appearance, int borderStyle) const;
    void DrawCircle(DeviceContext &dc, float x1, float y1, float x2, float y2, bool enabled, qint64 colour,
                    bool fillWithWindowBackground) const;
    void DrawRectangleClassicBorder(DrawingSurface &destination, int appearance, int left, int top, int right, int bottom,
                                    bool enabled, bool fillBackground, qint64 &light, qint64 &lightest, qint64 &dark,
                                    qint64 &darkest) const;
    void DrawRectangleGraphicBorder(DrawingSurface &destination, int appearance, int left, int top, int right, int bottom,
                                    bool enabled, bool fillBackground, int bevelWidth, int bevelIntensity,
                                    qint64 &fillColour) const;
    int GetBorderThickness(int appearance, int bevelWidth) const;
    // 1 the text colour, anything else the background colour.
    Gdi::COLORREF GetColorValue(QWidget *window, int value) const;
    Gdi::COLORREF GetColorValueByDC(const DeviceContext &dc, int value) const;
    void DrawFocusRectangle(DeviceContext &dc, int left, int top, int right, int bottom) const;
    // The picture painters return 0, or 481 for a missing or unknown picture.
    int PaintTransparentStdPic(DeviceContext &dest, int xDest, int yDest, int width, int height,
                               const StdPicture &picture, int xSrc, int ySrc, qint64 maskColour) const;
    void PaintTransparentDC(DeviceContext &dest, int xDest, int yDest, int width, int height, const DeviceContext &source,
                            int xSrc, int ySrc, qint64 maskColour) const;
    void PaintStandardPicture(DeviceContext &dest, int width, int height, const DeviceContext &source) const;
    int PaintStretchedStdPic(DeviceContext &dest, int xDest, int yDest, int width, int height, const StdPicture &picture,
                             int xSrc, int ySrc, int srcWidth, int srcHeight, qint64 maskColour) const;

private:
    void FillRectWithColor(DeviceContext &dc, const Gdi::Rect &rect, qint64 colour) const;
};

// The helper all panels share: created on first use, dropped when the last user gives it back.
clsGraphicHelper *GetGraphicHelper();
void ReleaseGraphicHelper();
int GraphicHelperUsers();
