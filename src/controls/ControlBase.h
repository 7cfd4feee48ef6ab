#pragma once

#include <QPixmap>
#include <QWidget>

class QMimeData;

// What the owner-drawn controls (panel, button, text control) share: their
// events with parameters the host may change, the mouse pointer and its icon,
// the drop mode, and starting a drag. Every saved property's change is
// announced under its bag key.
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

    QPixmap m_mouseIcon;
    int m_mousePointer = 0;
    int m_oleDropMode = 0;
};
