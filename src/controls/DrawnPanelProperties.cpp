#include "controls/DrawnPanel.h"
#include "controls/BorderPainter.h"
#include "controls/CaptionLayout.h"
#include "controls/EventCodes.h"
#include "controls/PictureBox.h"
#include "controls/PropertyBag.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"
#include <QApplication>
#include <QBitmap>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

// ------------------------------------------------------------ property setters

void DrawnPanel::setAlignment(int value)
{
    m_alignment = value;
    announce(QStringLiteral("Alignment"));
    lightRedraw();
}

void DrawnPanel::setAlignmentCushion(int value)
{
    if (value < 0)
        return;
    m_alignmentCushion = value;
    announce(QStringLiteral("AlignmentCushion"));
    lightRedraw();
}

void DrawnPanel::setAppearance(int value)
{
    if (value < 0 || value > 7)
        return;
    m_appearance = value;
    announce(QStringLiteral("Appearance"));
    lightRedraw();
}

void DrawnPanel::setAutoSize(int value)
{
    if (value < 0 || value > 2)
        return;
    m_autoSize = value;
    announce(QStringLiteral("AutoSize"));
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

void DrawnPanel::setBackColor(qint64 colour)
{
    m_backColor = colour;
    m_background.setBackColor(colour);
    announce(QStringLiteral("BackColor"));
    if (m_style == 0 || m_style == 2 || m_style == 3)
        lightRedraw();
}

void DrawnPanel::setBevelIntensity(int value)
{
    if (value < 0)
        return;
    m_bevelIntensity = value;
    announce(QStringLiteral("BevelIntensity"));
    if (m_appearance == 6 || m_appearance == 7)
        lightRedraw();
}

void DrawnPanel::setBevelWidth(int value)
{
    if (value < 0)
        return;
    m_bevelWidth = value;
    announce(QStringLiteral("BevelWidth"));
    if (m_appearance == 6 || m_appearance == 7)
        lightRedraw();
}

void DrawnPanel::setBorderColor(qint64 colour)
{
    // In colourise mode the container decides.
    if (m_colouriseMode != 0)
        return;
    m_borderColor = colour;
    computeBorderShades();
    announce(QStringLiteral("BorderColor"));
    if (m_useClassicBorders)
        lightRedraw();
}

void DrawnPanel::setCaption(const QString &caption)
{
    m_caption = caption;
    setAccessibleName(captionReading(caption, !m_useMnemonic));
    // The access key goes with the caption, not with its drawing.
    setAccessKeys(captionAccessKey(caption, !m_useMnemonic));
    announce(QStringLiteral("Caption"));
    lightRedraw();
}

void DrawnPanel::setUseMnemonic(bool use)
{
    m_useMnemonic = use;
    setAccessibleName(captionReading(m_caption, !m_useMnemonic));
    setAccessKeys(captionAccessKey(m_caption, !m_useMnemonic));
    announce(QStringLiteral("UseMnemonic"));
    lightRedraw();
}

void DrawnPanel::setMarked(bool marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    lightRedraw();
}

void DrawnPanel::setWordEllipsis(bool on)
{
    m_wordEllipsis = on;
    announce(QStringLiteral("WordEllipsis"));
    lightRedraw();
}

void DrawnPanel::setCaptionAreaBackColor(qint64 colour)
{
    m_captionAreaBackColor = colour;
    announce(QStringLiteral("CaptionAreaBackColor"));
    lightRedraw();
}

void DrawnPanel::setCaptionAreaVisible(bool on)
{
    m_captionAreaVisible = on;
    lightRedraw();
}

void DrawnPanel::setCaptionStyle(int value)
{
    if (value < 0 || value > 5)
        return;
    m_captionStyle = value;
    announce(QStringLiteral("CaptionStyle"));
    lightRedraw();
}

void DrawnPanel::setColouriseMode(int value)
{
    if (value < 0 || value > 1)
        return;
    m_colouriseMode = value;
    announce(QStringLiteral("ColouriseMode"));
    if (m_style == 1) {
        fullRedraw();
    } else {
        computeBorderShades();
        lightRedraw();
    }
}

void DrawnPanel::setControlId(const QString &id)
{
    m_controlId = id;
    announce(QStringLiteral("ControlID"));
}

void DrawnPanel::setControlStyle(int value)
{
    if (value < 0 || value > 2)
        return;
    m_controlStyle = value;
    // Only the button style takes the focus.
    setFocusPolicy(value == 1 ? Qt::StrongFocus : Qt::NoFocus);
    announce(QStringLiteral("ControlStyle"));
    fullRedraw();
}

void DrawnPanel::enable(bool enabled)
{
    setEnabled(enabled);
    announce(QStringLiteral("Enabled"));
    if (m_controlStyle == 1)
        fullRedraw();
}

void DrawnPanel::setControlFont(const QFont &font)
{
    m_font = font;
    announce(QStringLiteral("Font"));
    lightRedraw();
}

void DrawnPanel::setFontBold(bool on)
{
    m_font.setBold(on);
    announce(QStringLiteral("FontBold"));
    lightRedraw();
}

void DrawnPanel::setFontItalic(bool on)
{
    m_font.setItalic(on);
    announce(QStringLiteral("FontItalic"));
    lightRedraw();
}

void DrawnPanel::setFontName(const QString &name)
{
    m_font.setFamilies({name});
    announce(QStringLiteral("FontName"));
    lightRedraw();
}

void DrawnPanel::setFontSize(float points)
{
    if (points <= 0)
        return;
    m_font.setPointSizeF(points);
    announce(QStringLiteral("FontSize"));
    lightRedraw();
}

void DrawnPanel::setFontStrikethru(bool on)
{
    m_font.setStrikeOut(on);
    announce(QStringLiteral("FontStrikethrough"));
    lightRedraw();
}

void DrawnPanel::setFontUnderline(bool on)
{
    m_font.setUnderline(on);
    announce(QStringLiteral("FontUnderline"));
    lightRedraw();
}

void DrawnPanel::setForeColor(qint64 colour)
{
    m_foreColor = colour;
    announce(QStringLiteral("ForeColor"));
    lightRedraw();
}

void DrawnPanel::setGradientAngle(double degrees)
{
    m_gradientAngle = degrees;
    announce(QStringLiteral("GradientAngle"));
    if (m_style == 1)
        fullRedraw();
}

void DrawnPanel::setGradientBlendMode(int value)
{
    if (value < 0 || value > 1)
        return;
    m_gradientBlendMode = value;
    announce(QStringLiteral("GradientBlendMode"));
    fullRedraw();
}

void DrawnPanel::setGradientColor1(qint64 colour)
{
    if (m_colouriseMode != 0)
        return;
    m_gradientColor1 = colour;
    announce(QStringLiteral("GradientColor1"));
    if (m_style == 1)
        fullRedraw();
}

void DrawnPanel::setGradientColor2(qint64 colour)
{
    if (m_colouriseMode != 0)
        return;
    m_gradientColor2 = colour;
    announce(QStringLiteral("GradientColor2"));
    if (m_style == 1)
        fullRedraw();
}

void DrawnPanel::setGradientRepetitions(double value)
{
    if (!(value >= 1 && value <= 45))
        return;
    m_gradientRepetitions = value;
    announce(QStringLiteral("GradientRepetitions"));
    fullRedraw();
}

void DrawnPanel::setGradientType(int value)
{
    if (value < 0 || value > 2)
        return;
    m_gradientType = value;
    announce(QStringLiteral("GradientType"));
    fullRedraw();
}

void DrawnPanel::setPicture(const Picture &picture)
{
    m_picture = picture;
    announce(QStringLiteral("Picture"));
    if (m_style == 2)
        lightRedraw();
}

void DrawnPanel::setRightToLeft(bool on)
{
    m_rightToLeft = on;
    announce(QStringLiteral("RightToLeft"));
}

void DrawnPanel::setStyleNumber(int value)
{
    if (value < 0 || value > 3)
        return;
    m_style = value;
    announce(QStringLiteral("Style"));
    fullRedraw();
}

void DrawnPanel::setUseClassicBorders(bool on)
{
    m_useClassicBorders = on;
    announce(QStringLiteral("UseClassicBorders"));
    lightRedraw();
}
