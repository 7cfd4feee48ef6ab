/*
 * Converts values between what callers set and what a field stores. toStorage checks a value
 * against the field's type, length and zero-length rules and produces the stored form: null, text,
 * a 64-bit whole number or a double, reporting failures through DbError. fromStorage turns a
 * stored value back into the field's type, reading text as a number for number fields and giving
 * null where a value cannot fit. Both share toNumber, which accepts numeric variants and decimal
 * text.
 */
#include "engine/FieldValue.h"

#include "engine/DbTypes.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace FieldValue {

namespace {

// Bool counts as numeric, so true reads as 1 wherever a number is needed.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The value as a number; text is read as a plain decimal number.
bool toNumber(const QVariant &v, double *number)
{
    if (isNumeric(v)) {
        *number = v.toDouble();
        return true;
    }
    bool ok = false;
    const QString text = v.toString().trimmed();
    // The C locale is tried first so "1.5" reads the same everywhere; the user's locale then
    // catches "1,5" where a decimal comma is written.
    double d = QLocale::c().toDouble(text, &ok);
    if (!ok)
        d = QLocale().toDouble(text, &ok);
    if (ok)
        *number = d;
    return ok;
}

bool toWhole(const QVariant &v, double low, double high, QVariant *stored, DbError *error)
{
    double d = 0;
    if (!toNumber(v, &d) || !std::isfinite(d))
        return DbError::report(error, DbOutcome::NotConvertible);
    // Rounds to nearest under the current rounding mode, ties to even by default: 2.5 becomes 2,
    // 3.5 becomes 4.
    d = std::nearbyint(d);
    // Range is checked after rounding, so 32767.4 fits an Integer while 32767.6 does not.
    if (d < low || d > high)
        return DbError::report(error, DbOutcome::ValueOutOfRange);
    *stored = QVariant(static_cast<qint64>(d));
    return true;
}
}

bool toStorage(const Field &field, const QString &table, const QVariant &value, QVariant *stored, DbError *error)
{
    // Null is stored as null for every type, before any zero-length or size check.
    if (!value.isValid() || value.isNull()) {
        *stored = QVariant();
        return true;
    }
    switch (field.type) {
    case Db::Text:
    case Db::Memo: {
        const QString text = value.toString();
        if (text.isEmpty() && !field.allowZeroLength)
            // Named only on failure: every value set passes here.
            return DbError::report(error, DbOutcome::EmptyTextNotAllowed,
                                   table.isEmpty() ? QString() : table + QLatin1Char('.') + field.name);
        // Only Text has a length limit, counted in UTF-16 units: a size-10 field takes
        // "abcdefghij" but not one character more.
        if (field.type == Db::Text && text.size() > field.size)
            return DbError::report(error, DbOutcome::ValueTooLong);
        *stored = QVariant(text);
        return true;
    }
    case Db::Boolean: {
        if (value.typeId() == QMetaType::Bool) {
            *stored = QVariant(static_cast<qint64>(value.toBool() ? -1 : 0));
            return true;
        }
        double d = 0;
        if (!toNumber(value, &d))
            return DbError::report(error, DbOutcome::NotConvertible);
        *stored = QVariant(static_cast<qint64>(d != 0 ? -1 : 0));
        return true;
    }
    case Db::Integer:
        return toWhole(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), stored, error);
    case Db::Long:
        return toWhole(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), stored, error);
    case Db::Single:
    case Db::Double: {
        double d = 0;
        if (!toNumber(value, &d) || std::isnan(d))
            return DbError::report(error, DbOutcome::NotConvertible);
        if (field.type == Db::Single) {
            // Values beyond float's largest finite value are refused rather than becoming
            // infinity.
            if (std::isinf(d) || std::fabs(d) > std::numeric_limits<float>::max())
                return DbError::report(error, DbOutcome::ValueOutOfRange);
            // Rounds through float so the stored double holds exactly what a float keeps: 0.1
            // stores as 0.100000001490116...
            d = static_cast<double>(static_cast<float>(d));
        }
        *stored = QVariant(d);
        return true;
    }
    default:
        return DbError::report(error, DbOutcome::InvalidFieldType);
    }
}

QVariant fromStorage(const Field &field, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    // Non-numeric storage in a number field is reread as a decimal number; text that is not one
    // reads as null.
    if (field.type != Db::Text && field.type != Db::Memo && !isNumeric(stored)) {
        // Written by something other than the engine: only a number fits a number field.
        double d = 0;
        if (!toNumber(stored, &d))
            return QVariant();
        // The recursive call gets a double, so it does not come back here.
        return fromStorage(field, QVariant(d));
    }
    switch (field.type) {
    case Db::Boolean:
        // Any non-zero stored number, including the -1 written for true, reads as true.
        return QVariant(stored.toLongLong() != 0);
    case Db::Integer:
    case Db::Long: {
        const double d = stored.toDouble();
        // Integer and Long both read within 32-bit range; anything beyond it, infinite or NaN
        // reads as null rather than wrapping.
        if (!std::isfinite(d) || d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
            return QVariant();
        return QVariant(static_cast<int>(stored.toLongLong()));
    }
    case Db::Single:
        return QVariant(static_cast<float>(stored.toDouble()));
    case Db::Double:
        return QVariant(stored.toDouble());
    default:
        // Text, Memo and any other type come back as strings, so a number stored in a text field
        // reads as its text form.
        return QVariant(stored.toString());
    }
}

}
