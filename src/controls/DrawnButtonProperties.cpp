/*
 * Each property setter passes its Fields entry to changeProperty; the entry names the bag key and
 * the member, and holds the reaction to a change, such as repainting, rebuilding the outline
 * region or remaking the access keys. The shared appearance, back colour, caption and font come
 * back through commonChanged, which carries them to the picture box container and its drawing
 * surface. The font parts are the exception: they store their own value and edit the kept font
 * directly, then run the font reaction. properties() lists every saved property with its designed
 * default for reading and writing the design.
 */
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
    // The reaction of most entries that change what the button shows.
    static void paint(B &b) { b.paintHandling(); }

    static constexpr auto kBackgroundPicture = memberProperty<&B::m_backgroundPicture>("BackgroundPicture", paint);
    static constexpr auto kBackgroundStyle = memberProperty<&B::m_backgroundStyle>("BackgroundStyle", paint);
    static constexpr auto kBorderStyle = memberProperty<&B::m_borderStyle>("BorderStyle", [](B &b) {
        // The container is framed only for border styles other than 0 and 1.
        b.m_container->setProperty("frame", b.m_borderStyle != 0 && b.m_borderStyle != 1);
        b.paintHandling();
    });
    // The access keys are remade when Cancel changes.
    static constexpr auto kCancel = memberProperty<&B::m_cancel>("Cancel", [](B &b) { b.updateAccessKeys(); });
    static constexpr auto kCaptionAreaBackColor = memberProperty<&B::m_captionAreaBackColor>("CaptionAreaBackColor", paint);
    // Entries with no reaction function are only stored.
    static constexpr auto kControlId = memberProperty<&B::m_controlId>("ControlID");
    static constexpr auto kIsDefault = memberProperty<&B::m_default>("Default");
    // Asked on every keystroke of the note window: a state it has already costs no repaint.
    static constexpr auto kEnabled = ControlProperty<B, bool>{
        "Enabled", [](const B &b) { return b.isEnabled(); }, [](B &b, const bool &on) { b.setEnabled(on); }, paint,
        [](const B &b, const bool &on) { return on != b.isEnabled(); }};
    // The region is marked stale first, so the build recomputes the outline for the new figure.
    static constexpr auto kFigure = memberProperty<&B::m_figure>("Figure", [](B &b) {
        b.m_regionDirty = true;
        b.buildButtonRegion();
        b.paintHandling();
    });
    static constexpr auto kForeColor = memberProperty<&B::m_foreColor>("ForeColor", paint);
    static constexpr auto kHotTracking = memberProperty<&B::m_hotTracking>("HotTracking", paint);
    static constexpr auto kKey = memberProperty<&B::m_key>("Key");
    static constexpr auto kMaskColor = memberProperty<&B::m_maskColor>("MaskColor");
    static constexpr auto kPicture = memberProperty<&B::m_picture>("Picture", paint);
    static constexpr auto kHoverPicture = memberProperty<&B::m_hoverPicture>("HoverPicture", paint);
    static constexpr auto kDownPicture = memberProperty<&B::m_downPicture>("DownPicture", paint);
    static constexpr auto kDisabledPicture = memberProperty<&B::m_disabledPicture>("DisabledPicture", paint);
    static constexpr auto kPictureAlignment = memberProperty<&B::m_pictureAlignment>("PictureAlignment", paint);
    static constexpr auto kPlaySounds = memberProperty<&B::m_playSounds>("PlaySounds");
    static constexpr auto kRightToLeft = memberProperty<&B::m_rightToLeft>("RightToLeft");
    static constexpr auto kStyle = memberProperty<&B::m_style>("Style");
    static constexpr auto kToolTipText =
        memberProperty<&B::m_toolTipText>("TooltipText", [](B &b) { b.setToolTip(b.m_toolTipText); });
    static constexpr auto kUseMaskColor = memberProperty<&B::m_useMaskColor>("UseMaskColor");
};

