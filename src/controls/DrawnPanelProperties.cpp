/*
 * Describes every design property of the panel as an entry that pairs a getter and a setter with
 * an optional validity check and a follow-up action, mostly a light or full redraw. Each public
 * setter hands its value and entry to changeProperty. commonChanged handles the properties the
 * panel shares with the other drawn controls. properties() lists the entries with their saved
 * defaults. While ColouriseMode is 1, the colour entries refuse new values and are left out of a
 * saved design.
 */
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

struct DrawnPanel::Fields
{
    using P = DrawnPanel;
    // The range check for int properties, inclusive at both ends. High defaults to INT_MAX, so
    // within<0> rejects only negatives, while within<0, 2> accepts 0, 1 and 2.
    template <int Low, int High = INT_MAX>
    static bool within(const P &, const int &v)
    {
        return v >= Low && v <= High;
    }
    // In colourise mode the container decides the colours.
    static bool ownColours(const P &p, const qint64 &) { return p.m_colouriseMode == 0; }
    static void light(P &p) { p.lightRedraw(); }
    static void full(P &p) { p.fullRedraw(); }
    // Gradient angle and colour changes cause a full redraw only when Style is 1; in any other
    // style they repaint nothing.
    static void gradient(P &p)
    {
        if (p.m_style == 1)
            p.fullRedraw();
    }
    static void bevel(P &p)
    {
        // Bevel width and intensity cause a repaint only when Appearance is 6 or 7.
        if (p.appearance() == 6 || p.appearance() == 7)
            p.lightRedraw();
    }
    // The access key goes with the caption, not with its drawing.
    static void captionKeys(P &p)
    {
        // Both values are recomputed from the caption and the inverse of UseMnemonic. That way, a
        // caption change and a mnemonic change update the accessible name and the access keys
        // together.
        p.setAccessibleName(captionReading(p.caption(), !p.m_useMnemonic));
        p.setAccessKeys(captionAccessKey(p.caption(), !p.m_useMnemonic));
        p.lightRedraw();
    }
    // A part of the font, announced under its own key.
    template <class T, T (QFont::*Get)() const, void (QFont::*Set)(T)>
    static constexpr ControlProperty<P, T> fontPart(const char *key)
    {
        // The entry reads the part from controlFont() and writes it into keptFont(), so Get and
        // Set must be a matching QFont pair such as bold/setBold. Every font part repaints
        // lightly.
        return {key, [](const P &p) { return (p.controlFont().*Get)(); },
                [](P &p, const T &v) { (p.keptFont().*Set)(v); }, light};
    }

