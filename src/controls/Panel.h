#pragma once

#include "DrawingSurface.h"
#include "StdPicture.h"
#include "modCaption.h"
#include "clsDrawGradient.h"

#include <QFont>
#include <QFontMetrics>
#include <QPixmap>
#include <QString>
#include "ControlBase.h"
#include "PropertyTable.h"

#include <QWidget>

#include <memory>
#include <optional>

class PropertyBag;
class QMimeData;
class clsGraphicHelper;

// The owner-drawn panel: a pane with a plain, gradient, picture or
// transparent background, a classic or blending border and a centred caption
// with an access key. It acts as a panel, a push button or a frame, and in
// colourise mode takes its colours from its container. Everything is drawn
// into the off-screen buffer picBackground (twips) and shown from there.
// Lengths are twips; colours are colour values (0x800000nn a system colour).
class Panel : public ControlBase
{
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);
    ~Panel() override;

    // ---- properties (the setters ignore values outside their range)
    int Alignment() const { return m_alignment; }
    void SetAlignment(int value);
    int AlignmentCushion() const { return m_alignmentCushion; }
    void SetAlignmentCushion(int value);
    int Appearance() const { return m_appearance; }
    void SetAppearance(int value);
    int AutoSize() const { return m_autoSize; }
    void SetAutoSize(int value);
    qint64 BackColor() const { return m_backColor; }
    void SetBackColor(qint64 colour);
    int BevelIntensity() const { return m_bevelIntensity; }
    void SetBevelIntensity(int value);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int value);
    qint64 BorderColor() const { return m_borderColor; }
    void SetBorderColor(qint64 colour);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // Off: the caption is shown as typed, an "&" is a character and sets no access key.
    bool UseMnemonic() const { return m_useMnemonic; }
    void SetUseMnemonic(bool use);
    // On: a caption too long for its area ends with "…" after its last whole word.
    bool WordEllipsis() const { return m_wordEllipsis; }
    // Shows the focus frame without the focus: the current one of a search's matches.
    bool Marked() const { return m_marked; }
    void SetMarked(bool marked);
    void SetWordEllipsis(bool on);
    qint64 CaptionAreaBackColor() const { return m_captionAreaBackColor; }
    void SetCaptionAreaBackColor(qint64 colour);
    float CaptionAreaLeft() const { return m_captionAreaLeft; }
    void SetCaptionAreaLeft(float twips) { m_captionAreaLeft = twips; }
    float CaptionAreaTop() const { return m_captionAreaTop; }
    void SetCaptionAreaTop(float twips) { m_captionAreaTop = twips; }
    float CaptionAreaWidth() const { return m_captionAreaWidth; }
    void SetCaptionAreaWidth(float twips) { m_captionAreaWidth = twips; }
    float CaptionAreaHeight() const { return m_captionAreaHeight; }
    void SetCaptionAreaHeight(float twips) { m_captionAreaHeight = twips; }
    bool CaptionAreaActivated() const { return m_captionAreaActivated; }
    void SetCaptionAreaActivated(bool on) { m_captionAreaActivated = on; }
    bool CaptionAreaVisible() const { return m_captionAreaVisible; }
    void SetCaptionAreaVisible(bool on);
    int CaptionStyle() const { return m_captionStyle; }
    void SetCaptionStyle(int value);
    int ColouriseMode() const { return m_colouriseMode; }
    void SetColouriseMode(int value);
    QString ControlID() const { return m_controlId; }
    void SetControlID(const QString &id);
    int ControlStyle() const { return m_controlStyle; }
    void SetControlStyle(int value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);
    QFont Font() const { return m_font; }
    void SetFont(const QFont &font);
    bool FontBold() const { return m_font.bold(); }
    void SetFontBold(bool on);
    bool FontItalic() const { return m_font.italic(); }
    void SetFontItalic(bool on);
    QString FontName() const { return m_font.family(); }
    void SetFontName(const QString &name);
    float FontSize() const { return static_cast<float>(m_font.pointSizeF()); }
    void SetFontSize(float points);
    bool FontStrikethru() const { return m_font.strikeOut(); }
    void SetFontStrikethru(bool on);
    bool FontUnderline() const { return m_font.underline(); }
    void SetFontUnderline(bool on);
    qint64 ForeColor() const { return m_foreColor; }
    void SetForeColor(qint64 colour);
    double GradientAngle() const { return m_gradientAngle; }
    void SetGradientAngle(double degrees);
    int GradientBlendMode() const { return m_gradientBlendMode; }
    void SetGradientBlendMode(int value);
    qint64 GradientColor1() const { return m_gradientColor1; }
    void SetGradientColor1(qint64 colour);
    qint64 GradientColor2() const { return m_gradientColor2; }
    void SetGradientColor2(qint64 colour);
    double GradientRepetitions() const { return m_gradientRepetitions; }
    void SetGradientRepetitions(double value);
    int GradientType() const { return m_gradientType; }
    void SetGradientType(int value);
    const StdPicture &Picture() const { return m_picture; }
    void SetPicture(const StdPicture &picture);
    bool RightToLeft() const { return m_rightToLeft; }
    void SetRightToLeft(bool on);
    int Style() const { return m_style; }
    void SetStyle(int value);
    bool UseClassicBorders() const { return m_useClassicBorders; }
    void SetUseClassicBorders(bool on);
    // The buffer the panel is drawn into, standing in for its device context.
    DrawingSurface &hDC() { return m_background; }

    // ---- methods
    void Refresh() { RedrawPanel(false, false); }
    int GetControlsCount() const;

    // The two redraws; both end by showing the buffer.
    void RedrawPanel(bool bPressed, bool bFocus);
    void RepaintPanel(bool bFocus);
    // What the panel shows now (drawn first when a redraw is pending).
    QImage Image();

    // ---- design
    void ReadProperties(const PropertyBag &bag);
    // Every saved property: key, designed default, getter and setter.
    static const PropertyTable<Panel> &Properties();
    void WriteProperties(PropertyBag &bag) const;

