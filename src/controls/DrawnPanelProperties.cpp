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
    template <int Low, int High = INT_MAX>
    static bool within(const P &, const int &v)
    {
        return v >= Low && v <= High;
    }
    // In colourise mode the container decides the colours.
    static bool ownColours(const P &p, const qint64 &) { return p.m_colouriseMode == 0; }
    static void light(P &p) { p.lightRedraw(); }
    static void full(P &p) { p.fullRedraw(); }
    static void gradient(P &p)
    {
        if (p.m_style == 1)
            p.fullRedraw();
    }
    static void bevel(P &p)
    {
        if (p.appearance() == 6 || p.appearance() == 7)
            p.lightRedraw();
    }
    // The access key goes with the caption, not with its drawing.
    static void captionKeys(P &p)
    {
        p.setAccessibleName(captionReading(p.caption(), !p.m_useMnemonic));
        p.setAccessKeys(captionAccessKey(p.caption(), !p.m_useMnemonic));
        p.lightRedraw();
    }
    // A part of the font, announced under its own key.
    template <class T, T (QFont::*Get)() const, void (QFont::*Set)(T)>
    static constexpr ControlProperty<P, T> fontPart(const char *key)
    {
        return {key, [](const P &p) { return (p.controlFont().*Get)(); },
                [](P &p, const T &v) { (p.keptFont().*Set)(v); }, light};
    }

    static constexpr auto alignment = memberProperty<&P::m_alignment>("Alignment", light);
    static constexpr auto alignmentCushion = memberProperty<&P::m_alignmentCushion>("AlignmentCushion", light, within<0>);
    static constexpr auto autoSize = memberProperty<&P::m_autoSize>("AutoSize", [](P &p) {
        QResizeEvent again(p.size(), p.size());
        p.resizeEvent(&again);
    }, within<0, 2>);
    static constexpr auto bevelIntensity = memberProperty<&P::m_bevelIntensity>("BevelIntensity", bevel, within<0>);
    static constexpr auto bevelWidth = memberProperty<&P::m_bevelWidth>("BevelWidth", bevel, within<0>);
    static constexpr auto borderColor = memberProperty<&P::m_borderColor>("BorderColor", [](P &p) {
        p.computeBorderShades();
        if (p.m_useClassicBorders)
            p.lightRedraw();
    }, ownColours);
    static constexpr auto useMnemonic = memberProperty<&P::m_useMnemonic>("UseMnemonic", captionKeys);
    static constexpr auto wordEllipsis = memberProperty<&P::m_wordEllipsis>("WordEllipsis", light);
    static constexpr auto captionAreaBackColor = memberProperty<&P::m_captionAreaBackColor>("CaptionAreaBackColor", light);
    static constexpr auto captionStyle = memberProperty<&P::m_captionStyle>("CaptionStyle", light, within<0, 5>);
    static constexpr auto colouriseMode = memberProperty<&P::m_colouriseMode>("ColouriseMode", [](P &p) {
        if (p.m_style == 1) {
            p.fullRedraw();
        } else {
            p.computeBorderShades();
            p.lightRedraw();
        }
    }, within<0, 1>);
    static constexpr auto controlId = memberProperty<&P::m_controlId>("ControlID");
    static constexpr auto controlStyle = memberProperty<&P::m_controlStyle>("ControlStyle", [](P &p) {
        // Only the button style takes the focus.
        p.setFocusPolicy(p.m_controlStyle == 1 ? Qt::StrongFocus : Qt::NoFocus);
        p.fullRedraw();
    }, within<0, 2>);
    static constexpr auto enabled = ControlProperty<P, bool>{"Enabled", [](const P &p) { return p.isEnabled(); },
                                                      [](P &p, const bool &on) { p.setEnabled(on); }, [](P &p) {
                                                          if (p.m_controlStyle == 1)
                                                              p.fullRedraw();
                                                      }};
    static inline const auto fontBold = fontPart<bool, &QFont::bold, &QFont::setBold>("FontBold");
    static inline const auto fontItalic = fontPart<bool, &QFont::italic, &QFont::setItalic>("FontItalic");
    static inline const auto fontStrikethru = fontPart<bool, &QFont::strikeOut, &QFont::setStrikeOut>("FontStrikethrough");
    static inline const auto fontUnderline = fontPart<bool, &QFont::underline, &QFont::setUnderline>("FontUnderline");
    static constexpr auto fontName = ControlProperty<P, QString>{"FontName", [](const P &p) { return p.controlFont().family(); },
                                                          [](P &p, const QString &name) { p.keptFont().setFamilies({name}); },
                                                          light};
    static constexpr auto fontSize = ControlProperty<P, float>{
        "FontSize", [](const P &p) { return static_cast<float>(p.controlFont().pointSizeF()); },
        [](P &p, const float &points) { p.keptFont().setPointSizeF(points); }, light,
        [](const P &, const float &points) { return points > 0; }};
    static constexpr auto foreColor = memberProperty<&P::m_foreColor>("ForeColor", light);
    static constexpr auto gradientAngle = memberProperty<&P::m_gradientAngle>("GradientAngle", gradient);
    static constexpr auto gradientBlendMode = memberProperty<&P::m_gradientBlendMode>("GradientBlendMode", full, within<0, 1>);
    static constexpr auto gradientColor1 = memberProperty<&P::m_gradientColor1>("GradientColor1", gradient, ownColours);
    static constexpr auto gradientColor2 = memberProperty<&P::m_gradientColor2>("GradientColor2", gradient, ownColours);
    static constexpr auto gradientRepetitions = memberProperty<&P::m_gradientRepetitions>(
        "GradientRepetitions", full, [](const P &, const double &v) { return v >= 1 && v <= 45; });
    static constexpr auto gradientType = memberProperty<&P::m_gradientType>("GradientType", full, within<0, 2>);
    static constexpr auto picture = memberProperty<&P::m_picture>("Picture", [](P &p) {
        if (p.m_style == 2)
            p.lightRedraw();
    });
    static constexpr auto rightToLeft = memberProperty<&P::m_rightToLeft>("RightToLeft");
    static constexpr auto style = memberProperty<&P::m_style>("Style", full, within<0, 3>);
    static constexpr auto useClassicBorders = memberProperty<&P::m_useClassicBorders>("UseClassicBorders", light);
};

