/*
 * Turns each listed libpq name into a macro that reads the member of the same name on the object
 * pgLibrary() returns. Code written as plain libpq calls therefore goes through the loaded
 * library's entries.
 */
#pragma once

// libpq's calls, as plain libpq reads them, through the library loaded on
// first use (engine/PgLibrary.h). Included last, by the files that call it.

#include "engine/PgLibrary.h"

// Each use calls pgLibrary() again, so PQclear(r) becomes (pgLibrary().PQclear)(r). The name
// inside is not expanded a second time, because a macro is never replaced within its own
// expansion.
#define QB_PG_CALL(name) (pgLibrary().name)
#define PQbackendPID QB_PG_CALL(PQbackendPID)
#define PQclear QB_PG_CALL(PQclear)
#define PQconnectPoll QB_PG_CALL(PQconnectPoll)
#define PQconnectStartParams QB_PG_CALL(PQconnectStartParams)
#define PQconnectionNeedsPassword QB_PG_CALL(PQconnectionNeedsPassword)
#define PQconninfoFree QB_PG_CALL(PQconninfoFree)
#define PQconninfoParse QB_PG_CALL(PQconninfoParse)
#define PQconsumeInput QB_PG_CALL(PQconsumeInput)
#define PQdb QB_PG_CALL(PQdb)
#define PQerrorMessage QB_PG_CALL(PQerrorMessage)
#define PQescapeIdentifier QB_PG_CALL(PQescapeIdentifier)
#define PQexecParams QB_PG_CALL(PQexecParams)
#define PQfinish QB_PG_CALL(PQfinish)
#define PQfnumber QB_PG_CALL(PQfnumber)
#define PQfreemem QB_PG_CALL(PQfreemem)
#define PQgetisnull QB_PG_CALL(PQgetisnull)
#define PQgetlength QB_PG_CALL(PQgetlength)
#define PQgetvalue QB_PG_CALL(PQgetvalue)
#define PQhost QB_PG_CALL(PQhost)
#define PQnfields QB_PG_CALL(PQnfields)
#define PQnotifies QB_PG_CALL(PQnotifies)
#define PQntuples QB_PG_CALL(PQntuples)
#define PQresultErrorField QB_PG_CALL(PQresultErrorField)
#define PQresultErrorMessage QB_PG_CALL(PQresultErrorMessage)
#define PQresultStatus QB_PG_CALL(PQresultStatus)
#define PQserverVersion QB_PG_CALL(PQserverVersion)
#define PQsetErrorVerbosity QB_PG_CALL(PQsetErrorVerbosity)
#define PQsetNoticeProcessor QB_PG_CALL(PQsetNoticeProcessor)
#define PQsocket QB_PG_CALL(PQsocket)
#define PQstatus QB_PG_CALL(PQstatus)
#define PQtransactionStatus QB_PG_CALL(PQtransactionStatus)
