/*
 * Draws a push button onto a child PictureBox surface and keeps that surface, the window's shaped
 * region and a dotted focus frame in step with the button's properties. Most property setters
 * store a value, announce the property name and then call paintHandling. paintHandling redraws the
 * background, border and caption through redrawButton, then lays the picture for the current look
 * over them. Drawing is skipped while m_loading or m_lockAppearance is set, and m_painting stops
 * it from nesting. resizeEvent is where the tiled background buffer, the window region and the
 * focus frame's geometry are worked out again.
 */
#include "UserButton.h"

#include "GdiRegion.h"
#include "PictureBox.h"
#include "PropertyBag.h"
#include "SystemColors.h"
#include "Twips.h"
#include "modControlEvents.h"
#include "modButtonPainters.h"
#include "modCaption.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Colour numbers for the border, the disabled caption and the focus frame. Every drawing path
// passes them through SystemColors::translateColor before use.
constexpr qint64 kButtonShadow = 0x80000010;
constexpr qint64 kGreyText = 0x80000011;
constexpr qint64 kButtonHighlight = 0x80000014;
constexpr qint64 kDarkShadow = 0x80000015;
constexpr int kFocusInset = 45;  // twips

// The focus frame: a dotted outline over the surface, in its own colour.
class FocusFrame : public QWidget
{
public:
    explicit FocusFrame(QWidget *parent) : QWidget(parent)
    {
        // Mouse events pass through the frame to the button underneath, so showing it never steals
        // a click.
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
        // With a one-pixel pen, QPainter::drawRect covers one pixel more than the rectangle, so
        // shrinking by one keeps the right and bottom dots inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Red is taken from the low byte and blue from bits 16–23. For example, 0x0000FF gives pure red.
QColor toQColor(Gdi::COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
}

// The focus frame is created after the surface, so as the later sibling it stacks above it.
// m_loading stays true while designed values are applied, so the setters they call skip
// paintHandling. The default size of 1215 by 495 twips is 81 by 33 pixels at 15 twips per pixel.
UserButton::UserButton(QWidget *parent) : ControlBase(parent)
{
    m_picContainer = new PictureBox(this);
    m_picContainer->setObjectName(QStringLiteral("picContainer"));
    // The surface shows; the button itself takes the mouse, keys and focus for it.
    m_picContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shapeSelected = new FocusFrame(this);
    m_shapeSelected->setObjectName(QStringLiteral("ShapeSelected"));
    // The font is chosen before applyFontToSurface so the surface holds a font before any caption
    // is measured.
    m_font = parent ? parent->font() : QApplication::font();
    applyFontToSurface();
    m_loading = true;
    applyDesignedValues(*this, properties());
    m_loading = false;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    resize(Twips::toPixelsX(1215), Twips::toPixelsY(495));
}

UserButton::~UserButton() = default;

// ------------------------------------------------------------ drawing

bool UserButton::plainLook() const
{
    // This is the face colour with no background style. Only in this case does drawing use the
    // named colour numbers instead of blends with the pixels already drawn.
    return m_backgroundStyle == 0 && m_backColor == kButtonFace;
}

qint64 UserButton::blendColors(qint64 c1, qint64 c2)
{
    // Channels of the raw signed number: a system colour blends as its number.
    auto channels = [](qint64 value, int &r, int &g, int &b) {
        // The division is signed, so a value with the top bit set does not split into its plain
        // bytes. For example, kButtonFace gives the channels 15, 1 and 1, and blended with
        // 0xFFFFFF it gives (135, 128, 128).
        const qint32 c = static_cast<qint32>(static_cast<quint32>(value));
        r = c & 255;
        g = (c / 256) & 255;
        b = (c / 65536) & 255;
    };
    int r1, g1, b1, r2, g2, b2;
    channels(c1, r1, g1, b1);
    channels(c2, r2, g2, b2);
    return composeColour((r1 * 50 + r2 * 50) / 100, (g1 * 50 + g2 * 50) / 100, (b1 * 50 + b2 * 50) / 100);
}

void UserButton::paintHandling()
{
    // Loading, a locked appearance or a draw already in progress each make the call do nothing.
    if (m_loading || m_lockAppearance || m_painting)
        return;
    m_painting = true;
    redrawButton(false);
    // Whatever redraws the button shows the picture of its current look.
    showStatePicture(m_look);
    m_painting = false;
    // The stored tooltip text is brought back in step when the widget's tooltip was changed by
    // something other than setToolTipText.
    if (toolTip() != m_toolTipText)
        m_toolTipText = toolTip();
}

void UserButton::redrawButton(bool bPressed)
{
    PictureBox &surface = *m_picContainer;
    // Clearing the picture first makes each redraw start from the plain back colour. Styles
    // outside 1–6 leave it that way.
    surface.setPicture(StdPicture());
    surface.setBackColor(m_backColor);
    switch (m_backgroundStyle) {
    case 1:
        // Style 1 shows the buffer that loadBackgroundPicture filled with the tiled picture at the
        // current size.
        if (!m_backgroundPicture.isNull())
            surface.setPicture(StdPicture::fromBitmap(m_tempBackground.toImage()));
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        // Shaded styles take the pressed state from m_mouseDown, not from bPressed. When
        // drawShadedBackground reports failure, the style is set to 0 and stays there, so later
        // redraws use the plain colour.
        if (!drawShadedBackground(surface, m_backgroundStyle, m_mouseDown))
            m_backgroundStyle = 0;
        break;
    default:
        break;
    }
    drawButtonBorder(bPressed);
    drawButtonCaption(bPressed);
    surface.update();
}

void UserButton::drawButtonBorder(bool bPressed)
{
    if (m_borderStyle == 0)
        return;
    PictureBox &surface = *m_picContainer;
    DeviceContext &dc = surface.hDC();
    // R and B are the pixel coordinates of the last column and row. One 15-twip step is taken off
    // before converting: a 1215-twip width at 15 twips per pixel gives (1215 - 15) / 15 = 80.
    const int R = Twips::roundHalfEven((surface.scaleWidth() - 15) / Twips::perPixelX());
    const int B = Twips::roundHalfEven((surface.scaleHeight() - 15) / Twips::perPixelX());
    auto pen = [&dc](qint64 colour) { dc.selectObject(Gdi::Pen{Gdi::PS_SOLID, 1, SystemColors::translateColor(colour)}); };
    auto colourAt = [&dc](int x, int y) { return static_cast<qint64>(dc.getPixel(x, y)); };
    const bool plain = plainLook();

    // Each colour that is not plain is a 50:50 blend of the pixel already under the line with
    // white, grey or black, so the edge follows a tiled or shaded background.
    if (m_figure == 0) {
        pen(plain ? (bPressed ? kDarkShadow : kButtonHighlight) : blendColors(colourAt(0, 0), 0xFFFFFF));
        dc.moveToEx(0, B);
        dc.lineTo(0, 0);
        dc.lineTo(R, 0);
        // When pressed, the outer top-left line takes the dark shadow and a second line is added
        // one pixel inside it, so the face looks sunk in.
        if (bPressed) {
            pen(plain ? kButtonShadow : blendColors(colourAt(1, 1), 0xC0C0C0));
            dc.moveToEx(1, B - 1);
            dc.lineTo(1, 1);
            dc.lineTo(R, 1);
        }
        // The right edge is drawn from where the last top line ended; the bottom edge is then
        // drawn on its own.
        pen(plain ? kDarkShadow : blendColors(colourAt(R, B), 0));
        dc.lineTo(R, B);
        dc.moveToEx(0, B);
        dc.lineTo(R + 1, B);
        // The inner shadow runs one pixel inside the bottom and right edges.
        pen(plain ? kButtonShadow : blendColors(colourAt(R - 1, B - 1), 0x080808));
        dc.moveToEx(1, B - 1);
        dc.lineTo(R - 1, B - 1);
        dc.lineTo(R - 1, 1);
        return;
    }
    // Only figures 1 and 7 have border points; the other shaped figures get no border.
    if (m_figure != 1 && m_figure != 7)
        return;
    const int n = static_cast<int>(m_borderPoints.size());
    // The points are walked as a closed outline: (i + 1) % n takes the last edge back to the first
    // point. An empty list draws nothing.
    for (int i = 0; i < n; ++i) {
        const BorderPoint &from = m_borderPoints.at(i);
        const BorderPoint &to = m_borderPoints.at((i + 1) % n);
        const int tx = Twips::roundHalfEven(to.x / Twips::perPixelX()), ty = Twips::roundHalfEven(to.y / Twips::perPixelX());
        qint64 colour = from.colour;
        // On a non-face background, the highlight and dark-shadow edges are blended with the pixel
        // at the edge's end point.
        if (m_backColor != kButtonFace) {
            if (colour == kButtonHighlight)
                colour = blendColors(colourAt(tx, ty), 0xFFFFFF);
            else if (colour == kDarkShadow)
                colour = blendColors(colourAt(tx, ty), 0);
        }
        pen(colour);
        dc.moveToEx(Twips::roundHalfEven(from.x / Twips::perPixelX()), Twips::roundHalfEven(from.y / Twips::perPixelX()));
        dc.lineTo(tx, ty);
    }
}

void UserButton::drawCaptionAreaFrame(double x, double y, double w, double h)
{
    DeviceContext &dc = m_picContainer->hDC();
    // Each twip value is converted to pixels separately, so rounding may shift the width or height
    // by a pixel.
    const int left = Twips::roundHalfEven(x / Twips::perPixelX()), top = Twips::roundHalfEven(y / Twips::perPixelY());
    Gdi::Rect r{left, top, left + Twips::roundHalfEven(w / Twips::perPixelX()),
                top + Twips::roundHalfEven(h / Twips::perPixelY())};
    Gdi::Rect edge = r;
    dc.drawEdge(&edge, Gdi::BDR_RAISEDOUTER, Gdi::BF_RECT);
    // The inside of the raised edge is filled with a fixed brush colour.
    dc.fillRect({r.left + 1, r.top + 1, r.right - 2, r.bottom - 2}, Gdi::Brush{0xC0FFFF});
}

void UserButton::drawButtonCaption(bool bPressed)
{
    // There is nothing to draw when there is no caption and no visible caption area.
    if (m_caption.isEmpty() && !m_captionAreaVisible)
        return;
    qint64 ink = m_foreColor;
    // Disabled and not plain: the fore colour is mixed 50:50 with 0x404040.
    if (!isEnabled())
        ink = plainLook() ? kGreyText : blendColors(m_foreColor, 0x404040);
    CaptionRequest request;
    request.caption = m_caption;
    request.font = &m_font;
    request.ink = SystemColors::translateColor(ink);
    request.pressed = bPressed;
    request.areaActivated = m_captionAreaActivated;
    request.areaLeft = m_captionAreaLeft;
    request.areaTop = m_captionAreaTop;
    request.areaWidth = m_captionAreaWidth;
    request.areaHeight = m_captionAreaHeight;
    // The layout routine always reports the area it placed, but the frame is drawn only when the
    // caption area is visible.
    request.drawArea = [this](double x, double y, double w, double h) {
        if (m_captionAreaVisible)
            drawCaptionAreaFrame(x, y, w, h);
    };
    // m_captionLayout holds the measured layout between draws.
    drawControlCaption(*m_picContainer, request, m_captionLayout);
}

// Escape is appended when Cancel is set, so that key counts among the button's access keys.
void UserButton::updateAccessKeys()
{
    // Worked out when the caption or Cancel changes, never while drawing.
    setAccessKeys(captionAccessKey(m_caption) + (m_cancel ? QString(QChar(27)) : QString()));
}

void UserButton::fitTemp(const StdPicture &picture)
{
    // The size is the picture's own width and height, scaled for the screen's device pixel ratio.
    // Callers empty the surface again after use.
    m_temp.setSize(QSize(picture.width(), picture.height()), Gdi::scaleForRatio(devicePixelRatioF()));
    m_temp.setPicture(picture);
}

void UserButton::accessKeyPressed()
{
    // Access keys do nothing while the button is disabled. Afterwards the button is drawn
    // unpressed with its normal picture, whatever look it had.
    if (!isEnabled())
        return;
    performClick();
    redrawButton(false);
    showNormalPicture();
}

void UserButton::showStatePicture(Look look)
{
    // The look is stored before any checks, so later paintHandling calls keep using it even when
    // no picture is drawn.
    m_look = look;
    const StdPicture *picture = &m_disabledPicture;
    if (isEnabled())
        picture = look == Look::Hover ? &m_hoverPicture : look == Look::Down ? &m_downPicture : &m_picture;
    // A state without a picture of its own shows the normal one (greyed when disabled).
    StdPicture greyed;
    // The greyed picture is built from the normal one with the mask colour on each call; it is not
    // kept.
    if (picture->isNull() && !isEnabled() && !m_picture.isNull()) {
        greyed = greyedPicture(m_picture, m_maskColor);
        picture = &greyed;
    } else if (picture->isNull()) {
        picture = &m_picture;
    }
    // With no picture at all, the surface keeps only what redrawButton drew.
    if (picture->isNull())
        return;
    fitTemp(*picture);
    paintStatePicture(*m_picContainer, m_temp, m_maskColor, m_borderStyle != 0, m_pictureAlignment, m_useMaskColor);
    // The working surface lets go of the picture once it has been painted.
    m_temp.setPicture(StdPicture());
    m_picContainer->update();
}

QImage UserButton::image() const
{
    return m_picContainer->toImage();
}

void UserButton::refresh()
{
    // Refresh clears the lock for good before drawing, so later setters paint again.
    m_lockAppearance = false;
    paintHandling();
    m_picContainer->update();
}

void UserButton::buildButtonRegion()
{
    // The dirty flag is cleared before the switch, so even an unknown figure counts as built until
    // the next resize or setFigure call.
    if (!m_regionDirty)
        return;
    m_regionDirty = false;
    const double w = width(), h = height();  // pixels
    // Example: an 81 by 33 pixel button gives H2 = 16.
    const int W = qRound(w), H = qRound(h), H2 = H / 2;
    const double tx = Twips::perPixelX(), ty = Twips::perPixelY();
    GdiRegion region;
    switch (m_figure) {
    case 0:
        region = GdiRegion::createRectRgn(0, 0, W, H);
        break;
    case 1:
        // Figure 1 cuts 3 pixels off the top-left corner. Its border points are in twips, 15 twips
        // in from the right and bottom.
        region = GdiRegion::createPolygonRgn(QPolygon({QPoint(3, 0), QPoint(W, 0), QPoint(W, H), QPoint(0, H), QPoint(0, 3)}));
        m_borderPoints = {{3 * tx, 0, kButtonHighlight},
                          {W * tx - 15, 0, kDarkShadow},
                          {W * tx - 15, H * ty - 15, kDarkShadow},
                          {0, H * ty - 15, kButtonHighlight},
                          {0, 3 * ty, kButtonHighlight}};
        break;
    case 2:
        region = GdiRegion::createRoundRectRgn(0, 0, W, H, 7, 7);
        break;
    case 3:
        // A rectangle starting at H2, joined with a circle H wide at the left, gives a rounded
        // left end. The ellipse is one pixel taller than the window.
        region = GdiRegion::createRectRgn(H2, 0, W, H).united(GdiRegion::createEllipticRgn(0, 0, H, qRound(h + 1)));
        break;
    case 4:
        // Figure 4 is the mirror of figure 3: the rounded end is on the right.
        region = GdiRegion::createRectRgn(0, 0, qRound(w - H2), H)
                     .united(GdiRegion::createEllipticRgn(qRound(w - h), 0, W, qRound(h + 1)));
        break;
    case 5:
        // Figure 5 rounds both ends.
        region = GdiRegion::createRectRgn(H2, 0, qRound(w - H2), H)
                     .united(GdiRegion::createEllipticRgn(0, 0, H, qRound(h + 1)))
                     .united(GdiRegion::createEllipticRgn(qRound(w - h), 0, W, qRound(h + 1)));
        break;
    case 6:
        region = GdiRegion::createEllipticRgn(0, 0, W, H);
        break;
    case 7:
        // Figure 7 is a triangle with its tip at the middle of the top edge.
        region = GdiRegion::createPolygonRgn(QPolygon({QPoint(0, H), QPoint(qRound(w / 2), 0), QPoint(W, H)}));
        m_borderPoints = {{0, H * ty - 15, kButtonHighlight},
                          {qRound(w / 2) * tx, 15, kDarkShadow},
                          {W * tx - 15, H * ty - 15, kDarkShadow}};
        break;
    default:
        // An unknown figure leaves both the region and the border points as they were.
        return;  // the window keeps its region
    }
    if (m_figure != 1 && m_figure != 7)
        m_borderPoints.clear();
    GdiRegion::setWindowRgn(this, region);
}

void UserButton::loadBackgroundPicture()
{
    // With no background picture, the tiled buffer is emptied, so style 1 falls back to the plain
    // colour.
    if (m_backgroundPicture.isNull()) {
        m_tempBackground.setPicture(StdPicture());
        return;
    }
    fitTemp(m_backgroundPicture);
    // The picture is loaded at its own size, repeated across the button-sized buffer, and then the
    // working surface is freed.
    tilePicture(m_tempBackground, m_temp);
    m_temp.setPicture(StdPicture());
    m_temp.release();
}

// ------------------------------------------------------------ size, focus

void UserButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The surface covers the whole widget, so widget and surface coordinates are the same.
    m_picContainer->setGeometry(rect());
    // The buffer is re-tiled only when its pixel size differs from the widget's.
    if (m_tempBackground.pixelWidth() != width() || m_tempBackground.pixelHeight() != height()) {
        m_tempBackground.setSize(size(), Gdi::scaleForRatio(devicePixelRatioF()));
        m_tempBackground.cls();
        loadBackgroundPicture();
    }
    // Forcing the flag makes the region follow the new size.
    m_regionDirty = true;
    buildButtonRegion();
    // paintHandling draws the current look, then the normal picture replaces it, so a resize
    // always ends in the Normal look.
    paintHandling();
    showNormalPicture();
    // Example: 45 twips at 15 twips per pixel is 3 pixels, so on an 81 by 33 button the frame is
    // 75 by 27. Small buttons clamp to zero.
    const int inset = Twips::toPixelsX(kFocusInset);
    m_shapeSelected->setGeometry(inset, Twips::toPixelsY(kFocusInset), std::max(0, width() - 2 * inset),
                                 std::max(0, height() - 2 * Twips::toPixelsY(kFocusInset)));
}

bool UserButton::focusFrameShown() const
{
    return m_shapeSelected->isVisible();
}

void UserButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    setSelected(true);
    // Only figure 0 shows a focus frame.
    if (m_figure != 0) {
        m_shapeSelected->hide();
        return;
    }
    const DeviceContext &dc = m_picContainer->hDC();
    if (m_backgroundStyle == 0) {
        // With no background style, the colour is kButtonShadow on the face colour, or otherwise
        // the text colour blended with the back colour.
        m_focusFrameColor = m_backColor == kButtonFace ? kButtonShadow : blendColors(dc.getTextColor(), m_backColor);
    } else {
        // On a styled background, the two corner pixels under the frame are blended together, then
        // blended with the text colour.
        const QRect f = m_shapeSelected->geometry();
        m_focusFrameColor = blendColors(blendColors(dc.getPixel(f.right(), f.bottom()), dc.getPixel(f.left(), f.top())),
                                        dc.getTextColor());
    }
    // The cast holds because the constructor creates m_shapeSelected as a FocusFrame.
    static_cast<FocusFrame *>(m_shapeSelected)->colour = toQColor(SystemColors::translateColor(m_focusFrameColor));
    m_shapeSelected->show();
    // Raising keeps the frame above the surface.
    m_shapeSelected->raise();
}

void UserButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_shapeSelected->hide();
}

void UserButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme change or a new enabled state: drawn again with the picture of the current look.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
        || event->type() == QEvent::EnabledChange)
        paintHandling();
}

// ------------------------------------------------------------ mouse and keys

// ------------------------------------------------------------ drag and drop

void UserButton::aboutBox()
{
    QMessageBox::information(this, QApplication::applicationName(),
                             QStringLiteral("%1 button control").arg(QApplication::applicationName()));
}

// ------------------------------------------------------------ property setters

void UserButton::applyFontToSurface()
{
    // The caption is measured and drawn with whatever font the surface's context holds, so every
    // font change has to pass through here.
    m_picContainer->hDC().selectObject(m_font);
}

void UserButton::setAppearance(int value)
{
    m_appearance = value;
    announce(QStringLiteral("Appearance"));
}

void UserButton::setBackColor(qint64 colour)
{
    m_backColor = colour;
    m_picContainer->setBackColor(colour);
    announce(QStringLiteral("BackColor"));
    paintHandling();
}

void UserButton::setBackgroundPicture(const StdPicture &picture)
{
    // Tiled into the buffer only when the size changes, as before.
    m_backgroundPicture = picture;
    announce(QStringLiteral("BackgroundPicture"));
    paintHandling();
}