void DrawnPanel::commonChanged(Common which)
{
    switch (which) {
    case Common::BackColor:
        m_background.setBackColor(backColor());
        if (m_style == 0 || m_style == 2 || m_style == 3)
            lightRedraw();
        break;
    case Common::Caption:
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
    return value >= 0 && value <= 7;
}

void DrawnPanel::setMarked(bool marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    lightRedraw();
}

void DrawnPanel::setCaptionAreaVisible(bool on)
{
    m_captionAreaVisible = on;
    lightRedraw();
}

void DrawnPanel::setAlignment(int value) { changeProperty(Fields::alignment, value); }
void DrawnPanel::setAlignmentCushion(int value) { changeProperty(Fields::alignmentCushion, value); }
void DrawnPanel::setAutoSize(int value) { changeProperty(Fields::autoSize, value); }
void DrawnPanel::setBevelIntensity(int value) { changeProperty(Fields::bevelIntensity, value); }
void DrawnPanel::setBevelWidth(int value) { changeProperty(Fields::bevelWidth, value); }
void DrawnPanel::setBorderColor(qint64 colour) { changeProperty(Fields::borderColor, colour); }
void DrawnPanel::setUseMnemonic(bool use) { changeProperty(Fields::useMnemonic, use); }
void DrawnPanel::setWordEllipsis(bool on) { changeProperty(Fields::wordEllipsis, on); }
void DrawnPanel::setCaptionAreaBackColor(qint64 colour) { changeProperty(Fields::captionAreaBackColor, colour); }
void DrawnPanel::setCaptionStyle(int value) { changeProperty(Fields::captionStyle, value); }
void DrawnPanel::setColouriseMode(int value) { changeProperty(Fields::colouriseMode, value); }
void DrawnPanel::setControlId(const QString &id) { changeProperty(Fields::controlId, id); }
void DrawnPanel::setControlStyle(int value) { changeProperty(Fields::controlStyle, value); }
void DrawnPanel::enable(bool enabled) { changeProperty(Fields::enabled, enabled); }
void DrawnPanel::setFontBold(bool on) { changeProperty(Fields::fontBold, on); }
void DrawnPanel::setFontItalic(bool on) { changeProperty(Fields::fontItalic, on); }
void DrawnPanel::setFontName(const QString &name) { changeProperty(Fields::fontName, name); }
void DrawnPanel::setFontSize(float points) { changeProperty(Fields::fontSize, points); }
void DrawnPanel::setFontStrikethru(bool on) { changeProperty(Fields::fontStrikethru, on); }
void DrawnPanel::setFontUnderline(bool on) { changeProperty(Fields::fontUnderline, on); }
void DrawnPanel::setForeColor(qint64 colour) { changeProperty(Fields::foreColor, colour); }
void DrawnPanel::setGradientAngle(double degrees) { changeProperty(Fields::gradientAngle, degrees); }
void DrawnPanel::setGradientBlendMode(int value) { changeProperty(Fields::gradientBlendMode, value); }
void DrawnPanel::setGradientColor1(qint64 colour) { changeProperty(Fields::gradientColor1, colour); }
void DrawnPanel::setGradientColor2(qint64 colour) { changeProperty(Fields::gradientColor2, colour); }
void DrawnPanel::setGradientRepetitions(double value) { changeProperty(Fields::gradientRepetitions, value); }
void DrawnPanel::setGradientType(int value) { changeProperty(Fields::gradientType, value); }
void DrawnPanel::setPicture(const Picture &picture) { changeProperty(Fields::picture, picture); }
void DrawnPanel::setRightToLeft(bool on) { changeProperty(Fields::rightToLeft, on); }
void DrawnPanel::setStyleNumber(int value) { changeProperty(Fields::style, value); }
void DrawnPanel::setUseClassicBorders(bool on) { changeProperty(Fields::useClassicBorders, on); }

const PropertyTable<DrawnPanel> &DrawnPanel::properties()
{
    using P = DrawnPanel;
    using F = Fields;
    using B = DrawnControl::Fields;
    // Left out of a design while the panel takes its colours from its host.
    const auto own = [](PropertyEntry<P> e) {
        e.saved = [](const P &p) { return p.colouriseMode() != 1; };
        return e;
    };
    static const PropertyTable<DrawnPanel> table = {
        savedProperty<P>(F::alignment, 7),
        savedProperty<P>(F::alignmentCushion, 3),
        savedProperty<P>(B::appearance, 2),
        savedProperty<P>(F::autoSize, 0),
        own(savedProperty<P>(B::backColor, SystemColors::kButtonFace)),
        savedProperty<P>(F::bevelIntensity, 20),
        savedProperty<P>(F::bevelWidth, 3),
        own(savedProperty<P>(F::borderColor, SystemColors::kButtonFace)),
        savedProperty<P>(B::caption, QString()),
        savedProperty<P>(F::useMnemonic, true),
        savedProperty<P>(F::wordEllipsis, false),
        savedProperty<P>(F::captionAreaBackColor, SystemColors::kWindowBackground),
        savedProperty<P>(F::captionStyle, 0),
        savedProperty<P>(F::controlId, QString()),
        savedProperty<P>(F::controlStyle, 0),
        savedProperty<P>(F::enabled, true),
        savedProperty<P>(B::font, std::function<QVariant(const P &)>(hostFont)),
        savedProperty<P>(F::foreColor, SystemColors::kButtonText),
        savedProperty<P>(F::gradientAngle, 0.0),
        savedProperty<P>(F::gradientBlendMode, 0),
        own(savedProperty<P>(F::gradientColor1, SystemColors::kButtonFace)),
        own(savedProperty<P>(F::gradientColor2, SystemColors::kButtonFace)),
        savedProperty<P>(F::gradientRepetitions, 1.0),
        savedProperty<P>(F::gradientType, 0),
        savedProperty<P>(B::mouseIcon, QPixmap()),
        savedProperty<P>(B::mousePointer, 0),
        savedProperty<P>(B::dropMode, 0),
        savedProperty<P>(F::picture, Picture()),
        savedProperty<P>(F::rightToLeft, false),
        savedProperty<P>(F::style, 0),
        savedProperty<P>(F::useClassicBorders, false),
        // Last: a colourised panel takes its colours from the host, and refuses its own.
        savedProperty<P>(F::colouriseMode, 0),
    };
    return table;
}
