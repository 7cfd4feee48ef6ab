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

// ------------------------------------------------------------ property setters

void DrawnButton::applyFontToSurface()
{
    m_picContainer->hDC().selectObject(m_font);
}

void DrawnButton::setAppearance(int value)
{
    m_appearance = value;
    announce(QStringLiteral("Appearance"));
}

void DrawnButton::setBackColor(qint64 colour)
{
    m_backColor = colour;
    m_picContainer->setBackColor(colour);
    announce(QStringLiteral("BackColor"));
    paintHandling();
}

void DrawnButton::setBackgroundPicture(const Picture &picture)
{
    // Tiled into the buffer only when the size changes, as before.
    m_backgroundPicture = picture;
    announce(QStringLiteral("BackgroundPicture"));
    paintHandling();
}

void DrawnButton::setBackgroundStyle(int style)
{
    m_backgroundStyle = style;
    announce(QStringLiteral("BackgroundStyle"));
    paintHandling();
}

void DrawnButton::setBorderStyle(int style)
{
    m_borderStyle = style;
    m_picContainer->setProperty("frame", style != 0 && style != 1);
    announce(QStringLiteral("BorderStyle"));
    paintHandling();
}

void DrawnButton::setCancel(bool on)
{
    m_cancel = on;
    updateAccessKeys();
    announce(QStringLiteral("Cancel"));
}

void DrawnButton::setCaption(const QString &caption)
{
    m_caption = caption;
    setAccessibleName(captionReading(caption));
    updateAccessKeys();
    announce(QStringLiteral("Caption"));
    paintHandling();
}

void DrawnButton::setCaptionAreaBackColor(qint64 colour)
{
    m_captionAreaBackColor = colour;
    announce(QStringLiteral("CaptionAreaBackColor"));
    paintHandling();
}

void DrawnButton::setCaptionAreaVisible(bool on)
{
    m_captionAreaVisible = on;
    paintHandling();
}

void DrawnButton::setControlId(const QString &id)
{
    m_controlId = id;
    announce(QStringLiteral("ControlID"));
}

void DrawnButton::enable(bool enabled)
{
    // Asked on every keystroke of the note window: a state it has already costs no repaint.
    if (enabled == isEnabled())
        return;
    setEnabled(enabled);
    announce(QStringLiteral("Enabled"));
    paintHandling();
}

void DrawnButton::setFigure(int figure)
{
    m_figure = figure;
    m_regionDirty = true;
    buildButtonRegion();
    announce(QStringLiteral("Figure"));
    paintHandling();
}

void DrawnButton::setControlFont(const QFont &font)
{
    m_font = font;
    applyFontToSurface();
    announce(QStringLiteral("Font"));
    paintHandling();
}

void DrawnButton::setFontBold(bool on)
{
    m_fontBold = on;
    m_font.setBold(on);
    applyFontToSurface();
    paintHandling();
}

void DrawnButton::setFontItalic(bool on)
{
    m_fontItalic = on;
    m_font.setItalic(on);
    applyFontToSurface();
    paintHandling();
}

void DrawnButton::setFontName(const QString &name)
{
    m_fontName = name;
    m_font.setFamilies({name});
    applyFontToSurface();
    paintHandling();
}

void DrawnButton::setFontSize(float points)
{
    m_fontSize = points;
    if (points > 0)
        m_font.setPointSizeF(points);
    applyFontToSurface();
    paintHandling();
}

void DrawnButton::setFontStrikethru(bool on)
{
    m_fontStrikethru = on;
    m_font.setStrikeOut(on);
    applyFontToSurface();
    paintHandling();
}

void DrawnButton::setFontUnderline(bool on)
{
    m_fontUnderline = on;
    m_font.setUnderline(on);
    applyFontToSurface();
    paintHandling();
}

void DrawnButton::setForeColor(qint64 colour)
{
    m_foreColor = colour;
    announce(QStringLiteral("ForeColor"));
    paintHandling();
}

void DrawnButton::setHotTracking(bool on)
{
    m_hotTracking = on;
    announce(QStringLiteral("HotTracking"));
    paintHandling();
}

void DrawnButton::setKey(const QString &key)
{
    m_key = key;
    announce(QStringLiteral("Key"));
}

void DrawnButton::setMaskColor(qint64 colour)
{
    m_maskColor = colour;
    announce(QStringLiteral("MaskColor"));
}

void DrawnButton::setPicture(const Picture &picture)
{
    m_picture = picture;
    announce(QStringLiteral("Picture"));
    paintHandling();
}

void DrawnButton::setHoverPicture(const Picture &picture)
{
    m_hoverPicture = picture;
    announce(QStringLiteral("HoverPicture"));
    paintHandling();
}

void DrawnButton::setDownPicture(const Picture &picture)
{
    m_downPicture = picture;
    announce(QStringLiteral("DownPicture"));
    paintHandling();
}

void DrawnButton::setDisabledPicture(const Picture &picture)
{
    m_disabledPicture = picture;
    announce(QStringLiteral("DisabledPicture"));
    paintHandling();
}

void DrawnButton::setPictureAlignment(int alignment)
{
    m_pictureAlignment = alignment;
    announce(QStringLiteral("PictureAlignment"));
    paintHandling();
}

void DrawnButton::setPlaySounds(int value)
{
    m_playSounds = value != 0;
    announce(QStringLiteral("PlaySounds"));
}

void DrawnButton::setRightToLeft(bool on)
{
    m_rightToLeft = on;
    announce(QStringLiteral("RightToLeft"));
}

void DrawnButton::setSelected(bool on)
{
    m_selected = on;
    if (on)
        raise();
}

void DrawnButton::setStyleNumber(int style)
{
    m_style = style;
    announce(QStringLiteral("Style"));
}

void DrawnButton::setToolTipText(const QString &text)
{
    m_toolTipText = text;
    setToolTip(text);
    announce(QStringLiteral("TooltipText"));
}

void DrawnButton::setUseMaskColor(bool on)
{
    m_useMaskColor = on;
    announce(QStringLiteral("UseMaskColor"));
}
