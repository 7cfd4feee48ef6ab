/*
 * Claims the single per-user instance and shows a frameless title window with rounded corners,
 * painted as horizontal blue bands that darken to black. load has to run first. It hands the
 * command line to SingleInstance::claim, and if the claim fails it deletes the instance and
 * returns false. Otherwise it makes later starts bring the main window forward and pass on any
 * file they name, then titles, shapes and centres the window. showWhileWaiting builds the three
 * labels only when needed and pumps events so the window appears at once. paintEvent fills the
 * bands using bandBlue.
 */
#include "dialogs/SplashWindow.h"

#include "generated/Version.h"
#include "platform/gui/Region.h"
#include "platform/gui/SingleInstance.h"
#include "platform/gui/Twips.h"
#include "util/UserFolders.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {
constexpr int kWidthTwips = 6300;
constexpr int kHeightTwips = 3150;
constexpr int kCornerDiameter = 20;

// Only the minimized bit is cleared, so a maximized or full-screen state survives. A null pointer
// does nothing, which covers a main window that has already been destroyed.
void bringForward(QWidget *window)
{
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
}

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // The size is fixed here, before load, because load cuts the rounded region from the current
    // width() and height().
    resize(Twips::toPixelsX(kWidthTwips), Twips::toPixelsY(kHeightTwips));
}

void SplashWindow::buildLabels()
{
    // A built first label means all three exist, so repeated calls to showWhileWaiting create no
    // duplicates.
    if (titleLabels[0])
        return;
    QFont titleFont(QStringLiteral("Times New Roman"), 30, QFont::Bold);
    QFont versionFont(QStringLiteral("Times New Roman"), 12);
    for (size_t i = 0; i < titleLabels.size(); ++i) {
        auto *label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(i < 2 ? titleFont : versionFont);
        titleLabels[i] = label;
    }
    // Element 0 is the shadow, element 1 the title over it, element 2 the version.
    const int w = width();
    // The shadow sits 3 px right and 3 px down from the title, so a dark edge shows below and to
    // the right of the white text.
    titleLabels[0]->setGeometry(3, 48, w, 70);
    titleLabels[1]->setGeometry(0, 45, w, 70);
    titleLabels[2]->setGeometry(0, 130, w, 30);
    // Colours through the palette: a style sheet would build a style engine for three labels.
    const QColor colours[] = {QColor(0x00, 0x00, 0x20), Qt::white, QColor(0xd0, 0xd8, 0xff)};
    const QString title = QApplication::applicationName();
    const QString version = QStringLiteral("Version %1.%2").arg(QuillboxVersion::kMajor).arg(QuillboxVersion::kMinor);
    for (size_t i = 0; i < titleLabels.size(); ++i) {
        QPalette palette = titleLabels[i]->palette();
        palette.setColor(QPalette::WindowText, colours[i]);
        titleLabels[i]->setPalette(palette);
        titleLabels[i]->setText(i < 2 ? title : version);
    }
}

QString SplashWindow::instanceKey()
{
    return SingleInstance::keyFor(QApplication::applicationName(), getUserDataFolder());
}

int SplashWindow::bandBlue(int band)
{
    // Band 1 gives 128 and band 2 gives 126. Band 65 reaches 0, and band 70 would give -10 but is
    // clamped to 0.
    return std::max(0, 128 - 2 * (band - 1));
}

bool SplashWindow::load(QWidget *mainWindow, const QString &commandLine)
{
    const QString title = QApplication::applicationName();
    // The instance has the main window as its parent, so it lives as long as that window. When the
    // claim fails it is deleted at once.
    auto *instance = new SingleInstance(instanceKey(), mainWindow);
    if (!instance->claim(commandLine)) {
        delete instance;
        return false;
    }
    // The guarded pointer reads null once the main window is gone, so bringing it forward and
    // forwarding the file are then skipped.
    QPointer<QWidget> target(mainWindow);
    connect(instance, &SingleInstance::activationRequested, mainWindow, [target](const QString &named) {
        bringForward(target);
        // A start that named a notes file: the main window decides what to do with it.
        if (target && !named.isEmpty())
            QMetaObject::invokeMethod(target, "anotherStartNamed", Qt::QueuedConnection, Q_ARG(QString, named));
    });

    const QString version = QStringLiteral("Version %1.%2").arg(QuillboxVersion::kMajor).arg(QuillboxVersion::kMinor);
    // Its own name, so that only the main window answers to the bare title.
    setWindowTitle(title + QLatin1Char(' ') + version);

    // The region is cut from the size the constructor set, with a corner diameter of 20 px.
    Region::setWindowRgn(this, Region::createRoundRectRgn(0, 0, width(), height(), kCornerDiameter, kCornerDiameter));

    // The window's centre is placed on the screen's centre. Without a primary screen the position
    // is left unchanged.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    return true;
}

void SplashWindow::showWhileWaiting()
{
    // Its labels and fonts are made only now: a quick start never pays for them.
    buildLabels();
    show();
    // Pumping events paints the window before the long work that follows blocks the event loop.
    QCoreApplication::processEvents();
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The band height uses integer division. For a height of 215, each band is 3 px, the bands
    // cover 210 rows, and the last 5 rows keep the black fill.
    const int band = height() / kBands;
    for (int k = 1; k <= kBands; ++k)
        painter.fillRect(QRect(0, (k - 1) * band, width(), band), QColor(0, 0, bandBlue(k)));
}
