#include "controls/DrawnPanel.h"

#include "controls/BorderPainter.h"
#include "controls/CaptionLayout.h"
#include "controls/EventCodes.h"
#include "controls/PictureBox.h"
#include "controls/PropertyBag.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <QBitmap>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kInitialWidth = 1230;
constexpr int kInitialHeight = 510;

// The appearance a pressed button draws instead, by appearance 1..7.
constexpr int kPressedAppearance[8] = {0, 3, 4, 4, 3, 5, 3, 4};
}

DrawnPanel::DrawnPanel(QWidget *parent)
    : DrawnControl(parent), m_gradient(std::make_unique<GradientPainter>())
{
    m_initialising = true;
    applyDesignedValues(*this, properties());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    resize(Twips::toPixelsX(kInitialWidth), Twips::toPixelsY(kInitialHeight));
    m_initialising = false;
    fullRedraw();
}

DrawnPanel::DrawnPanel(QWidget *parent, const DrawnPanel &design)
    : DrawnControl(parent), m_gradient(std::make_unique<GradientPainter>())
{
    m_initialising = true;
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(Twips::toPixelsX(kInitialWidth), Twips::toPixelsY(kInitialHeight));
    copyDesignOf(design);
    m_initialising = false;
    fullRedraw();
}

DrawnPanel::~DrawnPanel()
{
}

// ------------------------------------------------------------ redraw scheduling

// Setters ask for a redraw; it is drawn once before the panel is next shown
// or read, so that setting several properties in a row draws once.
void DrawnPanel::requestRedraw(Pending kind)
{
    if (kind > m_pending)
        m_pending = kind;
    update();
}

void DrawnPanel::flushRedraw()
{
    if (m_shown.isNull() && m_pending == Pending::None)
        m_pending = Pending::Full;  // let go after it was last shown
    const Pending kind = m_pending;
    if (kind != Pending::None)
        drawPanel(kind == Pending::Full, m_pressed && kind == Pending::Full, m_hasFocusLook || m_marked);
}

void DrawnPanel::drawPending()
{
    // Nothing pending: a panel that let its drawing go after a paint has nothing to show before the next.
    if (m_pending != Pending::None)
        flushRedraw();
}

void DrawnPanel::letGoOfDrawing()
{
    if (m_style == 0 || m_style == 2) {
        m_shown = QImage();
        m_background.release();
    }
}

QImage DrawnPanel::image()
{
    flushRedraw();
    return m_shown;
}

void DrawnPanel::paintEvent(QPaintEvent *)
{
    flushRedraw();
    QPainter painter(this);
    painter.drawImage(0, 0, m_shown);
    painter.end();
    // A plain panel is quick to draw again and the window keeps what it shows:
    // it keeps no copy of its own (a wall of folders would hold one each).
    letGoOfDrawing();
}

// ------------------------------------------------------------ drawing

void DrawnPanel::redrawPanel(bool pressed, bool focused)
{
    drawPanel(true, pressed, focused);
    update();
}

void DrawnPanel::repaintPanel(bool focused)
{
    drawPanel(false, false, focused);
    update();
}

// Draws the panel into its buffer and takes the image to show; asks for no
// paint, so that a paint can call it.
void DrawnPanel::drawPanel(bool full, bool pressed, bool focused)
{
    m_pending = Pending::None;
    if (full)
        computeBorderShades();
    CaptionRequest request = captionRequest(pressed);
    drawBackdrop(full, request);
    drawControlCaption(m_background, request, m_captionLayout);
    if (focused)
        drawFocusFrame();
    applyTransparency();
    copyBufferToControl();
}

void DrawnPanel::shareDrawings(std::shared_ptr<DrawingCache> cache)
{
    m_drawings = std::move(cache);
    fullRedraw();
}

