/*
 * Paints a two-colour gradient onto a drawing surface as parallel lines, nested ellipses or nested
 * rectangles. draw clips the requested rectangle to the surface. renderGradient then has
 * gradientLines produce the end points of one-pixel-apart lines covering the area at the set
 * angle. From the number of lines it sizes a colour table with buildGradientPalette, and it draws
 * with one pen per table entry. The table blends either per RGB channel or through an HSL form
 * scaled 0 to 255, and it mirrors itself for each repetition. Angle, repetitions, colours, blend
 * and type are set on the painter before draw.
 */
#include "controls/GradientPainter.h"

#include "controls/DrawingSurface.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <cmath>

namespace {
// Multiplying by this converts degrees to radians.
constexpr double kDegree = 3.14159265358979 / 180;
// The point vector grows in blocks of 1000.
constexpr int kPointBlock = 1000;
constexpr int kMaxPoints = 20'000'000;  // a guard far beyond any window


struct PointF
{
    double x, y;
};

// Turns p about centre with y pointing down. With 90 degrees, a point one pixel right of centre
// moves to one pixel above it, which looks counter-clockwise on screen.
PointF rotate(PointF centre, PointF p, double degrees)
{
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    const double a = degrees * kDegree;
    return {centre.x + dx * std::cos(a) + dy * std::sin(a), centre.y - dx * std::sin(a) + dy * std::cos(a)};
}

double safeDivide(double a, double b)
{
    // Gives 0 instead of an infinite or NaN result when b is 0.
    return b == 0 ? 0 : a / b;
}
}

qint64 GradientPainter::storedColour(qint64 colour)
{
    const auto value = static_cast<quint32>(colour);
    // A value with the top bit set and 0 to 24 in the remaining bits is a system colour index,
    // resolved through getSysColor; for example, 0x80000005 gives getSysColor(5). Any other value
    // is returned unchanged.
    if ((value & 0x80000000u) && (value & 0x7FFFFFFFu) <= 24)
        return SystemColors::getSysColor(static_cast<int>(value & 0x7FFFFFFFu));
    return colour;
}

void GradientPainter::setAngle(double angle)
{
    // The angle is rounded to whole degrees, with halves going to even, and fmod keeps the sign:
    // 370 becomes 10, while -30 stays -30.
    m_angle = std::fmod(static_cast<double>(Twips::roundHalfEven(angle)), 360.0);
}

void GradientPainter::setRepetitions(double repetitions)
{
    // The sign is dropped, and 0 becomes 1, so the palette never divides by zero; -2 becomes 2.
    m_repetitions = std::fabs(repetitions);
    if (m_repetitions == 0)
        m_repetitions = 1;
}

bool GradientPainter::draw(DrawingSurface &surface, int left, int top, int right, int bottom)
{
    Canvas &canvas = surface.canvas();
    int l = 0, t = 0, r = surface.pixelWidth(), b = surface.pixelHeight();
    // Left or top of 0 or less means 0. Right or bottom of 1 or less means the surface's full
    // width or height, so draw(s, 0, 0, 0, 0) covers the whole surface.
    if (left > 0)
        l = left;
    if (top > 0)
        t = top;
    if (right > 1)
        r = right;
    if (bottom > 1)
        b = bottom;
    bool result = false;
    // A clipped area only 1 pixel wide or high draws nothing, but changed is still signalled.
    if (r > 1 && b > 1)
        result = renderGradient(canvas, l, t, r, b) > 0;
    // A window showing the surface repaints once, when the whole gradient is drawn.
    surface.changed();
    return result;
}