    static constexpr auto kAlignment = memberProperty<&P::m_alignment>("Alignment", light);
    static constexpr auto kAlignmentCushion = memberProperty<&P::m_alignmentCushion>("AlignmentCushion", light, within<0>);
    // Re-sending a resize event whose old and new sizes are equal lets the resize handling apply
    // the new AutoSize mode (0 to 2) without any real size change.
    static constexpr auto kAutoSize = memberProperty<&P::m_autoSize>("AutoSize", [](P &p) {
        QResizeEvent again(p.size(), p.size());
        p.resizeEvent(&again);
    }, within<0, 2>);
    static constexpr auto kBevelIntensity = memberProperty<&P::m_bevelIntensity>("BevelIntensity", bevel, within<0>);
    static constexpr auto kBevelWidth = memberProperty<&P::m_bevelWidth>("BevelWidth", bevel, within<0>);
    // The border shades are recomputed on every colour change but repainted only with classic
    // borders. Like the gradient colours, the value is refused while ColouriseMode is 1.
    static constexpr auto kBorderColor = memberProperty<&P::m_borderColor>("BorderColor", [](P &p) {
        p.computeBorderShades();
        if (p.m_useClassicBorders)
            p.lightRedraw();
    }, ownColours);
    static constexpr auto kUseMnemonic = memberProperty<&P::m_useMnemonic>("UseMnemonic", captionKeys);
    static constexpr auto kWordEllipsis = memberProperty<&P::m_wordEllipsis>("WordEllipsis", light);
    static constexpr auto kCaptionAreaBackColor = memberProperty<&P::m_captionAreaBackColor>("CaptionAreaBackColor", light);
    static constexpr auto kCaptionStyle = memberProperty<&P::m_captionStyle>("CaptionStyle", light, within<0, 5>);
    // Style 1 gets a full redraw. Other styles get recomputed border shades and a light redraw.
    static constexpr auto kColouriseMode = memberProperty<&P::m_colouriseMode>("ColouriseMode", [](P &p) {
        if (p.m_style == 1) {
            p.fullRedraw();
        } else {
            p.computeBorderShades();
            p.lightRedraw();
        }
    }, within<0, 1>);
    // ControlID and RightToLeft have no follow-up action, so changing them repaints nothing.
    static constexpr auto kControlId = memberProperty<&P::m_controlId>("ControlID");
    static constexpr auto kControlStyle = memberProperty<&P::m_controlStyle>("ControlStyle", [](P &p) {
        // Only the button style takes the focus.
        p.setFocusPolicy(p.m_controlStyle == 1 ? Qt::StrongFocus : Qt::NoFocus);
        p.fullRedraw();
    }, within<0, 2>);
    // QWidget stores the enabled state, not a member, so this entry wraps isEnabled and
    // setEnabled. Only the button style repaints on a change.
    static constexpr auto kEnabled = ControlProperty<P, bool>{"Enabled", [](const P &p) { return p.isEnabled(); },
                                                      [](P &p, const bool &on) { p.setEnabled(on); }, [](P &p) {
                                                          if (p.m_controlStyle == 1)
                                                              p.fullRedraw();
                                                      }};
    static inline const auto kFontBold = fontPart<bool, &QFont::bold, &QFont::setBold>("FontBold");
    static inline const auto kFontItalic = fontPart<bool, &QFont::italic, &QFont::setItalic>("FontItalic");
    static inline const auto kFontStrikethru = fontPart<bool, &QFont::strikeOut, &QFont::setStrikeOut>("FontStrikethrough");
    static inline const auto kFontUnderline = fontPart<bool, &QFont::underline, &QFont::setUnderline>("FontUnderline");
    // The name replaces the font's whole family list with a single entry.
    static constexpr auto kFontName = ControlProperty<P, QString>{"FontName", [](const P &p) { return p.controlFont().family(); },
                                                          [](P &p, const QString &name) { p.keptFont().setFamilies({name}); },
                                                          light};
    // Only positive point sizes pass, so 0 or a negative size is refused.
    static constexpr auto kFontSize = ControlProperty<P, float>{
        "FontSize", [](const P &p) { return static_cast<float>(p.controlFont().pointSizeF()); },
        [](P &p, const float &points) { p.keptFont().setPointSizeF(points); }, light,
        [](const P &, const float &points) { return points > 0; }};
    static constexpr auto kForeColor = memberProperty<&P::m_foreColor>("ForeColor", light);
    static constexpr auto kGradientAngle = memberProperty<&P::m_gradientAngle>("GradientAngle", gradient);
    static constexpr auto kGradientBlendMode = memberProperty<&P::m_gradientBlendMode>("GradientBlendMode", full, within<0, 1>);
    static constexpr auto kGradientColor1 = memberProperty<&P::m_gradientColor1>("GradientColor1", gradient, ownColours);
    static constexpr auto kGradientColor2 = memberProperty<&P::m_gradientColor2>("GradientColor2", gradient, ownColours);
    // The check accepts any double from 1 to 45 inclusive, so 2.5 passes and 0.5 fails.
    static constexpr auto kGradientRepetitions = memberProperty<&P::m_gradientRepetitions>(
        "GradientRepetitions", full, [](const P &, const double &v) { return v >= 1 && v <= 45; });
    static constexpr auto kGradientType = memberProperty<&P::m_gradientType>("GradientType", full, within<0, 2>);
    // Picture changes repaint only when Style is 2.
    static constexpr auto kPicture = memberProperty<&P::m_picture>("Picture", [](P &p) {
        if (p.m_style == 2)
            p.lightRedraw();
    });
    static constexpr auto kRightToLeft = memberProperty<&P::m_rightToLeft>("RightToLeft");
    // Style accepts 0 to 3 and always redraws fully.
    static constexpr auto kStyle = memberProperty<&P::m_style>("Style", full, within<0, 3>);
    static constexpr auto kUseClassicBorders = memberProperty<&P::m_useClassicBorders>("UseClassicBorders", light);
};