// Appearance needs nothing here; back colour goes to the container, the caption renames the button
// for accessibility and remakes its access keys, and the font goes to the drawing surface; each of
// the last three also repaints.
void DrawnButton::commonChanged(Common which)
{
    switch (which) {
    case Common::Appearance:
        break;
    case Common::BackColor:
        m_container->setBackColor(backColor());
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
    // The container's canvas takes the control's font, so captions are measured and drawn in it.
    m_container->canvas().use(controlFont());
}

void DrawnButton::setBackgroundPicture(const Picture &picture) { changeProperty(Fields::kBackgroundPicture, picture); }
void DrawnButton::setBackgroundStyle(int style) { changeProperty(Fields::kBackgroundStyle, style); }
void DrawnButton::setBorderStyle(int style) { changeProperty(Fields::kBorderStyle, style); }
void DrawnButton::setCancel(bool on) { changeProperty(Fields::kCancel, on); }
void DrawnButton::setCaptionAreaBackColor(qint64 colour) { changeProperty(Fields::kCaptionAreaBackColor, colour); }
void DrawnButton::setControlId(const QString &id) { changeProperty(Fields::kControlId, id); }
void DrawnButton::setDefault(bool on) { changeProperty(Fields::kIsDefault, on); }
void DrawnButton::enable(bool enabled) { changeProperty(Fields::kEnabled, enabled); }
void DrawnButton::setFigure(int figure) { changeProperty(Fields::kFigure, figure); }
void DrawnButton::setForeColor(qint64 colour) { changeProperty(Fields::kForeColor, colour); }
void DrawnButton::setHotTracking(bool on) { changeProperty(Fields::kHotTracking, on); }
void DrawnButton::setKey(const QString &key) { changeProperty(Fields::kKey, key); }
void DrawnButton::setMaskColor(qint64 colour) { changeProperty(Fields::kMaskColor, colour); }
void DrawnButton::setPicture(const Picture &picture) { changeProperty(Fields::kPicture, picture); }
void DrawnButton::setHoverPicture(const Picture &picture) { changeProperty(Fields::kHoverPicture, picture); }
void DrawnButton::setDownPicture(const Picture &picture) { changeProperty(Fields::kDownPicture, picture); }
void DrawnButton::setDisabledPicture(const Picture &picture) { changeProperty(Fields::kDisabledPicture, picture); }
void DrawnButton::setPictureAlignment(int alignment) { changeProperty(Fields::kPictureAlignment, alignment); }
// Any non-zero number turns sounds on, so 2 reads back as true.
void DrawnButton::setPlaySounds(int value) { changeProperty(Fields::kPlaySounds, value != 0); }
void DrawnButton::setRightToLeft(bool on) { changeProperty(Fields::kRightToLeft, on); }
void DrawnButton::setStyleNumber(int style) { changeProperty(Fields::kStyle, style); }
void DrawnButton::setToolTipText(const QString &text) { changeProperty(Fields::kToolTipText, text); }
void DrawnButton::setUseMaskColor(bool on) { changeProperty(Fields::kUseMaskColor, on); }

// The parts of the font announce nothing, and read back what they were last set to.
void DrawnButton::setFontBold(bool on)
{
    // The stored flag, not the font, is what the getter returns.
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
    // A size of zero or less is stored and read back, while the font keeps its earlier size;
    // setting 0 after 10 reads 0 and still draws at 10 points.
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

// Set directly and repainted, without going through changeProperty.
void DrawnButton::setCaptionAreaVisible(bool on)
{
    m_captionAreaVisible = on;
    paintHandling();
}

// Selecting raises the button above its siblings; clearing the selection leaves the stacking order
// as it is.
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
    // Built once on first use and shared by all buttons; the second value of each row is the
    // designed default, and the font default is a function, so each button's default is its host's
    // font.
    static const PropertyTable<DrawnButton> kTable = {
        savedProperty<B>(C::kAppearance, 1),
        savedProperty<B>(C::kBackColor, SystemColors::kButtonFace),
        savedProperty<B>(F::kBackgroundPicture, Picture()),
        savedProperty<B>(F::kBackgroundStyle, 0),
        savedProperty<B>(F::kBorderStyle, 1),
        savedProperty<B>(F::kCancel, false),
        savedProperty<B>(C::kCaption, QString()),
        savedProperty<B>(F::kCaptionAreaBackColor, SystemColors::kButtonFace),
        savedProperty<B>(F::kControlId, QString()),
        savedProperty<B>(F::kIsDefault, false),
        savedProperty<B>(F::kEnabled, true),
        savedProperty<B>(F::kFigure, 0),
        savedProperty<B>(C::kFont, std::function<QVariant(const B &)>(hostFont)),
        savedProperty<B>(F::kForeColor, SystemColors::kButtonText),
        savedProperty<B>(F::kHotTracking, false),
        savedProperty<B>(F::kMaskColor, 0xC0C0C0),
        savedProperty<B>(C::kMouseIcon, QPixmap()),
        savedProperty<B>(C::kMousePointer, 0),
        savedProperty<B>(F::kPicture, Picture()),
        savedProperty<B>(F::kHoverPicture, Picture()),
        savedProperty<B>(F::kDownPicture, Picture()),
        savedProperty<B>(F::kDisabledPicture, Picture()),
        savedProperty<B>(F::kPictureAlignment, 0),
        savedProperty<B>(F::kPlaySounds, false),
        savedProperty<B>(F::kRightToLeft, false),
        savedProperty<B>(F::kStyle, 0),
        savedProperty<B>(F::kToolTipText, QString()),
        savedProperty<B>(F::kUseMaskColor, false),
    };
    return kTable;
}