namespace {
// The gradient's lines as pairs of end points, one pixel apart across the
// rectangle, at the given angle; none when there would be too many.
QVector<Paint::Point> gradientLines(double angle, int right, int bottom)
{
    // The centre uses integer halves, so a width of 101 gives 50.
    const PointF centre{static_cast<double>(right / 2), static_cast<double>(bottom / 2)};
    const double d = std::max(right, bottom);
    // The reach is half the diagonal of a d by d square, plus 1, so every line spans the rectangle
    // at any angle. For d = 100, it is (141.42 + 2) / 2, about 71.7.
    const double reach = (std::sqrt(d * d + d * d) + 2) / 2;
    // The drawn lines run across the gradient's direction, hence the extra 90 degrees.
    const double a = std::fmod(static_cast<double>(Twips::roundHalfEven(angle + 90)), 360.0);
    const PointF p0 = rotate(centre, {centre.x - reach, centre.y}, a);
    const PointF p1 = rotate(centre, {centre.x + reach, centre.y}, a);

    // A line is steep when its vertical extent is at least its horizontal one. Steep lines then
    // step along x, and flat lines step along y.
    const bool steep = std::fabs(static_cast<float>(p0.x - p1.x)) <= std::fabs(static_cast<float>(p0.y - p1.y));
    double offX = 0, offY = 0;
    int stepX = 0, stepY = 0;
    // Each quadrant shifts the first line so that it sits at the edge where the lines start, and
    // sets the direction of the one-pixel step. At 0 to 90 degrees, for example, a steep line is
    // shifted left until its right end is at x = 0, then steps right. The boundary angles 90, 180
    // and 270 take the earlier branch, and a negative angle falls to the last one.
    if (angle >= 0 && angle <= 90) {
        if (steep) { offX = -std::max(p0.x, p1.x); stepX = 1; }
        else { offY = bottom - std::min(p0.y, p1.y); stepY = -1; }
    } else if (angle >= 90 && angle <= 180) {
        if (steep) { offX = right - std::min(p0.x, p1.x); stepX = -1; }
        else { offY = bottom - std::min(p0.y, p1.y); stepY = -1; }
    } else if (angle >= 180 && angle <= 270) {
        if (steep) { offX = right - std::min(p0.x, p1.x); stepX = -1; }
        else { offY = -std::max(p0.y, p1.y); stepY = 1; }
    } else {
        if (steep) { offX = -std::max(p0.x, p1.x); stepX = 1; }
        else { offY = -std::max(p0.y, p1.y); stepY = 1; }
    }

    // True when a point has passed the far edge in the direction of the step.
    auto beyond = [&](const Paint::Point &q) {
        if (stepX > 0) return q.x > right;
        if (stepX < 0) return q.x < 0;
        if (stepY > 0) return q.y > bottom;
        return q.y < 0;
    };
    QVector<Paint::Point> points;
    points.reserve(kPointBlock);
    points.append({Twips::roundHalfEven(p0.x + offX), Twips::roundHalfEven(p0.y + offY)});
    points.append({Twips::roundHalfEven(p1.x + offX), Twips::roundHalfEven(p1.y + offY)});
    int n = 2;
    // Each new point is the point two places back moved one step, so each pair is the previous
    // line shifted one pixel. The loop stops once the last two points appended both lie past the
    // far edge.
    do {
        // Too many points yield no lines at all, so renderGradient draws nothing and returns 0.
        if (n >= kMaxPoints)
            return {};
        if (n % kPointBlock == 0)
            points.reserve(n + kPointBlock);
        const Paint::Point &back = points[n - 2];
        points.append({back.x + stepX, back.y + stepY});
        ++n;
    } while (!(beyond(points[n - 1]) && beyond(points[n - 2])));
    return points;
}
}

int GradientPainter::renderGradient(Canvas &canvas, int /*left*/, int /*top*/, int right, int bottom)
{
    const QVector<Paint::Point> points = gradientLines(m_angle, right, bottom);
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return 0;
    // count is the number of lines, half the points rounded with halves to even; for example, 301
    // points give 150.5, which rounds to 150.
    const int count = Twips::roundHalfEven(n / 2.0);
    QVector<Paint::PackedRgb> table;
    // A palette that cannot be built means nothing is drawn.
    if (buildGradientPalette(m_color1, m_color2, count, m_repetitions, table) == 0)
        return 0;

    const Paint::Pen oldPen = canvas.pen();
    // An index outside the table selects no pen and returns false, which ends the drawing.
    auto usePen = [&](int index) {
        if (index < 0 || index >= table.size())
            return false;
        canvas.use(Paint::Pen{Paint::kSolidPen, 1, table[index]});
        return true;
    };
    auto lastColour = [&] {
        // Returns the index just before the last nonzero entry, or -1 when every entry is 0. An
        // entry equal to 0 counts as empty here.
        for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i)
            if (table[i] != 0)
                return i - 1;
        return -1;
    };

    int result = 0;
    switch (m_type) {
    case Linear: {
        int i = 0;
        // Each line i/2 is drawn with palette entry i/2, so the palette runs across the lines in
        // order.
        for (; i <= n - 2; i += 2) {
            if (!usePen(i / 2)) {
                canvas.use(oldPen);
                return 0;
            }
            canvas.moveTo(points[i].x, points[i].y);
            canvas.lineTo(points[i + 1].x, points[i + 1].y);
        }
        // i ends at the first even index past n - 2; for example, n = 6 leaves i = 6. draw reports
        // success only when this result is positive.
        result = i;
        break;
    }
    case Elliptic: {
        const int m = std::min(right, bottom);
        const int rr = m / 2;
        // The step s through the palette uses integer division. For example, lastColour() = 199
        // with m = 100 gives s = 1. Any lastColour() below m gives s = 0, so every ring uses entry
        // 0.
        const int s = m > 0 ? lastColour() / m : 0;
        for (int i = 0; i < m; ++i) {
            if (!usePen(i * s))
                break;
            // Five ellipses per step, each offset by one pixel, fill the gaps that a single
            // outline would leave between rings.
            canvas.drawEllipse(i - rr, i - rr, right + rr - i, bottom + rr - i);
            canvas.drawEllipse(i - rr + 1, i - rr, right + rr - i - 1, bottom + rr - i);
            canvas.drawEllipse(i - rr + 1, i - rr + 1, right + rr - i, bottom + rr - i);
            canvas.drawEllipse(i - rr, i - rr + 1, right + rr - i, bottom + rr - i - 1);
            canvas.drawEllipse(i - rr, i - rr, right + rr - i - 1, bottom + rr - i - 1);
        }
        break;
    }
    case Rectangular: {
        const int m = std::min(right, bottom);
        const double half = m / 2.0;
        // Each rectangle is inset one pixel further, up to half the shorter side, rounded. The
        // colour step is lastColour() / half, truncated.
        const int s = half > 0 ? static_cast<int>(lastColour() / half) : 0;
        for (int i = 0; i <= Twips::roundHalfEven(half); ++i) {
            if (!usePen(i * s))
                break;
            canvas.drawRectangle(i, i, right - i, bottom - i);
        }
        break;
    }
    default:
        break;
    }
    canvas.use(oldPen);
    return result;
}

