// The button's design: read from and written to a property bag.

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
#include <QShortcut>

void UserButton::ReadProperties(const PropertyBag &bag)
{
    m_loading = true;
    const QSignalBlocker quiet(this);
    auto read = [&bag](const char *key, const QVariant &def) { return bag.ReadProperty(QString::fromLatin1(key), def); };
    m_appearance = read("Appearance", 1).toInt();
    m_backColor = read("BackColor", kButtonFace).toLongLong();
    m_picContainer->SetBackColor(m_backColor);
    SetBackgroundPicture(read("BackgroundPicture", QVariant()).value<StdPicture>());
    m_backgroundStyle = read("BackgroundStyle", 0).toInt();
    SetBorderStyle(read("BorderStyle", 1).toInt());
    m_cancel = read("Cancel", false).toBool();
    m_caption = read("Caption", QString()).toString();
    m_captionAreaBackColor = read("CaptionAreaBackColor", kButtonFace).toLongLong();
    m_controlId = read("ControlID", QString()).toString();
    m_default = read("Default", false).toBool();
    setEnabled(read("Enabled", true).toBool());
    m_figure = read("Figure", 0).toInt();
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    m_font = read("Font", ambient).value<QFont>();
    applyFontToSurface();
    m_foreColor = read("ForeColor", kButtonText).toLongLong();
    m_hotTracking = read("HotTracking", false).toBool();
    m_maskColor = read("MaskColor", qint64(0xC0C0C0)).toLongLong();
    SetMouseIcon(read("MouseIcon", QPixmap()).value<QPixmap>());
    SetMousePointer(read("MousePointer", 0).toInt());
    SetPicture(read("Picture", QVariant()).value<StdPicture>());
    SetHoverPicture(read("HoverPicture", QVariant()).value<StdPicture>());
    SetDownPicture(read("DownPicture", QVariant()).value<StdPicture>());
    SetDisabledPicture(read("DisabledPicture", QVariant()).value<StdPicture>());
    m_pictureAlignment = read("PictureAlignment", 0).toInt();
    m_playSounds = read("PlaySounds", false).toBool();
    m_rightToLeft = read("RightToLeft", false).toBool();
    m_style = read("Style", 0).toInt();
    m_toolTipText = read("TooltipText", QString()).toString();
    m_useMaskColor = read("UseMaskColor", false).toBool();
    LoadBackgroundPicture();
    m_loading = false;
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

void UserButton::WriteProperties(PropertyBag &bag) const
{
    auto write = [&bag](const char *key, const QVariant &value, const QVariant &def) {
        bag.WriteProperty(QString::fromLatin1(key), value, def);
    };
    write("Appearance", m_appearance, 1);
    write("BackColor", m_backColor, kButtonFace);
    if (!m_backgroundPicture.isNull())
        write("BackgroundPicture", QVariant::fromValue(m_backgroundPicture), QVariant());
    write("BackgroundStyle", m_backgroundStyle, 0);
    write("BorderStyle", m_borderStyle, 1);
    write("Cancel", m_cancel, false);
    write("Caption", m_caption, QString());
    write("CaptionAreaBackColor", m_captionAreaBackColor, kButtonFace);
    write("ControlID", m_controlId, QString());
    write("Default", m_default, false);
    write("Enabled", isEnabled(), true);
    write("Figure", m_figure, 0);
    write("Font", m_font, parentWidget() ? parentWidget()->font() : QApplication::font());
    write("ForeColor", m_foreColor, kButtonText);
    write("HotTracking", m_hotTracking, false);
    write("MaskColor", m_maskColor, qint64(0xC0C0C0));
    write("MouseIcon", MouseIcon(), QVariant());
    write("MousePointer", MousePointer(), 0);
    for (const auto &[key, picture] : {std::pair{"Picture", &m_picture}, std::pair{"HoverPicture", &m_hoverPicture},
                                       std::pair{"DownPicture", &m_downPicture},
                                       std::pair{"DisabledPicture", &m_disabledPicture}})
        if (!picture->isNull())
            write(key, QVariant::fromValue(*picture), QVariant());
    write("PictureAlignment", m_pictureAlignment, 0);
    write("PlaySounds", m_playSounds, false);
    write("RightToLeft", m_rightToLeft, false);
    write("Style", m_style, 0);
    write("TooltipText", m_toolTipText, QString());
    write("UseMaskColor", m_useMaskColor, false);
}
