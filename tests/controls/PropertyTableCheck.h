/*
 * Checks a control class against its own property table, entry by entry. checkPropertyTable builds
 * controls through the given factory and compares each entry's designed default with its getter.
 * It then sets a different value chosen by otherValue while watching propertyChanged, and writes
 * and rereads a PropertyBag. For Int properties it also compares bag loading of out-of-range
 * values with the setter. sameValue is the comparison used throughout, so pictures are judged by
 * their pixels.
 */
#pragma once

#include "controls/PropertyTable.h"
#include "platform/gui/Picture.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>

#include <functional>

// Another value of the property's type than its designed one.
inline QVariant otherValue(const QVariant &designed, const QVariant &current)
{
    // The designed value decides the type when it is valid, else the current one does; an Int
    // designed as 3 gives 4, and a Bool designed true gives false.
    const QVariant v = designed.isValid() ? designed : current;
    switch (v.typeId()) {
    case QMetaType::Bool: return !v.toBool();
    case QMetaType::Int: return v.toInt() + 1;
    case QMetaType::LongLong: return qint64(0x00123456);
    case QMetaType::Double: return v.toDouble() + 15.0;
    case QMetaType::Float: return v.toFloat() + 2.0f;
    case QMetaType::QString: return QStringLiteral("other");
    case QMetaType::QFont: {
        QFont f = v.value<QFont>();
        f.setPointSizeF(f.pointSizeF() + 3);
        f.setItalic(!f.italic());
        return f;
    }
    case QMetaType::QPixmap: {
        QPixmap p(4, 4);
        p.fill(Qt::red);
        return p;
    }
    // Every other type, an invalid variant included, gets a 4 x 4 red picture.
    default: {
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        return QVariant::fromValue(Picture::fromBitmap(red));
    }
    }
}

// Equal values; pictures compare by what they show.
inline bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QPixmap || b.typeId() == QMetaType::QPixmap)
        return a.value<QPixmap>().toImage() == b.value<QPixmap>().toImage();
    // Values are treated as pictures only when a does not convert to a string, so strings fall
    // through to plain variant equality.
    if (a.canConvert<Picture>() && b.canConvert<Picture>() && !a.canConvert<QString>())
        return a.value<Picture>().iconImage() == b.value<Picture>().iconImage();
    return a == b;
}

// Every property of a control, as the property table describes it: its
// default on a new control, its round trip through a bag, a value out of
// range from a bag treated as the setter treats it, one announcement a change.
template <class Control>
void checkPropertyTable(const std::function<std::unique_ptr<Control>()> &make, const QList<int> &outOfRange)
{
    for (const PropertyEntry<Control> &e : Control::properties()) {
        SCOPED_TRACE(e.key);
        auto fresh = make();
        const QVariant designed = e.designed(*fresh);
        const QVariant current = e.get(*fresh);
        // An invalid designed value means there is no declared default to check.
        if (designed.isValid()) {
            EXPECT_TRUE(sameValue(current, designed)) << "default";
        }

        const QVariant other = otherValue(designed, current);
        {
            auto control = make();
            QSignalSpy announced(control.get(), &Control::propertyChanged);
            e.set(*control, other);
            const QVariant taken = e.get(*control);
            // An announcement is only demanded when the setter really moved the value away from a
            // fresh control's; a setter that refuses or clamps the value is not held to it.
            if (!sameValue(taken, e.get(*fresh))) {
                EXPECT_EQ(announced.count(), 1) << "one announcement a change";
                if (!announced.isEmpty()) {
                    EXPECT_EQ(announced.first().first().toString(), QString::fromLatin1(e.key));
                }
            }
            PropertyBag bag;
            control->writeProperties(bag);
            auto again = make();
            again->readProperties(bag);
            EXPECT_TRUE(sameValue(e.get(*again), taken)) << "round trip";
        }
        if (designed.typeId() == QMetaType::Int) {
            for (int bad : outOfRange) {
                auto bySetter = make();
                e.set(*bySetter, bad);
                auto byBag = make();
                PropertyBag bag;
                bag.writeProperty(QString::fromLatin1(e.key), bad);
                byBag->readProperties(bag);
                EXPECT_TRUE(sameValue(e.get(*byBag), e.get(*bySetter))) << "value " << bad << " from a bag";
            }
        }
    }
}