// Fills table with 2 * count + 1 entries, all starting at 0. f = count / repetitions is the number
// of entries per run, and k is its integer part. Returns count, or 0 when an index falls outside
// the table.
int GradientPainter::buildGradientPalette(qint64 color1, qint64 color2, int count, double repetitions,
                                          QVector<Paint::PackedRgb> &table) const
{
    if (count < 2)
        count = 2;
    table = QVector<Paint::PackedRgb>(2 * count + 1, 0);
    const double f = count / repetitions;
    const int k = static_cast<int>(f);
    auto set = [&](qint64 index, Paint::PackedRgb value) {
        if (index < 0 || index >= table.size())
            return false;
        table[index] = value;
        return true;
    };
    const auto c1 = static_cast<quint32>(color1), c2 = static_cast<quint32>(color2);

    if (m_blend == BlendHSL) {
        // With repetitions greater than count, k is 0 and the HSL blend fails.
        if (k == 0)
            return 0;
        HSLColor h1 = rgbToHsl(c1);
        const HSLColor h2 = rgbToHsl(c2);
        // The hue difference takes the short way round the 255-unit circle. For example, hue 10 to
        // hue 240 gives 230, which becomes (255 - 230) × -1 = -25.
        double dH = Twips::roundHalfEven(h2.hue - h1.hue);
        if (std::fabs(dH) > 127.5)
            dH = (255 - std::fabs(dH)) * (dH > 0 ? -1 : 1);
        const double hueStep = dH / k;
        const double satStep = (h2.saturation - h1.saturation) / k;
        const double lumStep = (h2.luminance - h1.luminance) / k;
        // The step is added before each store, so entry 0 is already one step away from colour1,
        // and k + 2 entries are filled.
        for (int i = 0; i <= k + 1; ++i) {
            h1.hue += hueStep;
            if (h1.hue < 0)
                h1.hue += 255;
            else if (h1.hue > 255)
                h1.hue -= 255;
            h1.saturation += satStep;
            h1.luminance += lumStep;
            if (!set(i, hslToRgb(h1)))
                return 0;
        }
    } else {
        // In a packed colour, red is the low byte, green the middle byte and blue the high byte.
        const double r1 = c1 & 255;
        const double g1 = Twips::roundHalfEven((c1 & 0xFF00) / 256.0);
        const double b1 = Twips::roundHalfEven((c1 & 0xFF0000) / 65536.0);
        const double dR = safeDivide((c2 & 255) - r1, f);
        const double dG = safeDivide((c2 & 0xFF00) / 256.0 - g1, f);
        const double dB = safeDivide((c2 & 0xFF0000) / 65536.0 - b1, f);
        // Entry 0 holds colour1, and entries k and k + 1 hold colour2. The loop below fills the
        // entries between them by stepping each channel over f entries.
        if (!set(0, c1) || !set(k, c2) || !set(k + 1, c2))
            return 0;
        for (int i = 1; i <= k - 1; ++i)
            table[i] = static_cast<Paint::PackedRgb>(Twips::roundHalfEven(r1 + dR * i) + 256 * Twips::roundHalfEven(g1 + dG * i)
                                                  + 65536 * Twips::roundHalfEven(b1 + dB * i));
    }

    // The integer part of repetitions sets the number of runs. Every even run j is copied
    // mirrored, so the colours go 1 to 2, then 2 to 1. For example, with count 100 and 2
    // repetitions, f and k are 50: run 1 keeps entries 0 to 50, run 2 writes entry 50 - i into 50
    // + i, and run 3 copies entry i into 100 + i.
    const int runs = static_cast<int>(repetitions);
    if (runs >= 1) {
        for (int j = 1; j <= runs + 1; ++j) {
            for (int i = 0; i <= k; ++i) {
                const qint64 target = static_cast<qint64>(j - 1) * k + i;
                const qint64 from = (j % 2 == 0) ? Twips::roundHalfEven(f - i) : i;
                // Any index outside the table fails the whole palette with 0.
                if (from < 0 || from >= table.size() || !set(target, table[from]))
                    return 0;
            }
        }
    }
    return count;
}

