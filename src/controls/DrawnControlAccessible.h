#pragma once

#include <QAccessibleWidget>

class DrawnControl;

// What a screen reader sees of a drawn panel or button: a push button named
// by its caption (or, with none, by its tip) and pressed by its action, or a
// plain pane for a panel that is no button. A panel whose parent is a table
// is one of its cells, and knows its row and column from it.
class DrawnControlAccessible : public QAccessibleWidget, public QAccessibleTableCellInterface
{
public:
    explicit DrawnControlAccessible(QWidget *control);

    // Makes the drawn controls known to Qt's accessibility, once for the process.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return cellPosition().second; }
    int rowIndex() const override { return cellPosition().first; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override;

private:
    bool pressable() const;
    QPair<int, int> cellPosition() const;
};
