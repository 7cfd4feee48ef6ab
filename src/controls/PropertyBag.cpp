/*
 * Keeps a control's saved properties as an ordered list of key and value pairs. Every lookup goes
 * through find, a linear case-insensitive scan, so readProperty, writeProperty and contains agree
 * on what counts as one key.
 */
#include "controls/PropertyBag.h"

#include <QStringList>

qsizetype PropertyBag::find(const QString &key) const
{
    // Keys are ASCII names: a different length is a different key, which spares most comparisons.
    for (qsizetype i = 0; i < m_values.size(); ++i)
        if (m_values.at(i).first.size() == key.size() && m_values.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PropertyBag::readProperty(const QString &key, const QVariant &defaultValue) const
{
    const qsizetype i = find(key);
    return i >= 0 ? m_values.at(i).second : defaultValue;
}

void PropertyBag::writeProperty(const QString &key, const QVariant &value, const QVariant &defaultValue)
{
    const qsizetype i = find(key);
    // Without a valid default every value is stored. With one, an equal value removes any stored
    // entry, so the key drops out of keys().
    if (defaultValue.isValid() && value == defaultValue) {
        if (i >= 0)
            m_values.removeAt(i);
        return;
    }
    // Only the value is replaced, so the key keeps the spelling of its first write.
    if (i >= 0)
        m_values[i].second = value;
    else
        m_values.append({key, value});
}

bool PropertyBag::contains(const QString &key) const
{
    return find(key) >= 0;
}

QStringList PropertyBag::keys() const
{
    QStringList keys;
    for (const auto &entry : m_values)
        keys << entry.first;
    return keys;
}
