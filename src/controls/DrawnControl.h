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
class DrawnControl : public QWidget
{
    Q_OBJECT
public:
    explicit DrawnControl(QWidget *parent = nullptr);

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

signals:
    void click();
    void dblClick();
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
    void announce(const QString &key) { emit propertyChanged(key); }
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
    int m_dropMode = 0;
};