void UserButton::setBackgroundStyle(int style)
{
    m_backgroundStyle = style;
    announce(QStringLiteral("BackgroundStyle"));
    paintHandling();
}

void UserButton::setBorderStyle(int style)
{
    m_borderStyle = style;
    // The surface's frame property is true only for border styles other than 0 and 1.
    m_picContainer->setProperty("frame", style != 0 && style != 1);
    announce(QStringLiteral("BorderStyle"));
    paintHandling();
}

void UserButton::setCancel(bool on)
{
    m_cancel = on;
    updateAccessKeys();
    announce(QStringLiteral("Cancel"));
}

void UserButton::setCaption(const QString &caption)
{
    m_caption = caption;
    // The accessible name is made from the caption.
    setAccessibleName(captionReading(caption));
    updateAccessKeys();
    announce(QStringLiteral("Caption"));
    paintHandling();
}

void UserButton::setCaptionAreaBackColor(qint64 colour)
{
    m_captionAreaBackColor = colour;
    announce(QStringLiteral("CaptionAreaBackColor"));
    paintHandling();
}

void UserButton::setCaptionAreaVisible(bool on)
{
    m_captionAreaVisible = on;
    paintHandling();
}

void UserButton::setControlId(const QString &id)
{
    m_controlId = id;
    announce(QStringLiteral("ControlID"));
}

