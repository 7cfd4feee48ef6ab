#pragma once

#include "engine/DbError.h"

#include <ostream>

// A failing check on an engine outcome names it instead of showing its bytes.
inline void PrintTo(DbOutcome outcome, std::ostream *out)
{
    static const char *const names[] = {
        "Ok",
#define QUILLBOX_OUTCOME_NAME_TEXT(name, number, english) #name,
        QUILLBOX_DB_OUTCOMES(QUILLBOX_OUTCOME_NAME_TEXT)
#undef QUILLBOX_OUTCOME_NAME_TEXT
    };
    *out << names[static_cast<int>(outcome)];
}
