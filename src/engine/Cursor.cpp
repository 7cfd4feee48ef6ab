/*
 * Looks up a field's position by name in the cursor's table definition.
 */
#include "engine/Cursor.h"

int Cursor::fieldPosition(const QString &name) const
{
    const QList<Field> &fields = definition().fields;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return i;
    // Reached only without an exact match, so "Name" beats an earlier "NAME".
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
