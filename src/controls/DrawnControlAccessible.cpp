/*
 * Exposes drawn panels and buttons to screen readers. A factory, registered once, wraps widgets of
 * those two class names in this interface. The interface reports a push-button or pane role, takes
 * its name and description from the accessible text or the tooltip, and queues a press action.
 * When the accessible parent offers a table interface, the control also acts as a cell: it is
 * selected while focused or marked, and its row and column come from its child index.
 */
#include "controls/DrawnControlAccessible.h"

#include "controls/DrawnButton.h"
#include "controls/DrawnPanel.h"

#include <QMetaObject>
#include <QPointer>

namespace {
// Returns null for anything but a widget of the two drawn class names, so Qt can use its other
// factories.
QAccessibleInterface *drawnControlFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("DrawnPanel") || className == QLatin1String("DrawnButton"))
        return new DrawnControlAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// Unchecked cast: it relies on the factory wrapping only the two drawn classes.
DrawnControl *drawn(QWidget *w)
{
    return static_cast<DrawnControl *>(w);
}
}

DrawnControlAccessible::DrawnControlAccessible(QWidget *control) : QAccessibleWidget(control) {}

void DrawnControlAccessible::install()
{
    // The local static runs the lambda once, so repeated calls register the factory a single time.
    [[maybe_unused]] static const bool kInstalled = [] {
        QAccessible::installFactory(drawnControlFactory);
        return true;
    }();
}

bool DrawnControlAccessible::pressable() const
{
    return drawn(widget())->pressable();
}

QAccessible::Role DrawnControlAccessible::role() const
{
    // A DrawnButton is always a push button; a panel is one only while pressable.
    return pressable() || qobject_cast<DrawnButton *>(widget()) ? QAccessible::PushButton : QAccessible::Pane;
}

QString DrawnControlAccessible::text(QAccessible::Text t) const
{
    QWidget *w = widget();
    switch (t) {
    case QAccessible::Name:
        // A button without a caption (the toolbar's) is named by its tip.
        return !w->accessibleName().isEmpty() ? w->accessibleName() : w->toolTip();
    case QAccessible::Description: {
        // Said after the name: never the name again.
        const QString description = !w->accessibleDescription().isEmpty() ? w->accessibleDescription() : w->toolTip();
        // Example: with no accessible text and tip "Open", the name is "Open", and the equal
        // description becomes empty.
        return description == text(QAccessible::Name) ? QString() : description;
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State DrawnControlAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (table()) {
        s.selectable = true;
        s.selected = isSelected();
    }
    return s;
}

void *DrawnControlAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableCellInterface)
        return table() ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    return QAccessibleWidget::interface_cast(t);
}

QStringList DrawnControlAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    // Prepending makes press the first action listed.
    if (pressable())
        names.prepend(pressAction());
    return names;
}

void DrawnControlAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction() || !pressable()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // Pressed after the reader has its answer: what the press opens may ask a question of its own.
    QPointer<DrawnControl> control = drawn(widget());
    // The QPointer makes the queued call do nothing if the control is deleted before it runs.
    QMetaObject::invokeMethod(
        control, [control] {
            if (control)
                control->press();
        },
        Qt::QueuedConnection);
}

QStringList DrawnControlAccessible::keyBindingsForAction(const QString &actionName) const
{
    // Only panels report Return and Space; buttons keep the base bindings.
    if (actionName == pressAction() && qobject_cast<DrawnPanel *>(widget()))
        return {QStringLiteral("Return"), QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

QAccessibleInterface *DrawnControlAccessible::table() const
{
    QAccessibleInterface *p = parent();
    return p && p->tableInterface() ? p : nullptr;
}

bool DrawnControlAccessible::isSelected() const
{
    // A marked panel counts as selected even without the focus.
    return widget()->hasFocus() || (qobject_cast<DrawnPanel *>(widget()) && static_cast<DrawnPanel *>(widget())->marked());
}

QPair<int, int> DrawnControlAccessible::cellPosition() const
{
    QAccessibleInterface *t = table();
    if (!t)
        return {-1, -1};
    QAccessibleTableInterface *cells = t->tableInterface();
    const int index = t->indexOfChild(this);
    const int columns = cells->columnCount();
    // A control not found among the table's children, or a table without columns, has no position.
    if (index < 0 || columns <= 0)
        return {-1, -1};
    // Children are read row by row; with 4 columns, index 9 gives row 2, column 1.
    return {index / columns, index % columns};
}
