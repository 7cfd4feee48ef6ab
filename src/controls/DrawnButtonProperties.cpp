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

struct DrawnButton::Fields
{
    using B = DrawnButton;
    static void paint(B &b) { b.paintHandling(); }

    static constexpr auto backgroundPicture = memberProperty<&B::m_backgroundPicture>("BackgroundPicture", paint);
    static constexpr auto backgroundStyle = memberProperty<&B::m_backgroundStyle>("BackgroundStyle", paint);
    static constexpr auto borderStyle = memberProperty<&B::m_borderStyle>("BorderStyle", [](B &b) {
        b.m_picContainer->setProperty("frame", b.m_borderStyle != 0 && b.m_borderStyle != 1);
        b.paintHandling();
    });
    static constexpr auto cancel = memberProperty<&B::m_cancel>("Cancel", [](B &b) { b.updateAccessKeys(); });
    static constexpr auto captionAreaBackColor = memberProperty<&B::m_captionAreaBackColor>("CaptionAreaBackColor", paint);
    static constexpr auto controlId = memberProperty<&B::m_controlId>("ControlID");
    static constexpr auto isDefault = memberProperty<&B::m_default>("Default");
    // Asked on every keystroke of the note window: a state it has already costs no repaint.
    static constexpr auto enabled = ControlProperty<B, bool>{
        "Enabled", [](const B &b) { return b.isEnabled(); }, [](B &b, const bool &on) { b.setEnabled(on); }, paint,
        [](const B &b, const bool &on) { return on != b.isEnabled(); }};
    static constexpr auto figure = memberProperty<&B::m_figure>("Figure", [](B &b) {
        b.m_regionDirty = true;
        b.buildButtonRegion();
        b.paintHandling();
    });
    static constexpr auto foreColor = memberProperty<&B::m_foreColor>("ForeColor", paint);
    static constexpr auto hotTracking = memberProperty<&B::m_hotTracking>("HotTracking", paint);
    static constexpr auto key = memberProperty<&B::m_key>("Key");
    static constexpr auto maskColor = memberProperty<&B::m_maskColor>("MaskColor");
    static constexpr auto picture = memberProperty<&B::m_picture>("Picture", paint);
    static constexpr auto hoverPicture = memberProperty<&B::m_hoverPicture>("HoverPicture", paint);
    static constexpr auto downPicture = memberProperty<&B::m_downPicture>("DownPicture", paint);
    static constexpr auto disabledPicture = memberProperty<&B::m_disabledPicture>("DisabledPicture", paint);
    static constexpr auto pictureAlignment = memberProperty<&B::m_pictureAlignment>("PictureAlignment", paint);
    static constexpr auto playSounds = memberProperty<&B::m_playSounds>("PlaySounds");
    static constexpr auto rightToLeft = memberProperty<&B::m_rightToLeft>("RightToLeft");
    static constexpr auto style = memberProperty<&B::m_style>("Style");
    static constexpr auto toolTipText =
        memberProperty<&B::m_toolTipText>("TooltipText", [](B &b) { b.setToolTip(b.m_toolTipText); });
    static constexpr auto useMaskColor = memberProperty<&B::m_useMaskColor>("UseMaskColor");
};

void DrawnButton::commonChanged(Common which)
{
    switch (which) {
    case Common::Appearance:
        break;
    case Common::BackColor:
        m_picContainer->setBackColor(backColor());
        paintHandling();
        break;
    case Common::Caption:
        setAccessibleName(captionReading(caption()));
        updateAccessKeys();
        paintHandling();
        break;
    case Common::Font:
        applyFontToSurface();
        paintHandling();
        break;
    }
}

void DrawnButton::applyFontToSurface()
{
    m_picContainer->hDC().selectObject(controlFont());
}