// Everything under the caption: taken as drawn when a panel sharing the cache
// drew the same before, else drawn here and kept for the others.
void DrawnPanel::drawBackdrop(bool full, const CaptionRequest &request)
{
    m_background.setSize(size(), Paint::scaleForRatio(devicePixelRatioF()));
    if (const std::optional<PanelBackdrop> key = backdropKey(request)) {
        if (m_background.backColor() != backColor())
            m_background.setBackColor(backColor());
        if (m_background.startFrom(m_drawings->backdrop(*key))) {
            updateClientRect();
            // Not drawn now: a drawing without the cache makes it again.
            if (full)
                m_cachedGradient = Picture();
            return;
        }
    }
    clearBuffer();
    if (m_style == 1 && (full || m_cachedGradient.isNull()))
        buildGradientBackground();
    paintGradientBackground();
    drawPanelPicture();
    drawPanelBorder(request.pressed);
    if (const std::optional<QRectF> area = captionArea(request, m_background.scaleWidth(), m_background.scaleHeight()))
        fillCaptionArea(captionAreaPixels(*area));
    // Keyed by what was drawn: making the gradient may take the container's colours.
    if (const std::optional<PanelBackdrop> key = backdropKey(request))
        m_drawings->keepBackdrop(*key, m_background.toImage());
}

std::optional<PanelBackdrop> DrawnPanel::backdropKey(const CaptionRequest &request) const
{
    if (!m_drawings || m_useClassicBorders || (m_style != 0 && m_style != 1))
        return std::nullopt;
    PanelBackdrop key;
    key.size = QSize(m_background.pixelWidth(), m_background.pixelHeight());
    key.scale = Paint::scaleForRatio(devicePixelRatioF());
    key.back = SystemColors::translateColor(backColor());
    if (m_style == 1) {
        key.gradient = true;
        key.gradientColour1 = m_gradientColor1;
        key.gradientColour2 = m_gradientColor2;
        key.gradientShown1 = SystemColors::translateColor(m_gradientColor1);
        key.gradientShown2 = SystemColors::translateColor(m_gradientColor2);
        key.gradientAngle = m_gradientAngle;
        key.gradientRepetitions = m_gradientRepetitions;
        key.gradientBlend = m_gradientBlendMode;
        key.gradientType = m_gradientType;
    }
    key.border = borderDrawn(request.pressed);
    key.enabled = isEnabled();
    key.bevelWidth = m_bevelWidth;
    key.bevelIntensity = m_bevelIntensity;
    if (const std::optional<QRectF> area = captionArea(request, m_background.scaleWidth(), m_background.scaleHeight())) {
        key.area = captionAreaPixels(*area);
        key.areaColour = m_captionAreaBackColor;
        key.areaShown = SystemColors::translateColor(m_captionAreaBackColor);
        key.windowShown = SystemColors::translateColor(SystemColors::kWindowBackground);
    }
    return key;
}

void DrawnPanel::clearBuffer()
{
    // The buffer is made when the panel is first drawn, at the device pixels of its screen.
    m_background.setSize(size(), Paint::scaleForRatio(devicePixelRatioF()));
    // One erase: dropping the background picture erases as well.
    if (!m_background.picture().isNull())
        m_background.setPicture(Picture());
    if (m_background.backColor() != backColor())
        m_background.setBackColor(backColor());
    else
        m_background.cls();
    updateClientRect();
}

void DrawnPanel::computeBorderShades()
{
    if (m_colouriseMode == 1)
        colouriseFromContainer();
    m_dark = m_borders.darkenColor(m_borderColor, 0);
    m_darkest = m_borders.darkenColor(m_borderColor, 2);
    m_light = m_borders.lightenColor(m_borderColor, 0);
    m_lightest = m_borders.lightenColor(m_borderColor, 2);
}

void DrawnPanel::colouriseFromContainer()
{
    if (m_colouriseMode != 1)
        return;
    QWidget *container = parentWidget();
    Paint::PackedRgb fore = 0, back = 0;
    if (auto *surface = qobject_cast<PictureBox *>(container)) {
        fore = m_borders.canvasColor(surface->canvas(), 1);
        back = m_borders.canvasColor(surface->canvas(), 0);
    } else if (container) {
        fore = m_borders.getColorValue(container, 1);
        back = m_borders.getColorValue(container, 0);
    } else {
        return;
    }
    m_background.canvas().setTextColor(fore);
    m_gradientColor1 = m_borders.darkenColor(back, 0);
    m_gradientColor2 = m_borders.lightenColor(back, 0);
    m_borderColor = back;
    keptBackColor() = back;
    m_background.setBackColor(back);
}