// Reacts to a change in a property the panel shares with the other drawn controls.
void DrawnPanel::commonChanged(Common which)
{
    switch (which) {
    case Common::BackColor:
        // The background helper's copy of the back colour is always updated. The repaint happens
        // only in styles 0, 2 and 3.
        m_background.setBackColor(backColor());
        if (m_style == 0 || m_style == 2 || m_style == 3)
            lightRedraw();
        break;
    case Common::Caption:
        // A caption change refreshes the accessible name and access keys, not just the drawing.
        Fields::captionKeys(*this);
        break;
    case Common::Appearance:
    case Common::Font:
        lightRedraw();
        break;
    }
}

bool DrawnPanel::acceptsAppearance(int value) const
{
    // Appearance accepts 0 to 7; 6 and 7 are the values the bevel entries repaint for.
    return value >= 0 && value <= 7;
}

void DrawnPanel::setMarked(bool marked)
{
    // Setting the same mark again does not repaint.
    if (marked == m_marked)
        return;
    m_marked = marked;
    lightRedraw();
}

void DrawnPanel::setCaptionAreaVisible(bool on)
{
    // Unlike setMarked, this always repaints, even when the value is unchanged.
    m_captionAreaVisible = on;
    lightRedraw();
}

// Each setter passes its value to changeProperty with the matching Fields entry, so ranges and
// follow-up actions are defined only once, above.
void DrawnPanel::setAlignment(int value) { changeProperty(Fields::kAlignment, value); }
void DrawnPanel::setAlignmentCushion(int value) { changeProperty(Fields::kAlignmentCushion, value); }
void DrawnPanel::setAutoSize(int value) { changeProperty(Fields::kAutoSize, value); }
void DrawnPanel::setBevelIntensity(int value) { changeProperty(Fields::kBevelIntensity, value); }
void DrawnPanel::setBevelWidth(int value) { changeProperty(Fields::kBevelWidth, value); }
void DrawnPanel::setBorderColor(qint64 colour) { changeProperty(Fields::kBorderColor, colour); }
void DrawnPanel::setUseMnemonic(bool use) { changeProperty(Fields::kUseMnemonic, use); }
void DrawnPanel::setWordEllipsis(bool on) { changeProperty(Fields::kWordEllipsis, on); }
void DrawnPanel::setCaptionAreaBackColor(qint64 colour) { changeProperty(Fields::kCaptionAreaBackColor, colour); }
void DrawnPanel::setCaptionStyle(int value) { changeProperty(Fields::kCaptionStyle, value); }
void DrawnPanel::setColouriseMode(int value) { changeProperty(Fields::kColouriseMode, value); }
void DrawnPanel::setControlId(const QString &id) { changeProperty(Fields::kControlId, id); }
void DrawnPanel::setControlStyle(int value) { changeProperty(Fields::kControlStyle, value); }
// This is named enable because QWidget::setEnabled is the raw setter that the Enabled entry itself
// calls.
void DrawnPanel::enable(bool enabled) { changeProperty(Fields::kEnabled, enabled); }
void DrawnPanel::setFontBold(bool on) { changeProperty(Fields::kFontBold, on); }
void DrawnPanel::setFontItalic(bool on) { changeProperty(Fields::kFontItalic, on); }
void DrawnPanel::setFontName(const QString &name) { changeProperty(Fields::kFontName, name); }
void DrawnPanel::setFontSize(float points) { changeProperty(Fields::kFontSize, points); }
void DrawnPanel::setFontStrikethru(bool on) { changeProperty(Fields::kFontStrikethru, on); }
void DrawnPanel::setFontUnderline(bool on) { changeProperty(Fields::kFontUnderline, on); }
void DrawnPanel::setForeColor(qint64 colour) { changeProperty(Fields::kForeColor, colour); }
void DrawnPanel::setGradientAngle(double degrees) { changeProperty(Fields::kGradientAngle, degrees); }
void DrawnPanel::setGradientBlendMode(int value) { changeProperty(Fields::kGradientBlendMode, value); }
void DrawnPanel::setGradientColor1(qint64 colour) { changeProperty(Fields::kGradientColor1, colour); }
void DrawnPanel::setGradientColor2(qint64 colour) { changeProperty(Fields::kGradientColor2, colour); }
void DrawnPanel::setGradientRepetitions(double value) { changeProperty(Fields::kGradientRepetitions, value); }
void DrawnPanel::setGradientType(int value) { changeProperty(Fields::kGradientType, value); }
void DrawnPanel::setPicture(const Picture &picture) { changeProperty(Fields::kPicture, picture); }
void DrawnPanel::setRightToLeft(bool on) { changeProperty(Fields::kRightToLeft, on); }
void DrawnPanel::setStyleNumber(int value) { changeProperty(Fields::kStyle, value); }
void DrawnPanel::setUseClassicBorders(bool on) { changeProperty(Fields::kUseClassicBorders, on); }