void UserButton::enable(bool enabled)
{
    // Asked on every keystroke of the note window: a state it has already costs no repaint.
    if (enabled == isEnabled())
        return;
    setEnabled(enabled);
    announce(QStringLiteral("Enabled"));
    paintHandling();
}

void UserButton::setFigure(int figure)
{
    m_figure = figure;
    // Marking the region dirty makes buildButtonRegion rebuild it now instead of returning early.
    m_regionDirty = true;
    buildButtonRegion();
    announce(QStringLiteral("Figure"));
    paintHandling();
}

void UserButton::setControlFont(const QFont &font)
{
    m_font = font;
    applyFontToSurface();
    announce(QStringLiteral("Font"));
    paintHandling();
}

void UserButton::setFontBold(bool on)
{
    m_fontBold = on;
    m_font.setBold(on);
    applyFontToSurface();
    paintHandling();
}

void UserButton::setFontItalic(bool on)
{
    m_fontItalic = on;
    m_font.setItalic(on);
    applyFontToSurface();
    paintHandling();
}

void UserButton::setFontName(const QString &name)
{
    m_fontName = name;
    m_font.setFamilies({name});
    applyFontToSurface();
    paintHandling();
}

void UserButton::setFontSize(float points)
{
    m_fontSize = points;
    // A size of zero or less is recorded but leaves the font's point size unchanged.
    if (points > 0)
        m_font.setPointSizeF(points);
    applyFontToSurface();
    paintHandling();
}

