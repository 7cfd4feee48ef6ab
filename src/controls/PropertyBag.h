#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// A control's saved design: one value per property key, in the order the
// control wrote them. Keys match ignoring case, as the designs were always read.
class PropertyBag
{
public:
    // The stored value, or defaultValue when the key was never written.
    QVariant readProperty(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // Stores the value; a value equal to defaultValue is not written (and an
    // earlier one is dropped), so a design holds only what differs.
    void writeProperty(const QString &key, const QVariant &value, const QVariant &defaultValue = QVariant());

    bool contains(const QString &key) const;
    QStringList keys() const;
    int count() const { return static_cast<int>(m_values.size()); }
    void clear() { m_values.clear(); }

private:
    qsizetype find(const QString &key) const;
    QList<QPair<QString, QVariant>> m_values;
};