void DrawnButton::setBackgroundPicture(const Picture &picture) { changeProperty(Fields::backgroundPicture, picture); }
void DrawnButton::setBackgroundStyle(int style) { changeProperty(Fields::backgroundStyle, style); }
void DrawnButton::setBorderStyle(int style) { changeProperty(Fields::borderStyle, style); }
void DrawnButton::setCancel(bool on) { changeProperty(Fields::cancel, on); }
void DrawnButton::setCaptionAreaBackColor(qint64 colour) { changeProperty(Fields::captionAreaBackColor, colour); }
void DrawnButton::setControlId(const QString &id) { changeProperty(Fields::controlId, id); }
void DrawnButton::setDefault(bool on) { changeProperty(Fields::isDefault, on); }
void DrawnButton::enable(bool enabled) { changeProperty(Fields::enabled, enabled); }
void DrawnButton::setFigure(int figure) { changeProperty(Fields::figure, figure); }
void DrawnButton::setForeColor(qint64 colour) { changeProperty(Fields::foreColor, colour); }
void DrawnButton::setHotTracking(bool on) { changeProperty(Fields::hotTracking, on); }
void DrawnButton::setKey(const QString &key) { changeProperty(Fields::key, key); }
void DrawnButton::setMaskColor(qint64 colour) { changeProperty(Fields::maskColor, colour); }
void DrawnButton::setPicture(const Picture &picture) { changeProperty(Fields::picture, picture); }
void DrawnButton::setHoverPicture(const Picture &picture) { changeProperty(Fields::hoverPicture, picture); }
void DrawnButton::setDownPicture(const Picture &picture) { changeProperty(Fields::downPicture, picture); }
void DrawnButton::setDisabledPicture(const Picture &picture) { changeProperty(Fields::disabledPicture, picture); }
void DrawnButton::setPictureAlignment(int alignment) { changeProperty(Fields::pictureAlignment, alignment); }
void DrawnButton::setPlaySounds(int value) { changeProperty(Fields::playSounds, value != 0); }
void DrawnButton::setRightToLeft(bool on) { changeProperty(Fields::rightToLeft, on); }
void DrawnButton::setStyleNumber(int style) { changeProperty(Fields::style, style); }
void DrawnButton::setToolTipText(const QString &text) { changeProperty(Fields::toolTipText, text); }
void DrawnButton::setUseMaskColor(bool on) { changeProperty(Fields::useMaskColor, on); }

// The parts of the font announce nothing, and read back what they were last set to.
void DrawnButton::setFontBold(bool on)
{
    m_fontBold = on;
    keptFont().setBold(on);
    commonChanged(Common::Font);
}

void DrawnButton::setFontItalic(bool on)
{
    m_fontItalic = on;
    keptFont().setItalic(on);
    commonChanged(Common::Font);
}

void DrawnButton::setFontName(const QString &name)
{
    m_fontName = name;
    keptFont().setFamilies({name});
    commonChanged(Common::Font);
}

void DrawnButton::setFontSize(float points)
{
    m_fontSize = points;
    if (points > 0)
        keptFont().setPointSizeF(points);
    commonChanged(Common::Font);
}

void DrawnButton::setFontStrikethru(bool on)
{
    m_fontStrikethru = on;
    keptFont().setStrikeOut(on);
    commonChanged(Common::Font);
}

void DrawnButton::setFontUnderline(bool on)
{
    m_fontUnderline = on;
    keptFont().setUnderline(on);
    commonChanged(Common::Font);
}

void DrawnButton::setCaptionAreaVisible(bool on)
{
    m_captionAreaVisible = on;
    paintHandling();
}

void DrawnButton::setSelected(bool on)
{
    m_selected = on;
    if (on)
        raise();
}

const PropertyTable<DrawnButton> &DrawnButton::properties()
{
    using B = DrawnButton;
    using F = Fields;
    using C = DrawnControl::Fields;
    static const PropertyTable<DrawnButton> table = {
        savedProperty<B>(C::appearance, 1),
        savedProperty<B>(C::backColor, SystemColors::kButtonFace),
        savedProperty<B>(F::backgroundPicture, Picture()),
        savedProperty<B>(F::backgroundStyle, 0),
        savedProperty<B>(F::borderStyle, 1),
        savedProperty<B>(F::cancel, false),
        savedProperty<B>(C::caption, QString()),
        savedProperty<B>(F::captionAreaBackColor, SystemColors::kButtonFace),
        savedProperty<B>(F::controlId, QString()),
        savedProperty<B>(F::isDefault, false),
        savedProperty<B>(F::enabled, true),
        savedProperty<B>(F::figure, 0),
        savedProperty<B>(C::font, std::function<QVariant(const B &)>(hostFont)),
        savedProperty<B>(F::foreColor, SystemColors::kButtonText),
        savedProperty<B>(F::hotTracking, false),
        savedProperty<B>(F::maskColor, 0xC0C0C0),
        savedProperty<B>(C::mouseIcon, QPixmap()),
        savedProperty<B>(C::mousePointer, 0),
        savedProperty<B>(F::picture, Picture()),
        savedProperty<B>(F::hoverPicture, Picture()),
        savedProperty<B>(F::downPicture, Picture()),
        savedProperty<B>(F::disabledPicture, Picture()),
        savedProperty<B>(F::pictureAlignment, 0),
        savedProperty<B>(F::playSounds, false),
        savedProperty<B>(F::rightToLeft, false),
        savedProperty<B>(F::style, 0),
        savedProperty<B>(F::toolTipText, QString()),
        savedProperty<B>(F::useMaskColor, false),
    };
    return table;
}
