#pragma once

#include "controls/CaptionLayout.h"
#include "controls/DrawingSurface.h"
#include "controls/DrawnControl.h"
#include "controls/PropertyTable.h"
#include "platform/gui/PaintTypes.h"
#include "platform/gui/Picture.h"
#include "platform/gui/SystemColors.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

class PictureBox;
class PropertyBag;
class QMimeData;

// The owner-drawn push button of the note window's toolbar: a caption with
// an access key, a picture per state (normal, hover, pressed, disabled), a
// three-dimensional border, a plain, tiled or shaded background, and an
// outline cut to a figure. Hover is followed from the mouse's enter, leave
// and move events. Lengths are twips; colours are colour values.
class DrawnButton : public DrawnControl
{
    Q_OBJECT
public:
    explicit DrawnButton(QWidget *parent = nullptr);
    ~DrawnButton() override;

    // ---- properties
    const Picture &backgroundPicture() const { return m_backgroundPicture; }
    void setBackgroundPicture(const Picture &picture);
    int backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(int style);
    int borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    bool cancel() const { return m_cancel; }
    void setCancel(bool on);
    qint64 captionAreaBackColor() const { return m_captionAreaBackColor; }
    void setCaptionAreaBackColor(qint64 colour);
    float captionAreaLeft() const { return m_captionAreaLeft; }
    void setCaptionAreaLeft(float v) { m_captionAreaLeft = v; }
    float captionAreaTop() const { return m_captionAreaTop; }
    void setCaptionAreaTop(float v) { m_captionAreaTop = v; }
    float captionAreaWidth() const { return m_captionAreaWidth; }
    void setCaptionAreaWidth(float v) { m_captionAreaWidth = v; }
    float captionAreaHeight() const { return m_captionAreaHeight; }
    void setCaptionAreaHeight(float v) { m_captionAreaHeight = v; }
    bool captionAreaActivated() const { return m_captionAreaActivated; }
    void setCaptionAreaActivated(bool on) { m_captionAreaActivated = on; }
    bool captionAreaVisible() const { return m_captionAreaVisible; }
    void setCaptionAreaVisible(bool on);
    QString controlId() const { return m_controlId; }
    void setControlId(const QString &id);
    bool isDefault() const { return m_default; }
    void setDefault(bool on);
    bool enabled() const { return isEnabled(); }
    void enable(bool enabled);
    int figure() const { return m_figure; }
    void setFigure(int figure);
    // Reading gives what was last set through the same property, not the font's attribute.
    bool fontBold() const { return m_fontBold; }
    void setFontBold(bool on);
    bool fontItalic() const { return m_fontItalic; }
    void setFontItalic(bool on);
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name);
    float fontSize() const { return m_fontSize; }
    void setFontSize(float points);
    bool fontStrikethru() const { return m_fontStrikethru; }
    void setFontStrikethru(bool on);
    bool fontUnderline() const { return m_fontUnderline; }
    void setFontUnderline(bool on);
    qint64 foreColor() const { return m_foreColor; }
    void setForeColor(qint64 colour);
    bool hotTracking() const { return m_hotTracking; }
    void setHotTracking(bool on);
    QString key() const { return m_key; }
    void setKey(const QString &key);
    bool lockAppearance() const { return m_lockAppearance; }
    void setLockAppearance(bool on) { m_lockAppearance = on; }
    qint64 maskColor() const { return m_maskColor; }
    void setMaskColor(qint64 colour);
    const Picture &picture() const { return m_picture; }
    void setPicture(const Picture &picture);
    const Picture &hoverPicture() const { return m_hoverPicture; }
    void setHoverPicture(const Picture &picture);
    const Picture &downPicture() const { return m_downPicture; }
    void setDownPicture(const Picture &picture);
    const Picture &disabledPicture() const { return m_disabledPicture; }
    void setDisabledPicture(const Picture &picture);
    int pictureAlignment() const { return m_pictureAlignment; }
    void setPictureAlignment(int alignment);
    bool playSounds() const { return m_playSounds; }
    void setPlaySounds(int value);
    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool on);
    bool selected() const { return m_selected; }
    void setSelected(bool on);
    int styleNumber() const { return m_style; }
    void setStyleNumber(int style);
    QString toolTipText() const { return m_toolTipText; }
    void setToolTipText(const QString &text);
    bool useMaskColor() const { return m_useMaskColor; }
    void setUseMaskColor(bool on);
    bool value() const { return m_value; }
    void setValue(bool on) { m_value = on; }
    // The colour the focus frame shows in, while it is shown.
    bool focusFrameShown() const;
    qint64 focusFrameColor() const { return m_focusFrameColor; }

    // ---- methods
    void refresh();
    void aboutBox();
    // The click sequence: pressed look, sound, Click, normal look.
    void performClick();
    bool pressable() const override { return isEnabled(); }
    void press() override { performClick(); }
    void redrawButton(bool pressed);
    // What the button shows now.
    QImage image() const;

    // 50:50 mix of two colour values, channel by channel, as their raw numbers.
    static qint64 blendColors(qint64 c1, qint64 c2);

    // ---- design
    void readProperties(const PropertyBag &bag);
    // Every saved property: key, designed default, getter and setter.
    static const PropertyTable<DrawnButton> &properties();
    void writeProperties(PropertyBag &bag) const;

signals:
    void mouseMoveIn();
    void mouseMoveOut();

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
    struct Fields;
    enum class Look { Normal, Hover, Down };

    void commonChanged(Common which) override;

    void paintHandling();
    void drawButtonBorder(bool pressed);
    void drawButtonCaption(bool pressed);
    void drawCaptionAreaFrame(double x, double y, double w, double h);
    void buildButtonRegion();
    void loadBackgroundPicture();
    void showStatePicture(Look look);
    void showNormalPicture() { showStatePicture(Look::Normal); }
    void showHoverPicture() { showStatePicture(Look::Hover); }
    void showDownPicture() { showStatePicture(Look::Down); }
    void accessKeyPressed() override;
    // The working surface sized to a picture, holding it.
    void fitTemp(const Picture &picture);  // its key, and Escape when Cancel is set
    void updateAccessKeys();
    void moveOutside(const QPointF &at, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    bool plainLook() const;
    void applyFontToSurface();

    PictureBox *m_container = nullptr;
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
    qint64 m_focusFrameColor = SystemColors::kButtonShadow;
    QPointF m_lastMouse;

    Picture m_backgroundPicture;
    int m_backgroundStyle = 0;
    int m_borderStyle = 0;
    bool m_cancel = false;
    qint64 m_captionAreaBackColor = 0;
    float m_captionAreaLeft = 0, m_captionAreaTop = 0, m_captionAreaWidth = 0, m_captionAreaHeight = 0;
    bool m_captionAreaActivated = false;
    bool m_captionAreaVisible = false;
    QString m_controlId;
    bool m_default = false;
    int m_figure = 0;
    bool m_fontBold = false, m_fontItalic = false, m_fontStrikethru = false, m_fontUnderline = false;
    QString m_fontName;
    float m_fontSize = 0;
    qint64 m_foreColor = SystemColors::kButtonText;
    bool m_hotTracking = false;
    QString m_key;
    bool m_lockAppearance = false;
    qint64 m_maskColor = 0xC0C0C0;
    Picture m_picture, m_hoverPicture, m_downPicture, m_disabledPicture;
    int m_pictureAlignment = 0;
    bool m_playSounds = false;
    bool m_rightToLeft = false;
    bool m_selected = false;
    int m_style = 0;
    QString m_toolTipText;
    bool m_useMaskColor = false;
    bool m_value = false;
};