void DrawnPanel::buildGradientBackground()
{
    if (m_style != 1) {
        m_background.setPicture(Picture());
        return;
    }
    colouriseFromContainer();
    m_gradient->setColor1(m_gradientColor1);
    m_gradient->setColor2(m_gradientColor2);
    m_gradient->setAngle(m_gradientAngle);
    m_gradient->setBlendMode(m_gradientBlendMode);
    m_gradient->setRepetitions(m_gradientRepetitions);
    m_gradient->setGradientType(m_gradientType);
    static_cast<void>(m_gradient->draw(m_background, 0, 0, 0, 0));
    // Rendered once per full redraw; light redraws paint this picture.
    m_cachedGradient = Picture::fromBitmap(m_background.toImage());
    m_background.setPicture(m_cachedGradient);
}

void DrawnPanel::paintGradientBackground()
{
    if (m_style != 1 || m_cachedGradient.isNull())
        return;
    const int w = Twips::roundHalfEven(m_background.scaleWidth() / Twips::perPixelX());
    const int h = Twips::roundHalfEven(m_background.scaleHeight() / Twips::perPixelX());
    m_borders.drawTransparentPicture(m_background.canvas(), 0, 0, w, h, m_cachedGradient, 0, 0, backColor());
}

void DrawnPanel::drawPanelPicture()
{
    if (m_style != 2 || m_picture.isNull())
        return;
    if (m_autoSize == 1)
        m_borders.drawStretchedPicture(m_background.canvas(), 0, 0, width(), height(), m_picture, 0, 0,
                                       m_picture.width(), m_picture.height(), backColor());
    else
        m_borders.drawTransparentPicture(m_background.canvas(), 0, 0, m_picture.width(), m_picture.height(), m_picture,
                                         0, 0, backColor());
}

// The graphic border's appearance: a pressed button shows another.
int DrawnPanel::borderDrawn(bool pressed) const
{
    if (m_controlStyle == 1 && pressed)
        return kPressedAppearance[appearance()];
    return appearance();
}

void DrawnPanel::drawPanelBorder(bool pressed)
{
    if (m_useClassicBorders) {
        m_borders.drawRectangleClassicBorder(m_background, appearance(), 0, 0, m_clientRight, m_clientBottom,
                                             isEnabled(), false, m_light, m_lightest, m_dark, m_darkest);
        return;
    }
    const int drawn = borderDrawn(pressed);
    if (drawn == 0)
        return;
    qint64 noFill = 0;
    m_borders.drawRectangleGraphicBorder(m_background, drawn, 0, 0, m_clientRight, m_clientBottom, isEnabled(),
                                         false, m_bevelWidth, m_bevelIntensity, noFill);
}

void DrawnPanel::drawFocusFrame()
{
    // A white ring around a black one: on any colour, dark or light, one of them stands out.
    const int t = m_borders.getBorderThickness(appearance(), m_bevelWidth) + 1;
    Canvas &canvas = m_background.canvas();
    auto ring = [&canvas](int left, int top, int right, int bottom, Paint::PackedRgb colour) {
        const Paint::Brush brush{colour, false};
        canvas.fillRect({left, top, right, top + 1}, brush);
        canvas.fillRect({left, bottom - 1, right, bottom}, brush);
        canvas.fillRect({left, top, left + 1, bottom}, brush);
        canvas.fillRect({right - 1, top, right, bottom}, brush);
    };
    ring(t, t, m_clientRight - t, m_clientBottom - t, 0xFFFFFF);
    ring(t + 1, t + 1, m_clientRight - t - 1, m_clientBottom - t - 1, 0x000000);
}

QRect DrawnPanel::captionAreaPixels(const QRectF &twips) const
{
    const int left = Twips::roundHalfEven(twips.x() / Twips::perPixelX());
    const int top = Twips::roundHalfEven(twips.y() / Twips::perPixelY());
    return QRect(left, top, Twips::roundHalfEven(twips.width() / Twips::perPixelX()),
                 Twips::roundHalfEven(twips.height() / Twips::perPixelY()));
}

