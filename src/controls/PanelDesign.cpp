// The panel's design: read from and written to a property bag.

#include "Panel.h"
#include "PictureBox.h"
#include "PropertyBag.h"
#include "SystemColors.h"
#include "Twips.h"
#include "modControlEvents.h"
#include "clsGraphicHelper.h"
#include "modCaption.h"

#include <QApplication>
#include <QBitmap>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <cmath>

void Panel::ReadProperties(const PropertyBag &bag)
{
    auto read = [&bag](const char *key, const QVariant &def) { return bag.ReadProperty(QString::fromLatin1(key), def); };
    m_alignment = read("Alignment", 7).toInt();
    m_alignmentCushion = read("AlignmentCushion", 3).toInt();
    m_appearance = read("Appearance", 2).toInt();
    m_autoSize = read("AutoSize", 0).toInt();
    m_backColor = read("BackColor", qint64(0x8000000F)).toLongLong();
    m_bevelIntensity = read("BevelIntensity", 20).toInt();
    m_bevelWidth = read("BevelWidth", 3).toInt();
    m_borderColor = read("BorderColor", qint64(0x8000000F)).toLongLong();
    m_caption = read("Caption", QString()).toString();
    m_useMnemonic = read("UseMnemonic", true).toBool();
    m_wordEllipsis = read("WordEllipsis", false).toBool();
    setAccessibleName(CaptionReading(m_caption, !m_useMnemonic));
    m_captionAreaBackColor = read("CaptionAreaBackColor", qint64(0x80000005)).toLongLong();
    m_captionStyle = read("CaptionStyle", 0).toInt();
    m_colouriseMode = read("ColouriseMode", 0).toInt();
    m_controlId = read("ControlID", QString()).toString();
    m_controlStyle = read("ControlStyle", 0).toInt();
    setFocusPolicy(m_controlStyle == 1 ? Qt::StrongFocus : Qt::NoFocus);
    {
        const QSignalBlocker quiet(this);
        SetEnabled(read("Enabled", true).toBool());
    }
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    m_font = read("Font", ambient).value<QFont>();
    m_foreColor = read("ForeColor", qint64(0x80000012)).toLongLong();
    m_gradientAngle = read("GradientAngle", 0.0).toDouble();
    m_gradientBlendMode = read("GradientBlendMode", 0).toInt();
    m_gradientColor1 = read("GradientColor1", qint64(0x8000000F)).toLongLong();
    m_gradientColor2 = read("GradientColor2", qint64(0x8000000F)).toLongLong();
    m_gradientRepetitions = read("GradientRepetitions", 1.0).toDouble();
    m_gradientType = read("GradientType", 0).toInt();
    loadPointer(read("MousePointer", 0).toInt(), read("MouseIcon", QPixmap()).value<QPixmap>());
    loadDropMode(read("OLEDropMode", 0).toInt());
    m_picture = read("Picture", QVariant()).value<StdPicture>();
    m_rightToLeft = read("RightToLeft", false).toBool();
    m_style = read("Style", 0).toInt();
    m_useClassicBorders = read("UseClassicBorders", false).toBool();
    DetectContainerScale();
    fullRedraw();
}

void Panel::WriteProperties(PropertyBag &bag) const
{
    auto write = [&bag](const char *key, const QVariant &value, const QVariant &def) {
        bag.WriteProperty(QString::fromLatin1(key), value, def);
    };
    const bool ownColours = m_colouriseMode != 1;
    write("Alignment", m_alignment, 7);
    write("AlignmentCushion", m_alignmentCushion, 3);
    write("Appearance", m_appearance, 2);
    write("AutoSize", m_autoSize, 0);
    if (ownColours)
        write("BackColor", m_backColor, qint64(0x8000000F));
    write("BevelIntensity", m_bevelIntensity, 20);
    write("BevelWidth", m_bevelWidth, 3);
    if (ownColours)
        write("BorderColor", m_borderColor, qint64(0x8000000F));
    write("Caption", m_caption, QString());
    write("UseMnemonic", m_useMnemonic, true);
    write("WordEllipsis", m_wordEllipsis, false);
    write("CaptionAreaBackColor", m_captionAreaBackColor, qint64(0x80000005));
    write("CaptionStyle", m_captionStyle, 0);
    write("ColouriseMode", m_colouriseMode, 0);
    write("ControlID", m_controlId, QString());
    write("ControlStyle", m_controlStyle, 0);
    write("Enabled", isEnabled(), true);
    write("Font", m_font, parentWidget() ? parentWidget()->font() : QApplication::font());
    write("ForeColor", m_foreColor, qint64(0x80000012));
    write("GradientAngle", m_gradientAngle, 0.0);
    write("GradientBlendMode", m_gradientBlendMode, 0);
    if (ownColours) {
        write("GradientColor1", m_gradientColor1, qint64(0x8000000F));
        write("GradientColor2", m_gradientColor2, qint64(0x8000000F));
    }
    write("GradientRepetitions", m_gradientRepetitions, 1.0);
    write("GradientType", m_gradientType, 0);
    write("MouseIcon", MouseIcon(), QVariant());
    write("MousePointer", MousePointer(), 0);
    write("OLEDropMode", OLEDropMode(), 0);
    if (!m_picture.isNull())
        write("Picture", QVariant::fromValue(m_picture), QVariant());
    write("RightToLeft", m_rightToLeft, false);
    write("Style", m_style, 0);
    write("UseClassicBorders", m_useClassicBorders, false);
}