void UserButton::setFontStrikethru(bool on)
{
    m_fontStrikethru = on;
    m_font.setStrikeOut(on);
    applyFontToSurface();
    paintHandling();
}

void UserButton::setFontUnderline(bool on)
{
    m_fontUnderline = on;
    m_font.setUnderline(on);
    applyFontToSurface();
    paintHandling();
}

void UserButton::setForeColor(qint64 colour)
{
    m_foreColor = colour;
    announce(QStringLiteral("ForeColor"));
    paintHandling();
}

void UserButton::setHotTracking(bool on)
{
    m_hotTracking = on;
    announce(QStringLiteral("HotTracking"));
    paintHandling();
}

void UserButton::setKey(const QString &key)
{
    m_key = key;
    announce(QStringLiteral("Key"));
}

void UserButton::setMaskColor(qint64 colour)
{
    m_maskColor = colour;
    announce(QStringLiteral("MaskColor"));
}

void UserButton::setPicture(const StdPicture &picture)
{
    m_picture = picture;
    announce(QStringLiteral("Picture"));
    paintHandling();
}

void UserButton::setHoverPicture(const StdPicture &picture)
{
    m_hoverPicture = picture;
    announce(QStringLiteral("HoverPicture"));
    paintHandling();
}

void UserButton::setDownPicture(const StdPicture &picture)
{
    m_downPicture = picture;
    announce(QStringLiteral("DownPicture"));
    paintHandling();
}

