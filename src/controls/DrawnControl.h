#pragma once

#include "controls/PropertyTable.h"

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QMimeData;
class QShortcut;

// What the owner-drawn controls (panel, button, text control) share: their
// events with parameters the host may change, the appearance, back colour,
// caption and font, the mouse pointer and its icon, the drop mode, and
// starting a drag. Every saved property's change is announced under its bag
// key. Access keys are shortcuts made when the caption changes, never while
// drawing.
class DrawnControl : public QWidget
{
    Q_OBJECT
public:
    explicit DrawnControl(QWidget *parent = nullptr);

    // Each control says what these show and which appearances it has.
    int appearance() const { return m_appearance; }
    void setAppearance(int value);
    qint64 backColor() const { return m_backColor; }
    void setBackColor(qint64 colour);
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);
    const QFont &controlFont() const { return m_font; }
    void setControlFont(const QFont &font);

    QPixmap mouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap &icon);
    // 0 default, 1 arrow, 2 cross, 3 I-beam, 11 hourglass, 99 the MouseIcon.
    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    // 1 accepts drops (dragHovering and dataDropped tell the host), 0 none.
    int dropMode() const { return m_dropMode; }
    void setDropMode(int mode);
    // Starts a drag of what the host puts into the data.
    void startDrag();
    // The access keys the caption set: Alt and each key (ESC for Escape) call accessKeyPressed.
    QString accessKeys() const { return m_accessKeys; }
    // Pressed from outside the mouse and keys (a screen reader's action), as a click would.
    virtual bool pressable() const { return false; }
    virtual void press() {}

signals:
    void click();
    void doubleClicked();
    void keyDown(int &keyCode, int &shift);
    void keyPress(int &keyAscii);
    void keyUp(int &keyCode, int &shift);
    void mouseDown(int &button, int &shift, float &x, float &y);
    void mouseMove(int &button, int &shift, float &x, float &y);
    void mouseUp(int &button, int &shift, float &x, float &y);
    void oleStartDrag(QMimeData *data, int &allowedEffects);
    void oleSetData(QMimeData *data, int &dataFormat);
    void oleGiveFeedback(int &effect, bool &defaultCursors);
    void dragHovering(const QMimeData *data, int &effect, int &button, int &shift, float &x, float &y, int &state);
    void dataDropped(const QMimeData *data, int &effect, int &button, int &shift, float &x, float &y);
    void oleCompleteDrag(int &effect);
    // A saved property changed, under its bag key.
    void propertyChanged(const QString &key);

protected:
    // The properties every drawn control has, for the controls' tables.
    struct Fields;
    enum class Common { Appearance, BackColor, Caption, Font };
    // What a change of one of them brings about on this control.
    virtual void commonChanged(Common) {}
    virtual bool acceptsAppearance(int) const { return true; }
    // Changed without a word: the parts of the font a control sets one by one announce
    // themselves, an upwards caption may swap a raster family, a colourised panel's colour is its host's.
    QFont &keptFont() { return m_font; }
    qint64 &keptBackColor() { return m_backColor; }
    // The font the host gives a control that has none of its own.
    static QVariant hostFont(const DrawnControl &control);

    // Runs a change of one of this control's properties through the one setter.
    template <class Owner, class T>
    void changeProperty(const ControlProperty<Owner, T> &p, const std::type_identity_t<T> &value)
    {
        ::changeProperty<Owner, T>(static_cast<Owner &>(*this), p, value);
    }

    // Sets the access keys; unchanged keys make no new shortcuts.
    void setAccessKeys(const QString &keys);
    // The shared saved properties of another control, taken as plain values
    // (a quiet copy: nothing announced, nothing redrawn).
    void takeCommonOf(const DrawnControl &other);
    virtual void accessKeyPressed() {}

    // What a drag carries besides what the host put in, and where it starts.
    virtual void fillDragData(QMimeData *) {}
    virtual QWidget *dragSource() { return this; }
    // Whether the widget itself takes drops (a text control's edit fields do instead).
    virtual bool takesDropsItself() const { return true; }

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyPointer();

    int m_appearance = 0;
    qint64 m_backColor = 0;
    QString m_caption;
    QFont m_font;
    QString m_accessKeys;
    QList<QShortcut *> m_accessShortcuts;
    QPixmap m_mouseIcon;
    int m_mousePointer = 0;
    int m_dropMode = 0;
};

struct DrawnControl::Fields
{
    using C = DrawnControl;
    static constexpr auto kAppearance = ControlProperty<C, int>{
        "Appearance", MemberOf<&C::m_appearance>::get, MemberOf<&C::m_appearance>::keep,
        [](C &c) { c.commonChanged(Common::Appearance); }, [](const C &c, const int &v) { return c.acceptsAppearance(v); }};
    static constexpr auto kBackColor =
        memberProperty<&C::m_backColor>("BackColor", [](C &c) { c.commonChanged(Common::BackColor); });
    static constexpr auto kCaption = memberProperty<&C::m_caption>("Caption", [](C &c) { c.commonChanged(Common::Caption); });
    static constexpr auto kFont = memberProperty<&C::m_font>("Font", [](C &c) { c.commonChanged(Common::Font); });
    static constexpr auto kMouseIcon = memberProperty<&C::m_mouseIcon>("MouseIcon", [](C &c) {
        if (c.m_mousePointer == 99)
            c.applyPointer();
    });
    static constexpr auto kMousePointer = ControlProperty<C, int>{
        "MousePointer", MemberOf<&C::m_mousePointer>::get,
        [](C &c, const int &v) { c.m_mousePointer = static_cast<qint16>(v); }, [](C &c) { c.applyPointer(); }};
    static constexpr auto kDropMode = ControlProperty<C, int>{"OLEDropMode", MemberOf<&C::m_dropMode>::get,
                                                      [](C &c, const int &v) { c.m_dropMode = static_cast<qint16>(v); },
                                                      [](C &c) {
                                                          if (c.takesDropsItself())
                                                              c.setAcceptDrops(c.m_dropMode == 1);
                                                      }};
};
