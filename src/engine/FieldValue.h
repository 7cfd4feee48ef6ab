#pragma once

#include "engine/DbError.h"
#include "engine/Field.h"

#include <QVariant>

// Conversions between the values callers set and what a field stores,
// with the engine's type, size and zero-length rules (engine-internal).
namespace FieldValue {

// Checks and converts a value for the field of the table. "Table.Field" goes
// into the zero-length message (the field's name alone without a table).
bool toStorage(const Field &field, const QString &table, const QVariant &value, QVariant *stored, DbError *error);

// The stored value as the field's type: bool, int, float, double or QString; null stays null.
QVariant fromStorage(const Field &field, const QVariant &stored);

}