signals:
    void Resize();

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
    enum class Pending { None, Light, Full };

    void fullRedraw() { requestRedraw(Pending::Full); }
    void lightRedraw() { requestRedraw(Pending::Light); }
    void requestRedraw(Pending kind);
    void flushRedraw();

    void drawPanel(bool full, bool bPressed, bool bFocus);
    void ClearBuffer();
    void ComputeBorderShades();
    void ColouriseFromContainer();
    void BuildGradientBackground();
    void PaintGradientBackground();
    void DrawPanelPicture();
    void DrawPanelBorder(bool bPressed);
    void DrawFocusFrame();
    void DrawCaption(bool bPressed);
    void FillCaptionArea(double x, double y, double w, double h);
    void ApplyTransparency();
    void CopyBufferToControl();
    void UpdateClientRect();
    void DetectContainerScale();
    void mouseEvent(QMouseEvent *event, int kind);
    void accessKeyPressed() override;

    DrawingSurface m_background;  // drawn into, then shown by the panel
    std::unique_ptr<clsDrawGradient> m_gradient;
    clsGraphicHelper *m_helper = nullptr;
    QImage m_shown;
    StdPicture m_cachedGradient;
    Pending m_pending = Pending::Full;
    bool m_pressed = false;
    bool m_hasFocusLook = false;
    bool m_marked = false;
    bool m_afterDoubleClick = false;  // the release that ends a double-click clicks nothing
    bool m_resizing = false;
    bool m_initialising = false;
    bool m_containerScale = false;
    int m_clientRight = 0;
    int m_clientBottom = 0;
    qint64 m_dark = 0, m_darkest = 0, m_light = 0, m_lightest = 0;
    CaptionCache m_captionLayout;  // measured when the caption, font or size change

    int m_alignment = 7;
    int m_alignmentCushion = 3;
    int m_appearance = 2;
    int m_autoSize = 0;
    qint64 m_backColor = 0x8000000F;
    int m_bevelIntensity = 20;
    int m_bevelWidth = 3;
    qint64 m_borderColor = 0x8000000F;
    QString m_caption;
    bool m_useMnemonic = true;
    bool m_wordEllipsis = false;
    qint64 m_captionAreaBackColor = 0x80000005;
    float m_captionAreaLeft = 0, m_captionAreaTop = 0, m_captionAreaWidth = 0, m_captionAreaHeight = 0;
    bool m_captionAreaActivated = false;
    bool m_captionAreaVisible = false;
    int m_captionStyle = 0;
    int m_colouriseMode = 0;
    QString m_controlId;
    int m_controlStyle = 0;
    QFont m_font;
    qint64 m_foreColor = 0x80000012;
    double m_gradientAngle = 0;
    int m_gradientBlendMode = 0;
    qint64 m_gradientColor1 = 0x8000000F;
    qint64 m_gradientColor2 = 0x8000000F;
    double m_gradientRepetitions = 1;
    int m_gradientType = 0;
    StdPicture m_picture;
    bool m_rightToLeft = false;
    int m_style = 0;
    bool m_useClassicBorders = false;
};
