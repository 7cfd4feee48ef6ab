#pragma once

#include <QPoint>
#include <QRect>

// Lengths of windows and printing are twips: 1440 per inch. A pixel is
// 1440 / logical DPI twips (15 at 96 DPI).
namespace Twips {

double perPixelX();
double perPixelY();

// Fractions round to the nearest whole number, halves to the even neighbour;
// values beyond int are clamped and NaN gives 0.
int roundHalfEven(double value);

int toPixelsX(double twips);
int toPixelsY(double twips);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);
QRect toPixels(const QRect &twips);
QRect fromPixels(const QRect &pixels);

}
