/*
 * Builds errors from a table of outcome numbers and English texts, generated from the same list as
 * the enum so rows stay in order.
 */
#include "engine/DbError.h"

namespace {
struct OutcomeRow
{
    int number;
    const char *english;
};

// Row 0 stands for Ok, so each outcome's enum value is its row index.
constexpr OutcomeRow kOutcomes[] = {
    {0, ""},
#define QUILLBOX_DB_OUTCOME_ROW(name, number, english) {number, english},
    QUILLBOX_DB_OUTCOMES(QUILLBOX_DB_OUTCOME_ROW)
#undef QUILLBOX_DB_OUTCOME_ROW
};

const OutcomeRow &rowOf(DbOutcome outcome)
{
    return kOutcomes[static_cast<int>(outcome)];
}
}

int DbError::shownNumber() const
{
    return rowOf(outcome).number;
}

DbError DbError::make(DbOutcome outcome, const QString &arg)
{
    QString text = QString::fromUtf8(rowOf(outcome).english);
    // Text without %1 ignores arg.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(arg);
    return DbError{outcome, text};
}

bool DbError::report(DbError *target, const DbError &error)
{
    if (target)
        *target = error;
    return false;
}

bool DbError::report(DbError *target, DbOutcome outcome, const QString &arg)
{
    return report(target, make(outcome, arg));
}
