#include "notesdb/NotesServerConnecting.h"

#include "engine/PgDatabase.h"

NotesServerConnecting::NotesServerConnecting(const QString &target, const PgConnection::Limits &limits)
    // The window's open asks for the tables and the login's rights first: read here, beside the start.
    // What could not be read is asked again by the open, which then says what went wrong.
    : m_window(target, limits, [](PgConnection &connection, DbError *) {
          static_cast<void>(PgDatabase::readAhead(connection));
          return true;
      })
{
}
