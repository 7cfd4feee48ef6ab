#pragma once

#include "controls/BorderPainter.h"
#include "controls/CaptionLayout.h"
#include "controls/DrawingCache.h"
#include "controls/DrawingSurface.h"
#include "controls/DrawnControl.h"
#include "controls/GradientPainter.h"
#include "controls/PropertyTable.h"
#include "platform/gui/Picture.h"
#include "platform/gui/SystemColors.h"

#include <QFont>
#include <QFontMetrics>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class PropertyBag;
class QMimeData;

// The owner-drawn panel: a pane with a plain, gradient, picture or
// transparent background, a classic or blending border and a centred caption
// with an access key. It acts as a panel, a push button or a frame, and in
// colourise mode takes its colours from its container. Everything is drawn
// into the off-screen buffer m_background (twips) and shown from there.
// Lengths are twips; colours are colour values (0x800000nn a system colour).
class DrawnPanel : public DrawnControl
{
    Q_OBJECT
    // Its element in a control array, under the name every control array's
    // index has (the language file's keys carry it); none outside an array.
    // Kept as a plain value: a dynamic property costs each folder a table.
    Q_PROPERTY(QVariant index READ arrayIndex WRITE setArrayIndex)
public:
    explicit DrawnPanel(QWidget *parent = nullptr);
    // A panel with every saved property of design, as reading design's bag
    // would set them, copied as plain values: a wall's folders copy one
    // design without a setter, a bag look-up and a variant for each property.
    DrawnPanel(QWidget *parent, const DrawnPanel &design);
    ~DrawnPanel() override;

    QVariant arrayIndex() const { return m_arrayIndex < 0 ? QVariant() : QVariant(m_arrayIndex); }
    void setArrayIndex(const QVariant &index) { m_arrayIndex = index.isValid() ? index.toInt() : -1; }

