/*
 * Keeps the main window's placement as one twips text in the settings. coordinatesText writes that
 * text from the window, and parseCoordinates reads it back against the current size.
 * setWindowCoordinates turns it into pixels, brings a rectangle that lies on no screen onto the
 * primary one and places it by its outer frame through setOuterGeometry.
 */
#include "app/WindowPlacement.h"

#include "platform/gui/Twips.h"
#include "util/Settings.h"
#include "util/WindowHelpers.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace {
const QString kSection = QStringLiteral("Configuration");
const QString kKey = QStringLiteral("Coordinates");
// Twips beyond any real screen; larger stored values are damage, not a placement.
constexpr float kLargestTwips = 1 << 20;

// The user's locale is tried first and the C locale second; *value changes only when one of them
// reads the text.
bool readNumber(const QString &text, float *value)
{
    bool ok = false;
    float v = QLocale().toFloat(text, &ok);
    if (!ok)
        v = QLocale::c().toFloat(text, &ok);
    if (ok)
        *value = v;
    return ok;
}

bool onAnyScreen(const QRect &outer)
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen *s) { return s->geometry().intersects(outer); });
}
}

QString coordinatesText(const QWidget *window)
{
    const Qt::WindowStates state = window->windowState();
    // A minimised window stores an empty text, which counts as no placement on the next start.
    if (state & Qt::WindowMinimized)
        return {};
    if (state & Qt::WindowMaximized)
        return QStringLiteral("2");
    const QRect outer = Twips::fromPixels(window->frameGeometry());
    return QStringLiteral("LEFT=%1|TOP=%2|WIDTH=%3|HEIGHT=%4")
        .arg(outer.x())
        .arg(outer.y())
        .arg(outer.width())
        .arg(outer.height());
}

QRect parseCoordinates(const QString &value, const QSize &currentTwips)
{
    float left = 0, top = 0, width = 0, height = 0;
    bool widthSet = false, heightSet = false;
    // Example: "LEFT=-30|WIDTH=0|junk" against a current 9000 by 6000 gives left 0 and top 0.
    // Width is 9000 because zero falls back to the current width, and height is 6000 because it is
    // unset. junk is skipped because it has no equals sign.
    const QStringList items = value.split(QLatin1Char('|'));
    for (const QString &item : items) {
        if (item.trimmed().isEmpty())
            continue;
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        float number = 0;
        if (!readNumber(item.mid(eq + 1).trimmed(), &number))
            continue;
        // One number beyond the limit voids the whole value: the null rectangle tells
        // setWindowCoordinates to leave the window alone.
        if (!std::isfinite(number) || std::fabs(number) > kLargestTwips)
            return QRect();
        // Keys match in any case; unknown keys are ignored.
        const QString key = item.left(eq).trimmed().toUpper();
        if (key == QLatin1String("LEFT")) {
            left = number < 0 ? 0 : number;
        } else if (key == QLatin1String("TOP")) {
            top = number < 0 ? 0 : number;
        } else if (key == QLatin1String("WIDTH")) {
            width = number <= 0 ? currentTwips.width() : number;
            widthSet = true;
        } else if (key == QLatin1String("HEIGHT")) {
            height = number <= 0 ? currentTwips.height() : number;
            heightSet = true;
        }
    }
    if (!widthSet)
        width = currentTwips.width();
    if (!heightSet)
        height = currentTwips.height();
    return QRect(Twips::roundHalfEven(left), Twips::roundHalfEven(top), Twips::roundHalfEven(width),
                 Twips::roundHalfEven(height));
}

void saveWindowCoordinates(const QWidget *window, const SettingsFile &settings)
{
    // A placement that cannot be kept costs only the next start's position.
    static_cast<void>(settings.write(kSection, kKey, coordinatesText(window)));
}

void setOuterGeometry(QWidget *window, const QRect &outer)
{
    // Example: a frame of 1000 by 800 around a client of 980 by 770 leaves 20 by 30 for the frame,
    // so an outer 1200 by 900 gives a client of 1180 by 870.
    const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
    window->resize(outer.size() - frameExtra);
    window->move(outer.topLeft());
}

bool setWindowCoordinates(QWidget *window, const QString &value)
{
    const QSize current = Twips::fromPixels(window->frameGeometry()).size();
    const QRect stored = parseCoordinates(value, current);
    if (stored.isNull())
        return false;
    QRect outer = Twips::toPixels(stored);
    // Off every screen, the rectangle is shrunk to the primary screen's free area and centred
    // there; with no primary screen it keeps the stored place.
    if (!onAnyScreen(outer)) {
        if (const QScreen *primary = QGuiApplication::primaryScreen()) {
            const QRect area = primary->availableGeometry();
            outer.setSize(outer.size().boundedTo(area.size()));
            outer.moveCenter(area.center());
        }
    }
    setOuterGeometry(window, outer);
    return true;
}

void resizeToTwips(QWidget *window, int widthTwips, int heightTwips)
{
    window->resize(Twips::toPixelsX(widthTwips), Twips::toPixelsY(heightTwips));
}

void centreAtTwips(QWidget *window, int widthTwips, int heightTwips)
{
    window->setWindowState(Qt::WindowNoState);
    resizeToTwips(window, widthTwips, heightTwips);
    centerForm(window);
}
