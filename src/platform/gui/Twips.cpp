/*
 * Converts between twips and pixels using the primary screen's logical DPI, falling back to 96
 * when there is no screen or it reports none; every conversion rounds half to even.
 */
#include "platform/gui/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Twips {

namespace {
constexpr double kTwipsPerInch = 1440.0;
constexpr double kStandardDpi = 96.0;

double dpi(bool horizontal)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kStandardDpi;
    const double d = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return d > 0 ? d : kStandardDpi;
}
}

// The DPI is read on every call, so a change takes effect at once; at 120 DPI a pixel is 12 twips.
double perPixelX() { return kTwipsPerInch / dpi(true); }
double perPixelY() { return kTwipsPerInch / dpi(false); }

int roundHalfEven(double value)
{
    // Out of range or not a number would be undefined behaviour in the cast.
    if (std::isnan(value))
        return 0;
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    // nearbyint follows the current rounding mode, round-half-to-even by default: 2.5 gives 2, 3.5
    // gives 4.
    return static_cast<int>(std::clamp(std::nearbyint(value), kLow, kHigh));
}

int toPixelsX(double twips) { return roundHalfEven(twips / perPixelX()); }
int toPixelsY(double twips) { return roundHalfEven(twips / perPixelY()); }
int fromPixelsX(int pixels) { return roundHalfEven(pixels * perPixelX()); }
int fromPixelsY(int pixels) { return roundHalfEven(pixels * perPixelY()); }

QRect toPixels(const QRect &t)
{
    // Width and height are converted on their own, not from the converted edges.
    return QRect(toPixelsX(t.x()), toPixelsY(t.y()), toPixelsX(t.width()), toPixelsY(t.height()));
}

QRect fromPixels(const QRect &p)
{
    return QRect(fromPixelsX(p.x()), fromPixelsY(p.y()), fromPixelsX(p.width()), fromPixelsY(p.height()));
}

}