void DrawnPanel::fillCaptionArea(const QRect &pixels)
{
    qint64 fill = m_captionAreaBackColor;
    m_borders.drawRectangleGraphicBorder(m_background, 0, pixels.left(), pixels.top(), pixels.left() + pixels.width(),
                                         pixels.top() + pixels.height(), true, true, 0, 0, fill);
}

void DrawnPanel::press()
{
    if (pressable())
        emit click();
}

void DrawnPanel::accessKeyPressed()
{
    // Alt and the key: the focus comes here, and a button is pressed.
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::ShortcutFocusReason);
    if (m_controlStyle == 1 && isEnabled())
        emit click();
}

// The caption area is the backdrop's: drawn before the caption, with the border.
CaptionRequest DrawnPanel::captionRequest(bool pressed)
{
    CaptionRequest request;
    request.caption = caption();
    request.font = &keptFont();  // an upwards caption's font change stays in the panel's font
    request.ink = SystemColors::translateColor(m_foreColor);
    request.pressed = pressed;
    request.areaActivated = m_captionAreaActivated;
    request.literal = !m_useMnemonic;
    request.ellipsis = m_wordEllipsis;
    request.areaLeft = m_captionAreaLeft;
    request.areaTop = m_captionAreaTop;
    request.areaWidth = m_captionAreaWidth;
    request.areaHeight = m_captionAreaHeight;
    request.widths = m_drawings ? &m_drawings->widths() : nullptr;
    return request;
}

void DrawnPanel::applyTransparency()
{
    if (m_style != 3) {
        clearMask();
        return;
    }
    // Pixels of the mask colour are cut away; controls inside the panel never are.
    QImage image = m_background.toImage();
    if (image.devicePixelRatio() > 1)  // the window's mask is in its own pixels
        image = image.scaled(size());
    const Paint::PackedRgb mask = SystemColors::translateColor(backColor());
    const QColor maskColour(mask & 0xFF, (mask >> 8) & 0xFF, (mask >> 16) & 0xFF);
    QRegion shown(QBitmap::fromImage(image.createMaskFromColor(maskColour.rgb(), Qt::MaskOutColor)));
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child))
            shown += QRect(w->pos(), w->size() - QSize(1, 1));
    setMask(shown);
}

void DrawnPanel::copyBufferToControl()
{
    m_shown = m_background.toImage();
}

void DrawnPanel::updateClientRect()
{
    m_clientRight = Twips::roundHalfEven(m_background.scaleWidth() / Twips::perPixelX());
    m_clientBottom = Twips::roundHalfEven(m_background.scaleHeight() / Twips::perPixelX());
}

// ------------------------------------------------------------ size, show, focus

void DrawnPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_resizing) {
        updateClientRect();
        return;
    }
    if (m_style == 2 && m_autoSize == 2 && !m_picture.isNull()) {
        m_resizing = true;
        resize(m_picture.width(), m_picture.height());
        m_resizing = false;
    }
    m_background.setSize(size(), Paint::scaleForRatio(devicePixelRatioF()));
    updateClientRect();
    if (!m_initialising)
        fullRedraw();
    emit resized();
}

void DrawnPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    computeBorderShades();
    if (m_style == 1)
        fullRedraw();
    else
        lightRedraw();
}

void DrawnPanel::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_controlStyle == 1) {
        m_hasFocusLook = true;
        repaintPanel(true);
    }
}

void DrawnPanel::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (m_controlStyle == 1) {
        m_hasFocusLook = false;
        repaintPanel(m_marked);
    }
}

void DrawnPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme change resolves the system colours anew.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        fullRedraw();
}

// ------------------------------------------------------------ keys and mouse

// ------------------------------------------------------------ drag and drop

int DrawnPanel::getControlsCount() const
{
    int count = 0;
    for (QObject *child : children())
        if (qobject_cast<QWidget *>(child))
            ++count;
    return count;
}

// ------------------------------------------------------------ design

