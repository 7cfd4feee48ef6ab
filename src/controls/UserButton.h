#pragma once

#include "GdiTypes.h"
#include "DrawingSurface.h"
#include "StdPicture.h"
#include "modCaption.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QVector>
#include "ControlBase.h"
#include "PropertyTable.h"

#include <QWidget>

class PictureBox;
class PropertyBag;
class QMimeData;

// The owner-drawn push button of the note window's toolbar: a caption with
// an access key, a picture per state (normal, hover, pressed, disabled), a
// three-dimensional border, a plain, tiled or shaded background, and an
// outline cut to a figure. Hover is followed from the mouse's enter, leave
// and move events. Lengths are twips; colours are colour values.
class UserButton : public ControlBase
{
    Q_OBJECT
public:
    // The system colours a new button is designed with.
    static constexpr qint64 kButtonFace = 0x8000000F;
    static constexpr qint64 kButtonText = 0x80000012;

    explicit UserButton(QWidget *parent = nullptr);
    ~UserButton() override;

    // ---- properties
    int Appearance() const { return m_appearance; }
    void SetAppearance(int value);
    qint64 BackColor() const { return m_backColor; }
    void SetBackColor(qint64 colour);
    const StdPicture &BackgroundPicture() const { return m_backgroundPicture; }
    void SetBackgroundPicture(const StdPicture &picture);
    int BackgroundStyle() const { return m_backgroundStyle; }
    void SetBackgroundStyle(int style);
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int style);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool on);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    qint64 CaptionAreaBackColor() const { return m_captionAreaBackColor; }
    void SetCaptionAreaBackColor(qint64 colour);
    float CaptionAreaLeft() const { return m_captionAreaLeft; }
    void SetCaptionAreaLeft(float v) { m_captionAreaLeft = v; }
    float CaptionAreaTop() const { return m_captionAreaTop; }
    void SetCaptionAreaTop(float v) { m_captionAreaTop = v; }
    float CaptionAreaWidth() const { return m_captionAreaWidth; }
    void SetCaptionAreaWidth(float v) { m_captionAreaWidth = v; }
    float CaptionAreaHeight() const { return m_captionAreaHeight; }
    void SetCaptionAreaHeight(float v) { m_captionAreaHeight = v; }
    bool CaptionAreaActivated() const { return m_captionAreaActivated; }
    void SetCaptionAreaActivated(bool on) { m_captionAreaActivated = on; }
    bool CaptionAreaVisible() const { return m_captionAreaVisible; }
    void SetCaptionAreaVisible(bool on);
    QString ControlID() const { return m_controlId; }
    void SetControlID(const QString &id);
    bool Default() const { return m_default; }
    void SetDefault(bool on)
    {
        m_default = on;
        announce(QStringLiteral("Default"));
    }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);
    int Figure() const { return m_figure; }
    void SetFigure(int figure);
    QFont Font() const { return m_font; }
    void SetFont(const QFont &font);
    // Reading gives what was last set through the same property, not the font's attribute.
    bool FontBold() const { return m_fontBold; }
    void SetFontBold(bool on);
    bool FontItalic() const { return m_fontItalic; }
    void SetFontItalic(bool on);
    QString FontName() const { return m_fontName; }
    void SetFontName(const QString &name);
    float FontSize() const { return m_fontSize; }
    void SetFontSize(float points);
    bool FontStrikethru() const { return m_fontStrikethru; }
    void SetFontStrikethru(bool on);
    bool FontUnderline() const { return m_fontUnderline; }
    void SetFontUnderline(bool on);
    qint64 ForeColor() const { return m_foreColor; }
    void SetForeColor(qint64 colour);
    bool HotTracking() const { return m_hotTracking; }
    void SetHotTracking(bool on);
    QString Key() const { return m_key; }
    void SetKey(const QString &key);
    bool LockAppearance() const { return m_lockAppearance; }
    void SetLockAppearance(bool on) { m_lockAppearance = on; }
    qint64 MaskColor() const { return m_maskColor; }
    void SetMaskColor(qint64 colour);
    const StdPicture &Picture() const { return m_picture; }
    void SetPicture(const StdPicture &picture);
    const StdPicture &HoverPicture() const { return m_hoverPicture; }
    void SetHoverPicture(const StdPicture &picture);
    const StdPicture &DownPicture() const { return m_downPicture; }
    void SetDownPicture(const StdPicture &picture);
    const StdPicture &DisabledPicture() const { return m_disabledPicture; }
    void SetDisabledPicture(const StdPicture &picture);
    int PictureAlignment() const { return m_pictureAlignment; }
    void SetPictureAlignment(int alignment);
    bool PlaySounds() const { return m_playSounds; }
    void SetPlaySounds(int value);
    bool RightToLeft() const { return m_rightToLeft; }
    void SetRightToLeft(bool on);
    bool Selected() const { return m_selected; }
    void SetSelected(bool on);
    int Style() const { return m_style; }
    void SetStyle(int style);
    QString ToolTipText() const { return m_toolTipText; }
    void SetToolTipText(const QString &text);
    bool UseMaskColor() const { return m_useMaskColor; }
    void SetUseMaskColor(bool on);
    bool Value() const { return m_value; }
    void SetValue(bool on) { m_value = on; }
    // The surface everything is drawn on.
    PictureBox &hDC() { return *m_picContainer; }
    // The colour the focus frame shows in, while it is shown.
    bool FocusFrameShown() const;
    qint64 FocusFrameColor() const { return m_focusFrameColor; }

    // ---- methods
    void Refresh();
    void AboutBox();
    // The click sequence: pressed look, sound, Click, normal look.
    void PerformClick();
    void RedrawButton(bool bPressed);
    // What the button shows now.
    QImage Image() const;

    // 50:50 mix of two colour values, channel by channel, as their raw numbers.
    static qint64 BlendColors(qint64 c1, qint64 c2);

    // ---- design
    void ReadProperties(const PropertyBag &bag);
    // Every saved property: key, designed default, getter and setter.
    static const PropertyTable<UserButton> &Properties();
    void WriteProperties(PropertyBag &bag) const;

