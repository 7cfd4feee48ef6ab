/*
 * Presents the folder wall to screen readers as a table. A factory, installed once, makes this
 * interface for the widget the folders lie on. Its children are the shown folder buttons in order,
 * and the cell at row r, column c is child r times the folders per row plus c.
 */
#include "app/WallAccessible.h"

#include "app/FolderWall.h"
#include "controls/DrawnPanel.h"

namespace {
QAccessibleInterface *wallFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // The nearest FolderWall ancestor decides: only its own widget gets the table, and other
    // widgets inside it get null and are left to Qt's other interfaces.
    for (QObject *p = object->parent(); p; p = p->parent())
        if (auto *wall = qobject_cast<FolderWall *>(p))
            return wall->widget() == object ? new WallAccessible(wall) : nullptr;
    return nullptr;
}
}

WallAccessible::WallAccessible(FolderWall *wall) : QAccessibleWidget(wall->widget(), QAccessible::Table), m_wall(wall) {}

void WallAccessible::install()
{
    // A function-local static is initialised once, so repeated calls install the factory a single
    // time.
    [[maybe_unused]] static const bool kInstalled = [] {
        QAccessible::installFactory(wallFactory);
        return true;
    }();
}

QString WallAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return m_wall->accessibleName();
    return QAccessibleWidget::text(t);
}

int WallAccessible::childCount() const
{
    return m_wall->shownCount();
}

QAccessibleInterface *WallAccessible::child(int index) const
{
    if (index < 0 || index >= m_wall->shownCount())
        return nullptr;
    return QAccessible::queryAccessibleInterface(m_wall->folder(index));
}

int WallAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    for (int n = 0; n < m_wall->shownCount(); ++n)
        if (m_wall->folder(n) == child->object())
            return n;
    return -1;
}

void *WallAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

int WallAccessible::columnCount() const
{
    return m_wall->foldersPerRow();
}

int WallAccessible::rowCount() const
{
    const int columns = columnCount();
    // Division rounded up: 7 folders at 3 per row give (7 + 2) / 3 = 3 rows.
    return (m_wall->shownCount() + columns - 1) / columns;
}

QAccessibleInterface *WallAccessible::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return nullptr;
    // Row 2, column 1 at 3 per row is child 7; a cell past the last folder gets null from child().
    return child(row * columnCount() + column);
}

QList<QAccessibleInterface *> WallAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    for (int n = 0; n < m_wall->shownCount(); ++n)
        if (m_wall->folder(n)->hasFocus() || m_wall->folder(n)->marked())
            cells << child(n);
    return cells;
}