// Builds the table once, on the first call, as a function-local static. F holds the panel's own
// entries and B the ones shared with DrawnControl.
const PropertyTable<DrawnPanel> &DrawnPanel::properties()
{
    using P = DrawnPanel;
    using F = Fields;
    using B = DrawnControl::Fields;
    // Left out of a design while the panel takes its colours from its host.
    const auto own = [](PropertyEntry<P> e) {
        // While ColouriseMode is 1, an entry wrapped by own is marked as not saved.
        e.saved = [](const P &p) { return p.colouriseMode() != 1; };
        return e;
    };
    // The second argument of each savedProperty is its default value. BackColor, BorderColor and
    // both gradient colours are wrapped by own. The font's default is computed from hostFont for
    // each panel rather than fixed.
    static const PropertyTable<DrawnPanel> kTable = {
        savedProperty<P>(F::kAlignment, 7),
        savedProperty<P>(F::kAlignmentCushion, 3),
        savedProperty<P>(B::kAppearance, 2),
        savedProperty<P>(F::kAutoSize, 0),
        own(savedProperty<P>(B::kBackColor, SystemColors::kButtonFace)),
        savedProperty<P>(F::kBevelIntensity, 20),
        savedProperty<P>(F::kBevelWidth, 3),
        own(savedProperty<P>(F::kBorderColor, SystemColors::kButtonFace)),
        savedProperty<P>(B::kCaption, QString()),
        savedProperty<P>(F::kUseMnemonic, true),
        savedProperty<P>(F::kWordEllipsis, false),
        savedProperty<P>(F::kCaptionAreaBackColor, SystemColors::kWindowBackground),
        savedProperty<P>(F::kCaptionStyle, 0),
        savedProperty<P>(F::kControlId, QString()),
        savedProperty<P>(F::kControlStyle, 0),
        savedProperty<P>(F::kEnabled, true),
        savedProperty<P>(B::kFont, std::function<QVariant(const P &)>(hostFont)),
        savedProperty<P>(F::kForeColor, SystemColors::kButtonText),
        savedProperty<P>(F::kGradientAngle, 0.0),
        savedProperty<P>(F::kGradientBlendMode, 0),
        own(savedProperty<P>(F::kGradientColor1, SystemColors::kButtonFace)),
        own(savedProperty<P>(F::kGradientColor2, SystemColors::kButtonFace)),
        savedProperty<P>(F::kGradientRepetitions, 1.0),
        savedProperty<P>(F::kGradientType, 0),
        savedProperty<P>(B::kMouseIcon, QPixmap()),
        savedProperty<P>(B::kMousePointer, 0),
        savedProperty<P>(B::kDropMode, 0),
        savedProperty<P>(F::kPicture, Picture()),
        savedProperty<P>(F::kRightToLeft, false),
        savedProperty<P>(F::kStyle, 0),
        savedProperty<P>(F::kUseClassicBorders, false),
        // Last: a colourised panel takes its colours from the host, and refuses its own.
        savedProperty<P>(F::kColouriseMode, 0),
    };
    // Every call returns the same table.
    return kTable;
}