void UserButton::setDisabledPicture(const StdPicture &picture)
{
    m_disabledPicture = picture;
    announce(QStringLiteral("DisabledPicture"));
    paintHandling();
}

void UserButton::setPictureAlignment(int alignment)
{
    m_pictureAlignment = alignment;
    announce(QStringLiteral("PictureAlignment"));
    paintHandling();
}

void UserButton::setPlaySounds(int value)
{
    // Any nonzero value turns sounds on.
    m_playSounds = value != 0;
    announce(QStringLiteral("PlaySounds"));
}

void UserButton::setRightToLeft(bool on)
{
    m_rightToLeft = on;
    announce(QStringLiteral("RightToLeft"));
}

void UserButton::setSelected(bool on)
{
    m_selected = on;
    // Raising the button puts it above its siblings.
    if (on)
        raise();
}

void UserButton::setStyleNumber(int style)
{
    m_style = style;
    announce(QStringLiteral("Style"));
}

void UserButton::setToolTipText(const QString &text)
{
    m_toolTipText = text;
    // The widget's own tooltip is set as well, which keeps paintHandling's sync check from
    // changing it back.
    setToolTip(text);
    announce(QStringLiteral("TooltipText"));
}

void UserButton::setUseMaskColor(bool on)
{
    m_useMaskColor = on;
    announce(QStringLiteral("UseMaskColor"));
}

// ------------------------------------------------------------ design