// Hue, saturation and luminance are all scaled 0 to 255, with red near hue 0, green at 85 and blue
// at 170. For example, pure red (255, 0, 0) gives luminance 127.5, saturation 255 and hue 0. A
// grey gives saturation 0 and hue 170.
GradientPainter::HSLColor GradientPainter::rgbToHsl(Paint::PackedRgb colour)
{
    const double r = colour & 255;
    const double g = Twips::roundHalfEven((colour & 0xFF00) / 256.0);
    const double b = Twips::roundHalfEven((colour & 0xFF0000) / 65536.0);
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double d = mx - mn, s = mx + mn;
    HSLColor hsl;
    hsl.luminance = s / 2;
    if (mx == mn) {
        hsl.saturation = 0;
        hsl.hue = 170;
        return hsl;
    }
    // The two cases divide the spread by the sum, or by 510 minus the sum; 510 is twice 255.
    hsl.saturation = hsl.luminance <= 127.5 ? d * 255 / s : d * 255 / (510 - s);
    const double deltaR = ((mx - r) * 255 / d) / 6, deltaG = ((mx - g) * 255 / d) / 6, deltaB = ((mx - b) * 255 / d) / 6;
    if (mx == r)
        hsl.hue = deltaB - deltaG;
    else if (mx == g)
        hsl.hue = 85 + deltaR - deltaB;
    else
        hsl.hue = 170 + deltaG - deltaR;
    if (hsl.hue < 0)
        hsl.hue += 255;
    return hsl;
}

// Wraps the hue once into 0 to 255, then reads the channel from t1 (the minimum) and t2 (the
// maximum). The channel rises over the first sixth (42.5), holds at t2 until half (127.5), falls
// until two thirds (170), and stays at t1 after that.
double GradientPainter::hueToChannel(double t2, double t1, double h)
{
    if (h < 0)
        h += 255;
    else if (h > 255)
        h -= 255;
    if (h < 42.5)
        return Twips::roundHalfEven(t1 + (t2 - t1) * 6 * h / 255);
    if (h < 127.5)
        return Twips::roundHalfEven(t2);
    if (h < 170)
        return Twips::roundHalfEven(t1 + (t2 - t1) * 6 * (170 - h) / 255);
    return Twips::roundHalfEven(t1);
}

Paint::PackedRgb GradientPainter::hslToRgb(HSLColor &hsl)
{
    // The clamps change the caller's HSLColor in place, so the running colour in
    // buildGradientPalette stops at the bounds instead of running past them.
    hsl.hue = std::clamp(hsl.hue, 0.0, 255.0);
    hsl.saturation = std::clamp(hsl.saturation, 0.0, 255.0);
    hsl.luminance = std::clamp(hsl.luminance, 0.0, 255.0);
    int r, g, b;
    if (hsl.saturation == 0) {
        r = g = b = Twips::roundHalfEven(hsl.luminance);
    } else {
        const double lum = hsl.luminance, sat = hsl.saturation;
        // For pure red, luminance 127.5 and saturation 255 give t2 = 255 and t1 = 0. Red then
        // reads hue 85, which gives 255; green reads hue 0, which gives 0; and blue reads hue -85,
        // which wraps to 170 and gives 0.
        const double t2 = lum <= 127.5 ? lum * (255 + sat) / 255 : lum + sat - lum * sat / 255;
        const double t1 = 2 * lum - t2;
        r = static_cast<int>(hueToChannel(t2, t1, hsl.hue + 85));
        g = static_cast<int>(hueToChannel(t2, t1, hsl.hue));
        b = static_cast<int>(hueToChannel(t2, t1, hsl.hue - 85));
    }
    return Paint::rgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}
