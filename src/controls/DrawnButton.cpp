/*
 * An owner-drawn button whose whole look is drawn into a child PictureBox surface (m_container).
 * The surface ignores the mouse, so the button keeps input and focus. paintHandling redraws the
 * background (plain, tiled picture or shaded), then the border and caption, then lays the picture
 * for the current look through the scratch surface m_temp. buildButtonRegion shapes the window to
 * the chosen figure and records the border polygon for two figures. A separate FocusFrame child
 * shows focus on the rectangular figure. m_loading, m_lockAppearance and m_painting each stop
 * paintHandling: during loading, while locked, and against re-entry.
 */
#include "controls/DrawnButton.h"

#include "controls/ButtonBackgrounds.h"
#include "controls/CaptionLayout.h"
#include "controls/EventCodes.h"
#include "controls/PictureBox.h"
#include "controls/PropertyBag.h"
#include "platform/gui/Region.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {
// At 15 twips per pixel, this is 3 pixels inside each edge.
constexpr int kFocusInset = 45;  // twips

// The focus frame: a dotted outline over the surface, in its own colour.
class FocusFrame : public QWidget
{
public:
    explicit FocusFrame(QWidget *parent) : QWidget(parent)
    {
        // Clicks pass through the frame to the button beneath it; the frame stays hidden until
        // focus arrives.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QColor colour;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(colour);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        // Shrunk by one pixel so the 1-pixel pen's right and bottom lines fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QColor toQColor(Paint::PackedRgb c)
{
    // Red sits in the low byte, green in the next and blue in the third, so 0x0000FF gives pure
    // red.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
}

DrawnButton::DrawnButton(QWidget *parent) : DrawnControl(parent)
{
    m_container = new PictureBox(this);
    m_container->setObjectName(QStringLiteral("picContainer"));
    // The surface shows; the button itself takes the mouse, keys and focus for it.
    m_container->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shapeSelected = new FocusFrame(this);
    m_shapeSelected->setObjectName(QStringLiteral("ShapeSelected"));
    applyFontToSurface();
    // Designed values are applied with m_loading set, so property setters that call paintHandling
    // draw nothing until everything is in place.
    m_loading = true;
    applyDesignedValues(*this, properties());
    m_loading = false;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // At 15 twips per pixel, this is 81×33 pixels.
    resize(Twips::toPixelsX(1215), Twips::toPixelsY(495));
}

DrawnButton::~DrawnButton() = default;

// ------------------------------------------------------------ drawing

bool DrawnButton::plainLook() const
{
    // Only the default look uses the system's 3D colours; any other look blends edges from the
    // pixels beneath them.
    return m_backgroundStyle == 0 && backColor() == SystemColors::kButtonFace;
}

qint64 DrawnButton::blendColors(qint64 c1, qint64 c2)
{
    // Channels of the raw signed number: a system colour blends as its number.
    auto channels = [](qint64 value, int &r, int &g, int &b) {
        const qint32 c = static_cast<qint32>(static_cast<quint32>(value));
        r = c & 255;
        g = (c / 256) & 255;
        b = (c / 65536) & 255;
    };
    int r1, g1, b1, r2, g2, b2;
    channels(c1, r1, g1, b1);
    channels(c2, r2, g2, b2);
    // Each channel is averaged and the remainder dropped. Red (0x0000FF) with white (0xFFFFFF)
    // gives red (255·50+255·50)/100 = 255, green (0·50+255·50)/100 = 127 and blue 127.
    return composeColour((r1 * 50 + r2 * 50) / 100, (g1 * 50 + g2 * 50) / 100, (b1 * 50 + b2 * 50) / 100);
}

void DrawnButton::paintHandling()
{
    if (m_loading || m_lockAppearance || m_painting)
        return;
    // redrawButton and the setters it reaches may call back here; m_painting turns such nested
    // calls away.
    m_painting = true;
    redrawButton(false);
    // Whatever redraws the button shows the picture of its current look.
    showStatePicture(m_look);
    m_painting = false;
    if (toolTip() != m_toolTipText)
        m_toolTipText = toolTip();
}

void DrawnButton::redrawButton(bool pressed)
{
    PictureBox &surface = *m_container;
    // Any earlier picture is removed before the background is laid, so the previous look's picture
    // does not remain.
    surface.setPicture(Picture());
    surface.setBackColor(backColor());
    switch (m_backgroundStyle) {
    case 1:
        if (!m_backgroundPicture.isNull())
            surface.setPicture(Picture::fromBitmap(m_tempBackground.toImage()));
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        if (!drawShadedBackground(surface, m_backgroundStyle, m_mouseDown))
            m_backgroundStyle = 0;
        break;
    default:
        break;
    }
    // The border goes on before the caption, so a caption reaching the edge covers the border.
    drawButtonBorder(pressed);
    drawButtonCaption(pressed);
    surface.update();
}

void DrawnButton::drawButtonBorder(bool pressed)
{
    if (m_borderStyle == 0)
        return;
    PictureBox &surface = *m_container;
    Canvas &canvas = surface.canvas();
    // The last pixel column: the scale width minus 15 twips, in pixels. A scale width of 1215
    // gives (1215−15)/15 = 80, the rightmost column of an 81-pixel button.
    const int right = Twips::roundHalfEven((surface.scaleWidth() - 15) / Twips::perPixelX());
    const int bottom = Twips::roundHalfEven((surface.scaleHeight() - 15) / Twips::perPixelX());
    auto pen = [&canvas](qint64 colour) { canvas.use(Paint::Pen{Paint::kSolidPen, 1, SystemColors::translateColor(colour)}); };
    auto colourAt = [&canvas](int x, int y) { return static_cast<qint64>(canvas.pixel(x, y)); };
    const bool plain = plainLook();

    // Figure 0 draws light lines along the top and left and dark lines along the bottom and right,
    // with a second inner line when pressed. In a non-plain look each colour blends the pixel
    // already there with white, grey or black, so the pixel is read before the line covers it.
    if (m_figure == 0) {
        pen(plain ? (pressed ? SystemColors::kDarkShadow : SystemColors::kButtonHighlight) : blendColors(colourAt(0, 0), 0xFFFFFF));
        canvas.moveTo(0, bottom);
        canvas.lineTo(0, 0);
        canvas.lineTo(right, 0);
        if (pressed) {
            pen(plain ? SystemColors::kButtonShadow : blendColors(colourAt(1, 1), 0xC0C0C0));
            canvas.moveTo(1, bottom - 1);
            canvas.lineTo(1, 1);
            canvas.lineTo(right, 1);
        }
        pen(plain ? SystemColors::kDarkShadow : blendColors(colourAt(right, bottom), 0));
        canvas.lineTo(right, bottom);
        canvas.moveTo(0, bottom);
        // Goes one past right because lineTo leaves out its end point, and the bottom-right corner
        // pixel must be drawn.
        canvas.lineTo(right + 1, bottom);
        pen(plain ? SystemColors::kButtonShadow : blendColors(colourAt(right - 1, bottom - 1), 0x080808));
        canvas.moveTo(1, bottom - 1);
        canvas.lineTo(right - 1, bottom - 1);
        canvas.lineTo(right - 1, 1);
        return;
    }
    // Other figures have no drawn border; their shape comes from the window region alone.
    if (m_figure != 1 && m_figure != 7)
        return;
    // Figures 1 and 7 walk m_borderPoints (in twips) as a closed polygon, the index wrapping back
    // to the first point. Each edge takes its starting point's colour, which is blended with the
    // pixel at the edge's end when the back colour is not the button face.
    const int n = static_cast<int>(m_borderPoints.size());
    for (int i = 0; i < n; ++i) {
        const BorderPoint &from = m_borderPoints.at(i);
        const BorderPoint &to = m_borderPoints.at((i + 1) % n);
        const int tx = Twips::roundHalfEven(to.x / Twips::perPixelX()), ty = Twips::roundHalfEven(to.y / Twips::perPixelX());
        qint64 colour = from.colour;
        if (backColor() != SystemColors::kButtonFace) {
            if (colour == SystemColors::kButtonHighlight)
                colour = blendColors(colourAt(tx, ty), 0xFFFFFF);
            else if (colour == SystemColors::kDarkShadow)
                colour = blendColors(colourAt(tx, ty), 0);
        }
        pen(colour);
        canvas.moveTo(Twips::roundHalfEven(from.x / Twips::perPixelX()), Twips::roundHalfEven(from.y / Twips::perPixelX()));
        canvas.lineTo(tx, ty);
    }
}

void DrawnButton::drawCaptionAreaFrame(double x, double y, double w, double h)
{
    Canvas &canvas = m_container->canvas();
    const int left = Twips::roundHalfEven(x / Twips::perPixelX()), top = Twips::roundHalfEven(y / Twips::perPixelY());
    Paint::Rect r{left, top, left + Twips::roundHalfEven(w / Twips::perPixelX()),
                top + Twips::roundHalfEven(h / Twips::perPixelY())};
    // drawEdge gets a copy, so whatever it does with the rectangle leaves r as measured for the
    // fill.
    Paint::Rect edge = r;
    canvas.drawEdge(&edge, Paint::kRaisedOuter, Paint::kAllSides);
    canvas.fillRect({r.left + 1, r.top + 1, r.right - 2, r.bottom - 2}, Paint::Brush{0xC0FFFF});
}

void DrawnButton::drawButtonCaption(bool pressed)
{
    // An empty caption with a hidden caption area leaves nothing to draw.
    if (caption().isEmpty() && !m_captionAreaVisible)
        return;
    qint64 ink = m_foreColor;
    if (!isEnabled())
        ink = plainLook() ? SystemColors::kGreyText : blendColors(m_foreColor, 0x404040);
    CaptionRequest request;
    request.caption = caption();
    request.font = &keptFont();
    request.ink = SystemColors::translateColor(ink);
    request.pressed = pressed;
    request.areaActivated = m_captionAreaActivated;
    request.areaLeft = m_captionAreaLeft;
    request.areaTop = m_captionAreaTop;
    request.areaWidth = m_captionAreaWidth;
    request.areaHeight = m_captionAreaHeight;
    // drawControlCaption calls this with the caption area's twips rectangle; the frame appears
    // only while the area is visible.
    request.drawArea = [this](double x, double y, double w, double h) {
        if (m_captionAreaVisible)
            drawCaptionAreaFrame(x, y, w, h);
    };
    drawControlCaption(*m_container, request, m_captionLayout);
}

void DrawnButton::updateAccessKeys()
{
    // Worked out when the caption or Cancel changes, never while drawing.
    setAccessKeys(captionAccessKey(caption()) + (m_cancel ? QString(QChar(27)) : QString()));
}

void DrawnButton::fitTemp(const Picture &picture)
{
    // The scratch surface takes the picture's size at the button's own device pixel ratio, so the
    // picture is drawn at the right scale.
    m_temp.setSize(QSize(picture.width(), picture.height()), Paint::scaleForRatio(devicePixelRatioF()));
    m_temp.setPicture(picture);
}

void DrawnButton::accessKeyPressed()
{
    if (!isEnabled())
        return;
    // A key press clicks without pressing; the button is redrawn unpressed and shows its normal
    // picture afterwards.
    performClick();
    redrawButton(false);
    showNormalPicture();
}

void DrawnButton::showStatePicture(Look look)
{
    m_look = look;
    const Picture *picture = &m_disabledPicture;
    // An enabled button picks its picture by look; a disabled one starts from the disabled
    // picture.
    if (isEnabled())
        picture = look == Look::Hover ? &m_hoverPicture : look == Look::Down ? &m_downPicture : &m_picture;
    // A state without a picture of its own shows the normal one (greyed when disabled).
    Picture greyed;
    // With no disabled picture, a greyed copy of the normal picture is made; the local copy lasts
    // until the painting below is done.
    if (picture->isNull() && !isEnabled() && !m_picture.isNull()) {
        greyed = greyedPicture(m_picture, m_maskColor);
        picture = &greyed;
    } else if (picture->isNull()) {
        picture = &m_picture;
    }
    if (picture->isNull())
        return;
    fitTemp(*picture);
    paintStatePicture(*m_container, m_temp, m_maskColor, m_borderStyle != 0, m_pictureAlignment, m_useMaskColor);
    // The scratch surface's picture is cleared after use, so it holds no state picture between
    // calls.
    m_temp.setPicture(Picture());
    m_container->update();
}

QImage DrawnButton::image() const
{
    return m_container->toImage();
}

void DrawnButton::refresh()
{
    // Unlocks the appearance first, because paintHandling does nothing while it is locked.
    m_lockAppearance = false;
    paintHandling();
    m_container->update();
}

void DrawnButton::buildButtonRegion()
{
    // Only a resize sets the flag, so repeated calls between resizes reuse the region already set.
    if (!m_regionDirty)
        return;
    m_regionDirty = false;
    const double w = width(), h = height();  // pixels
    const int widthPixels = qRound(w), heightPixels = qRound(h), halfHeight = heightPixels / 2;
    const double tx = Twips::perPixelX(), ty = Twips::perPixelY();
    Region region;
    // 0 rectangle; 1 rectangle with its top-left corner cut by 3 pixels; 2 rounded by 7; 3, 4 and
    // 5 are a rectangle with a half ellipse on the left, the right or both ends; 6 ellipse; 7
    // triangle. For 81×33 and figure 5, halfHeight is 16, the rectangle runs from 16 to 65, and
    // the ellipses span 0–33 and 48–81.
    switch (m_figure) {
    case 0:
        region = Region::createRectRgn(0, 0, widthPixels, heightPixels);
        break;
    case 1:
        region = Region::createPolygonRgn(QPolygon({QPoint(3, 0), QPoint(widthPixels, 0), QPoint(widthPixels, heightPixels), QPoint(0, heightPixels), QPoint(0, 3)}));
        // Border points are in twips, with 15 twips (one pixel at 15 twips per pixel) taken off
        // the right and bottom so the lines fall inside the region.
        m_borderPoints = {{3 * tx, 0, SystemColors::kButtonHighlight},
                          {widthPixels * tx - 15, 0, SystemColors::kDarkShadow},
                          {widthPixels * tx - 15, heightPixels * ty - 15, SystemColors::kDarkShadow},
                          {0, heightPixels * ty - 15, SystemColors::kButtonHighlight},
                          {0, 3 * ty, SystemColors::kButtonHighlight}};
        break;
    case 2:
        region = Region::createRoundRectRgn(0, 0, widthPixels, heightPixels, 7, 7);
        break;
    case 3:
        region = Region::createRectRgn(halfHeight, 0, widthPixels, heightPixels).united(Region::createEllipticRgn(0, 0, heightPixels, qRound(h + 1)));
        break;
    case 4:
        region = Region::createRectRgn(0, 0, qRound(w - halfHeight), heightPixels)
                     .united(Region::createEllipticRgn(qRound(w - h), 0, widthPixels, qRound(h + 1)));
        break;
    case 5:
        region = Region::createRectRgn(halfHeight, 0, qRound(w - halfHeight), heightPixels)
                     .united(Region::createEllipticRgn(0, 0, heightPixels, qRound(h + 1)))
                     .united(Region::createEllipticRgn(qRound(w - h), 0, widthPixels, qRound(h + 1)));
        break;
    case 6:
        region = Region::createEllipticRgn(0, 0, widthPixels, heightPixels);
        break;
    case 7:
        region = Region::createPolygonRgn(QPolygon({QPoint(0, heightPixels), QPoint(qRound(w / 2), 0), QPoint(widthPixels, heightPixels)}));
        m_borderPoints = {{0, heightPixels * ty - 15, SystemColors::kButtonHighlight},
                          {qRound(w / 2) * tx, 15, SystemColors::kDarkShadow},
                          {widthPixels * tx - 15, heightPixels * ty - 15, SystemColors::kDarkShadow}};
        break;
    default:
        return;  // the window keeps its region
    }
    // Only the polygon figures keep border points; the others clear them, so drawButtonBorder
    // draws nothing stale.
    if (m_figure != 1 && m_figure != 7)
        m_borderPoints.clear();
    Region::setWindowRgn(this, region);
}

void DrawnButton::loadBackgroundPicture()
{
    // With no background picture, the tiled background is emptied.
    if (m_backgroundPicture.isNull()) {
        m_tempBackground.setPicture(Picture());
        return;
    }
    fitTemp(m_backgroundPicture);
    tilePicture(m_tempBackground, m_temp);
    m_temp.setPicture(Picture());
    // The scratch bitmap is needed only for tiling and is let go afterwards.
    m_temp.release();
}

// ------------------------------------------------------------ size, focus

void DrawnButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The surface covers the whole button.
    m_container->setGeometry(rect());
    // The background is tiled again only when the size actually changed, because tiling redraws
    // the whole image.
    if (m_tempBackground.pixelWidth() != width() || m_tempBackground.pixelHeight() != height()) {
        m_tempBackground.setSize(size(), Paint::scaleForRatio(devicePixelRatioF()));
        m_tempBackground.cls();
        loadBackgroundPicture();
    }
    // The region must be rebuilt before redrawing, because the border points it sets are what
    // drawButtonBorder follows.
    m_regionDirty = true;
    buildButtonRegion();
    paintHandling();
    showNormalPicture();
    const int inset = Twips::toPixelsX(kFocusInset);
    // At 15 twips per pixel, an 81×33 button gets a 75×27 frame at (3, 3); the max keeps tiny
    // buttons from getting a negative size.
    m_shapeSelected->setGeometry(inset, Twips::toPixelsY(kFocusInset), std::max(0, width() - 2 * inset),
                                 std::max(0, height() - 2 * Twips::toPixelsY(kFocusInset)));
}

bool DrawnButton::focusFrameShown() const
{
    return m_shapeSelected->isVisible();
}

void DrawnButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    setSelected(true);
    // Only the rectangular figure shows a focus frame.
    if (m_figure != 0) {
        m_shapeSelected->hide();
        return;
    }
    const Canvas &canvas = m_container->canvas();
    if (m_backgroundStyle == 0) {
        // The default look uses the system shadow. A coloured plain look blends the text colour
        // with the back colour. A shaded look blends two opposite corner pixels of the frame's
        // rectangle and then blends the result with the text colour.
        m_focusFrameColor = backColor() == SystemColors::kButtonFace ? SystemColors::kButtonShadow : blendColors(canvas.textColor(), backColor());
    } else {
        const QRect f = m_shapeSelected->geometry();
        m_focusFrameColor = blendColors(blendColors(canvas.pixel(f.right(), f.bottom()), canvas.pixel(f.left(), f.top())),
                                        canvas.textColor());
    }
    static_cast<FocusFrame *>(m_shapeSelected)->colour = toQColor(SystemColors::translateColor(m_focusFrameColor));
    m_shapeSelected->show();
    m_shapeSelected->raise();
}

void DrawnButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_shapeSelected->hide();
}

void DrawnButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme change or a new enabled state: drawn again with the picture of the current look.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
        || event->type() == QEvent::EnabledChange)
        paintHandling();
}

// ------------------------------------------------------------ mouse and keys

// ------------------------------------------------------------ drag and drop

void DrawnButton::aboutBox()
{
    // The application's name serves as both the title and part of the message.
    QMessageBox::information(this, QApplication::applicationName(),
                             QStringLiteral("%1 button control").arg(QApplication::applicationName()));
}

// ------------------------------------------------------------ design