signals:
    void MouseMoveIn();
    void MouseMoveOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // The second click of a double-click is no click: a command runs once.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Look { Normal, Hover, Down };

    void paintHandling();
    void DrawButtonBorder(bool bPressed);
    void DrawButtonCaption(bool bPressed);
    void DrawCaptionAreaFrame(double x, double y, double w, double h);
    void BuildButtonRegion();
    void LoadBackgroundPicture();
    void showStatePicture(Look look);
    void ShowNormalPicture() { showStatePicture(Look::Normal); }
    void ShowHoverPicture() { showStatePicture(Look::Hover); }
    void ShowDownPicture() { showStatePicture(Look::Down); }
    void accessKeyPressed() override;
    // The working surface sized to a picture, holding it.
    void fitTemp(const StdPicture &picture);  // its key, and Escape when Cancel is set
    void updateAccessKeys();
    void moveOutside(const QPointF &at, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    bool plainLook() const;
    void applyFontToSurface();

    PictureBox *m_picContainer = nullptr;
    DrawingSurface m_temp;            // a state or background picture on its own
    DrawingSurface m_tempBackground;  // the background picture tiled over the button
    QWidget *m_shapeSelected = nullptr;

    bool m_mouseDown = false;
    bool m_loading = false;
    bool m_painting = false;
    bool m_regionDirty = true;
    Look m_look = Look::Normal;
    struct BorderPoint
    {
        double x, y;  // twips
        qint64 colour;
    };
    QVector<BorderPoint> m_borderPoints;
    CaptionCache m_captionLayout;  // measured when the caption, font or size change
    qint64 m_focusFrameColor = 0x80000010;
    QPointF m_lastMouse;

    int m_appearance = 0;
    qint64 m_backColor = 0x8000000F;
    StdPicture m_backgroundPicture;
    int m_backgroundStyle = 0;
    int m_borderStyle = 0;
    bool m_cancel = false;
    QString m_caption;
    qint64 m_captionAreaBackColor = 0;
    float m_captionAreaLeft = 0, m_captionAreaTop = 0, m_captionAreaWidth = 0, m_captionAreaHeight = 0;
    bool m_captionAreaActivated = false;
    bool m_captionAreaVisible = false;
    QString m_controlId;
    bool m_default = false;
    int m_figure = 0;
    QFont m_font;
    bool m_fontBold = false, m_fontItalic = false, m_fontStrikethru = false, m_fontUnderline = false;
    QString m_fontName;
    float m_fontSize = 0;
    qint64 m_foreColor = 0x80000012;
    bool m_hotTracking = false;
    QString m_key;
    bool m_lockAppearance = false;
    qint64 m_maskColor = 0xC0C0C0;
    StdPicture m_picture, m_hoverPicture, m_downPicture, m_disabledPicture;
    int m_pictureAlignment = 0;
    bool m_playSounds = false;
    bool m_rightToLeft = false;
    bool m_selected = false;
    int m_style = 0;
    QString m_toolTipText;
    bool m_useMaskColor = false;
    bool m_value = false;
};