    // ---- properties (the setters ignore values outside their range)
    int alignment() const { return m_alignment; }
    void setAlignment(int value);
    int alignmentCushion() const { return m_alignmentCushion; }
    void setAlignmentCushion(int value);
    int autoSize() const { return m_autoSize; }
    void setAutoSize(int value);
    int bevelIntensity() const { return m_bevelIntensity; }
    void setBevelIntensity(int value);
    int bevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int value);
    qint64 borderColor() const { return m_borderColor; }
    void setBorderColor(qint64 colour);
    // Off: the caption is shown as typed, an "&" is a character and sets no access key.
    bool useMnemonic() const { return m_useMnemonic; }
    void setUseMnemonic(bool use);
    // On: a caption too long for its area ends with "…" after its last whole word.
    bool wordEllipsis() const { return m_wordEllipsis; }
    // Shows the focus frame without the focus: the current one of a search's matches.
    bool marked() const { return m_marked; }
    void setMarked(bool marked);
    void setWordEllipsis(bool on);
    qint64 captionAreaBackColor() const { return m_captionAreaBackColor; }
    void setCaptionAreaBackColor(qint64 colour);
    float captionAreaLeft() const { return m_captionAreaLeft; }
    void setCaptionAreaLeft(float twips) { m_captionAreaLeft = twips; }
    float captionAreaTop() const { return m_captionAreaTop; }
    void setCaptionAreaTop(float twips) { m_captionAreaTop = twips; }
    float captionAreaWidth() const { return m_captionAreaWidth; }
    void setCaptionAreaWidth(float twips) { m_captionAreaWidth = twips; }
    float captionAreaHeight() const { return m_captionAreaHeight; }
    void setCaptionAreaHeight(float twips) { m_captionAreaHeight = twips; }
    bool captionAreaActivated() const { return m_captionAreaActivated; }
    void setCaptionAreaActivated(bool on) { m_captionAreaActivated = on; }
    bool captionAreaVisible() const { return m_captionAreaVisible; }
    void setCaptionAreaVisible(bool on);
    int captionStyle() const { return m_captionStyle; }
    void setCaptionStyle(int value);
    int colouriseMode() const { return m_colouriseMode; }
    void setColouriseMode(int value);
    QString controlId() const { return m_controlId; }
    void setControlId(const QString &id);
    int controlStyle() const { return m_controlStyle; }
    void setControlStyle(int value);
    bool enabled() const { return isEnabled(); }
    void enable(bool enabled);
    bool fontBold() const { return controlFont().bold(); }
    void setFontBold(bool on);
    bool fontItalic() const { return controlFont().italic(); }
    void setFontItalic(bool on);
    QString fontName() const { return controlFont().family(); }
    void setFontName(const QString &name);
    float fontSize() const { return static_cast<float>(controlFont().pointSizeF()); }
    void setFontSize(float points);
    bool fontStrikethru() const { return controlFont().strikeOut(); }
    void setFontStrikethru(bool on);
    bool fontUnderline() const { return controlFont().underline(); }
    void setFontUnderline(bool on);
    qint64 foreColor() const { return m_foreColor; }
    void setForeColor(qint64 colour);
    double gradientAngle() const { return m_gradientAngle; }
    void setGradientAngle(double degrees);
    int gradientBlendMode() const { return m_gradientBlendMode; }
    void setGradientBlendMode(int value);
    qint64 gradientColor1() const { return m_gradientColor1; }
    void setGradientColor1(qint64 colour);
    qint64 gradientColor2() const { return m_gradientColor2; }
    void setGradientColor2(qint64 colour);
    double gradientRepetitions() const { return m_gradientRepetitions; }
    void setGradientRepetitions(double value);
    int gradientType() const { return m_gradientType; }
    void setGradientType(int value);
    const Picture &picture() const { return m_picture; }
    void setPicture(const Picture &picture);
    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool on);
    int styleNumber() const { return m_style; }
    void setStyleNumber(int value);
    bool useClassicBorders() const { return m_useClassicBorders; }
    void setUseClassicBorders(bool on);

    // ---- methods
    void refresh() { redrawPanel(false, false); }
    int getControlsCount() const;
    // A panel that acts as a button clicks.
    bool pressable() const override { return m_controlStyle == 1 && isEnabled(); }
    void press() override;

    // The two redraws; both end by showing the buffer.
    void redrawPanel(bool pressed, bool focused);
    void repaintPanel(bool focused);
    // What the panel shows now (drawn first when a redraw is pending).
    QImage image();
    // Draws a pending redraw now, so that the next paint only shows it.
    void drawPending();
    // Drops a drawing no paint showed, as a paint drops what it showed: drawn
    // again when next shown.
    void letGoOfDrawing();
    // Whether a redraw waits for the next paint, and whether a drawing is kept: what the two above change.
    bool redrawPending() const { return m_pending != Pending::None; }
    bool holdsDrawing() const { return !m_shown.isNull(); }
    // Draws its backdrop and measures its caption through a cache it shares
    // with panels of its kind (the wall's folders); none: all drawn here.
    void shareDrawings(std::shared_ptr<DrawingCache> cache);

    // ---- design
    void readProperties(const PropertyBag &bag);

    // Every saved property: key, designed default, getter and setter.
    static const PropertyTable<DrawnPanel> &properties();
    void writeProperties(PropertyBag &bag) const;

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Fields;
    enum class Pending { None, Light, Full };

    void copyDesignOf(const DrawnPanel &design);
    void commonChanged(Common which) override;
    bool acceptsAppearance(int value) const override;

    void fullRedraw() { requestRedraw(Pending::Full); }
    void lightRedraw() { requestRedraw(Pending::Light); }
    void requestRedraw(Pending kind);
    void flushRedraw();

    void drawPanel(bool full, bool pressed, bool focused);
    void drawBackdrop(bool full, const CaptionRequest &request);
    std::optional<PanelBackdrop> backdropKey(const CaptionRequest &request) const;
    int borderDrawn(bool pressed) const;
    void clearBuffer();
    void computeBorderShades();
    void colouriseFromContainer();
    void buildGradientBackground();
    void paintGradientBackground();
    void drawPanelPicture();
    void drawPanelBorder(bool pressed);
    void drawFocusFrame();
    CaptionRequest captionRequest(bool pressed);
    QRect captionAreaPixels(const QRectF &twips) const;
    void fillCaptionArea(const QRect &pixels);
    void applyTransparency();
    void copyBufferToControl();
    void updateClientRect();
    void mouseEvent(QMouseEvent *event, int kind);
    void accessKeyPressed() override;

    DrawingSurface m_background;  // drawn into, then shown by the panel
    std::unique_ptr<GradientPainter> m_gradient;
    BorderPainter m_borders;  // keeps nothing: one per panel costs nothing
    QImage m_shown;
    Picture m_cachedGradient;
    Pending m_pending = Pending::Full;
    bool m_pressed = false;
    bool m_hasFocusLook = false;
    bool m_marked = false;
    bool m_afterDoubleClick = false;  // the release that ends a double-click clicks nothing
    bool m_resizing = false;
    bool m_initialising = false;
    int m_clientRight = 0;
    int m_clientBottom = 0;
    qint64 m_dark = 0, m_darkest = 0, m_light = 0, m_lightest = 0;
    CaptionCache m_captionLayout;  // measured when the caption, font or size change
    std::shared_ptr<DrawingCache> m_drawings;

    int m_arrayIndex = -1;
    int m_alignment = 7;
    int m_alignmentCushion = 3;
    int m_autoSize = 0;
    int m_bevelIntensity = 20;
    int m_bevelWidth = 3;
    qint64 m_borderColor = SystemColors::kButtonFace;
    bool m_useMnemonic = true;
    bool m_wordEllipsis = false;
    qint64 m_captionAreaBackColor = SystemColors::kWindowBackground;
    float m_captionAreaLeft = 0, m_captionAreaTop = 0, m_captionAreaWidth = 0, m_captionAreaHeight = 0;
    bool m_captionAreaActivated = false;
    bool m_captionAreaVisible = false;
    int m_captionStyle = 0;
    int m_colouriseMode = 0;
    QString m_controlId;
    int m_controlStyle = 0;
    qint64 m_foreColor = SystemColors::kButtonText;
    double m_gradientAngle = 0;
    int m_gradientBlendMode = 0;
    qint64 m_gradientColor1 = SystemColors::kButtonFace;
    qint64 m_gradientColor2 = SystemColors::kButtonFace;
    double m_gradientRepetitions = 1;
    int m_gradientType = 0;
    Picture m_picture;
    bool m_rightToLeft = false;
    int m_style = 0;
    bool m_useClassicBorders = false;
};
