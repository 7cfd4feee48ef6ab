#pragma once

#include "PropertyBag.h"

#include <QList>
#include <QSignalBlocker>
#include <QVariant>

#include <functional>

// One saved property of a control: its bag key, its designed default, and
// the control's own getter and setter. Loading goes through the setter, so a
// value from a bag is checked as one set in code is; the defaults of a new
// control, of a read and of a write all come from here.
template <class Control>
struct PropertyEntry
{
    const char *key;
    // The designed default; ambient values (the host's font) come from the control.
    std::function<QVariant(const Control &)> designed;
    std::function<QVariant(const Control &)> get;
    std::function<void(Control &, const QVariant &)> set;
    // Written only when this says so (a colour a colourised panel takes from its host is not).
    std::function<bool(const Control &)> saved = {};
    // Written even when it is the designed value (designs other programs read expect the key).
    bool always = false;
};

template <class Control>
using PropertyTable = QList<PropertyEntry<Control>>;

// The designed value of every property, without announcing anything.
// Sets a value through the setter unless the control has it already: a setter
// may measure or redraw, and 88 folders read the same design.
template <class Control>
void SetIfChanged(Control &control, const PropertyEntry<Control> &e, const QVariant &value)
{
    if (e.get(control) != value)
        e.set(control, value);
}

template <class Control>
void ApplyDesignedValues(Control &control, const PropertyTable<Control> &table)
{
    const QSignalBlocker quiet(&control);
    for (const auto &e : table)
        SetIfChanged(control, e, e.designed(control));
}

template <class Control>
void ReadPropertyTable(Control &control, const PropertyTable<Control> &table, const PropertyBag &bag)
{
    const QSignalBlocker quiet(&control);
    for (const auto &e : table)
        SetIfChanged(control, e, bag.ReadProperty(QString::fromLatin1(e.key), e.designed(control)));
}

template <class Control>
void WritePropertyTable(const Control &control, const PropertyTable<Control> &table, PropertyBag &bag)
{
    for (const auto &e : table)
        if (!e.saved || e.saved(control))
            bag.WriteProperty(QString::fromLatin1(e.key), e.get(control), e.always ? QVariant() : e.designed(control));
}

// A fixed default.
template <class Control>
std::function<QVariant(const Control &)> Designed(const QVariant &value)
{
    return [value](const Control &) { return value; };
}

// An entry from a getter and a setter of the control, the value of type T.
template <class T, class Control, class Getter, class Setter>
PropertyEntry<Control> SavedProperty(const char *key, const QVariant &designed, Getter getter, Setter setter)
{
    return {key, Designed<Control>(designed),
            [getter](const Control &c) { return QVariant::fromValue((c.*getter)()); },
            [setter](Control &c, const QVariant &v) { (c.*setter)(v.value<T>()); }};
}
