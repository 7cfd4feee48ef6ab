#pragma once

#include "controls/PropertyBag.h"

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
void setIfChanged(Control &control, const PropertyEntry<Control> &e, const QVariant &value)
{
    if (e.get(control) != value)
        e.set(control, value);
}

template <class Control>
void applyDesignedValues(Control &control, const PropertyTable<Control> &table)
{
    const QSignalBlocker quiet(&control);
    for (const auto &e : table)
        setIfChanged(control, e, e.designed(control));
}

template <class Control>
void readPropertyTable(Control &control, const PropertyTable<Control> &table, const PropertyBag &bag)
{
    const QSignalBlocker quiet(&control);
    for (const auto &e : table)
        setIfChanged(control, e, bag.readProperty(QString::fromLatin1(e.key), e.designed(control)));
}

template <class Control>
void writePropertyTable(const Control &control, const PropertyTable<Control> &table, PropertyBag &bag)
{
    for (const auto &e : table)
        if (!e.saved || e.saved(control))
            bag.writeProperty(QString::fromLatin1(e.key), e.get(control), e.always ? QVariant() : e.designed(control));
}

// A fixed default.
template <class Control>
std::function<QVariant(const Control &)> designed(const QVariant &value)
{
    return [value](const Control &) { return value; };
}

// An entry from a getter and a setter of the control, the value of type T.
template <class T, class Control, class Getter, class Setter>
PropertyEntry<Control> savedProperty(const char *key, const QVariant &designedValue, Getter getter, Setter setter)
{
    return {key, designed<Control>(designedValue),
            [getter](const Control &c) { return QVariant::fromValue((c.*getter)()); },
            [setter](Control &c, const QVariant &v) { (c.*setter)(v.value<T>()); }};
}
