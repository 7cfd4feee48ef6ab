#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QMimeData;
class QShortcut;

// What the owner-drawn controls (panel, button, text control) share: their
// events with parameters the host may change, the mouse pointer and its icon,
// the drop mode, and starting a drag. Every saved property's change is
// announced under its bag key. Access keys are shortcuts made when the caption
// changes, never while drawing.
class ControlBase : public QWidget
{
    Q_OBJECT
public:
    explicit ControlBase(QWidget *parent = nullptr);

    QPixmap MouseIcon() const { return m_mouseIcon; }
    void SetMouseIcon(const QPixmap &icon);
    // 0 default, 1 arrow, 2 cross, 3 I-beam, 11 hourglass, 99 the MouseIcon.
    int MousePointer() const { return m_mousePointer; }
    void SetMousePointer(int pointer);
    // 1 accepts drops (OLEDragOver and OLEDragDrop tell the host), 0 none.
    int OLEDropMode() const { return m_oleDropMode; }
    void SetOLEDropMode(int mode);
    // Starts a drag of what the host puts into the data.
    void OLEDrag();
    // The access keys the caption set: Alt and each key (ESC for Escape) call accessKeyPressed.
    QString AccessKeys() const { return m_accessKeys; }

signals:
    void Click();
    void DblClick();
    void KeyDown(int &KeyCode, int &Shift);
    void KeyPress(int &KeyAscii);
    void KeyUp(int &KeyCode, int &Shift);
    void MouseDown(int &Button, int &Shift, float &x, float &y);
    void MouseMove(int &Button, int &Shift, float &x, float &y);
    void MouseUp(int &Button, int &Shift, float &x, float &y);
    void OLEStartDrag(QMimeData *Data, int &AllowedEffects);
    void OLESetData(QMimeData *Data, int &DataFormat);
    void OLEGiveFeedback(int &Effect, bool &DefaultCursors);
    void OLEDragOver(const QMimeData *Data, int &Effect, int &Button, int &Shift, float &x, float &y, int &State);
    void OLEDragDrop(const QMimeData *Data, int &Effect, int &Button, int &Shift, float &x, float &y);
    void OLECompleteDrag(int &Effect);
    // A saved property changed, under its bag key.
    void PropertyChanged(const QString &key);

protected:
    void announce(const QString &key) { emit PropertyChanged(key); }
    // Loads without announcing: a design read from a bag is no change.
    void loadPointer(int pointer, const QPixmap &icon);
    void loadDropMode(int mode);

    // Sets the access keys; unchanged keys make no new shortcuts.
    void setAccessKeys(const QString &keys);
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

    QString m_accessKeys;
    QList<QShortcut *> m_accessShortcuts;
    QPixmap m_mouseIcon;
    int m_mousePointer = 0;
    int m_oleDropMode = 0;
};
