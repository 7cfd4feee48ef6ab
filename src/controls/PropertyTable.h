#pragma once

#include "controls/PropertyBag.h"
#include "platform/gui/Picture.h"

#include <QList>
#include <QSignalBlocker>
#include <QString>
#include <QVariant>

#include <functional>
#include <type_traits>

// One property as its setter knows it: the key it is saved and announced
// under, where its value is kept, which values it takes and what a change
// brings about on screen. Every setter hands its value to changeProperty with
// one of these, so each key is written once and every change is checked,
// kept, announced and shown the same way.
template <class Control, class T>
struct ControlProperty
{
    const char *key;
    T (*get)(const Control &);
    void (*keep)(Control &, const T &);
    void (*show)(Control &) = nullptr;                      // null: nothing to show
    bool (*accepts)(const Control &, const T &) = nullptr;  // null: every value
};

template <auto Member>
struct MemberOf;

template <class C, class T, T C::*Member>
struct MemberOf<Member>
{
    using Control = C;
    using Type = T;
    static T get(const C &c) { return c.*Member; }
    static void keep(C &c, const T &value) { c.*Member = value; }
};

// A property kept as it is in a member of the control.
template <auto Member, class M = MemberOf<Member>>
constexpr ControlProperty<typename M::Control, typename M::Type> memberProperty(
    const char *key, void (*show)(typename M::Control &) = nullptr,
    bool (*accepts)(const typename M::Control &, const typename M::Type &) = nullptr)
{
    return {key, &M::get, &M::keep, show, accepts};
}

// The one way a property changes: a value it does not take is ignored; the
// rest is kept, announced under the key and shown. A quiet control (one
// loading its design) announces nothing.
template <class Owner, class T>
void changeProperty(std::type_identity_t<Owner> &control, const ControlProperty<Owner, T> &p, const std::type_identity_t<T> &value)
{
    if (p.accepts && !p.accepts(control, value))
        return;
    p.keep(control, value);
    if (!control.signalsBlocked())
        emit control.propertyChanged(QString::fromLatin1(p.key));
    if (p.show)
        p.show(control);
}

// One saved property of a control in the form its design is read and written
// in: key, designed default, getter and setter. Loading goes through the
// setter, so a value from a bag is checked as one set in code is; the
// defaults of a new control, of a read and of a write all come from here.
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

// A value as a design holds it: a picture only when there is one.
template <class T>
QVariant designValue(const T &value)
{
    if constexpr (std::is_same_v<T, Picture>)
        return value.isNull() ? QVariant() : QVariant::fromValue(value);
    else
        return QVariant::fromValue(value);
}

// The saved form of a property, with a fixed designed value or one the control gives.
template <class Control, class Owner, class T>
PropertyEntry<Control> savedProperty(const ControlProperty<Owner, T> &p, std::function<QVariant(const Control &)> designedValue)
{
    return {p.key, std::move(designedValue), [p](const Control &c) { return designValue(p.get(c)); },
            [p](Control &c, const QVariant &v) { changeProperty<Owner, T>(c, p, v.value<T>()); }};
}

template <class Control, class Owner, class T>
PropertyEntry<Control> savedProperty(const ControlProperty<Owner, T> &p, const std::type_identity_t<T> &designedValue)
{
    const QVariant fixed = designValue(designedValue);
    return savedProperty<Control>(p, std::function<QVariant(const Control &)>([fixed](const Control &) { return fixed; }));
}

// Sets a value through the setter unless the control has it already: a setter
// may measure or redraw, and 88 folders read the same design.
template <class Control>
void setIfChanged(Control &control, const PropertyEntry<Control> &e, const QVariant &value)
{
    if (e.get(control) != value)
        e.set(control, value);
}

// The designed value of every property, without announcing anything.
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
