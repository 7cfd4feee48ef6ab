#pragma once

// The notes server's client library, loaded the first time a server is named
// rather than linked: it brings two dozen libraries of its own (TLS,
// Kerberos, LDAP), and linking them made every start pay for their
// relocations, server or not. Code calling the library includes
// engine/PgCalls.h, which sends its calls through the loaded library. A
// function used anywhere must be in the list; one that is not fails to link.

#include <QString>

#include <libpq-fe.h>

#define QB_PG_FUNCTIONS(X)                                                                                             \
    X(PQbackendPID)                                                                                                    \
    X(PQclear)                                                                                                         \
    X(PQconnectionNeedsPassword)                                                                                       \
    X(PQconnectPoll)                                                                                                   \
    X(PQconnectStartParams)                                                                                            \
    X(PQconninfo)                                                                                                      \
    X(PQconninfoFree)                                                                                                  \
    X(PQconninfoParse)                                                                                                 \
    X(PQconsumeInput)                                                                                                  \
    X(PQdb)                                                                                                            \
    X(PQerrorMessage)                                                                                                  \
    X(PQescapeIdentifier)                                                                                              \
    X(PQfinish)                                                                                                        \
    X(PQflush)                                                                                                         \
    X(PQfnumber)                                                                                                       \
    X(PQfreemem)                                                                                                       \
    X(PQgetisnull)                                                                                                     \
    X(PQgetlength)                                                                                                     \
    X(PQgetResult)                                                                                                     \
    X(PQgetvalue)                                                                                                      \
    X(PQhost)                                                                                                          \
    X(PQisBusy)                                                                                                        \
    X(PQlibVersion)                                                                                                    \
    X(PQnfields)                                                                                                       \
    X(PQnotifies)                                                                                                      \
    X(PQntuples)                                                                                                       \
    X(PQresultErrorField)                                                                                              \
    X(PQresultErrorMessage)                                                                                            \
    X(PQresultStatus)                                                                                                  \
    X(PQsendQueryParams)                                                                                               \
    X(PQserverVersion)                                                                                                 \
    X(PQsetErrorVerbosity)                                                                                             \
    X(PQsetnonblocking)                                                                                                \
    X(PQsetNoticeProcessor)                                                                                            \
    X(PQsocket)                                                                                                        \
    X(PQstatus)                                                                                                        \
    X(PQtransactionStatus)

// The library's functions, once loaded. Where the library is missing every
// entry answers as libpq answers for no connection: null, zero or nothing.
struct PgLibrary
{
#define QB_PG_ENTRY(name) decltype(&::name) name;
    QB_PG_FUNCTIONS(QB_PG_ENTRY)
#undef QB_PG_ENTRY
    bool loaded = false;
    QString loadError;  // why it could not be loaded, as the dynamic linker said it
};

// Loaded on the first call, once for the program's life (the dynamic linker's
// own state): read-only after that, and safe from any thread.
const PgLibrary &pgLibrary();
