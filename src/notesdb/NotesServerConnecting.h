#pragma once

#include "engine/PgConnecting.h"
#include "engine/PgConnection.h"

#include <QString>

// A notes server's window connection, begun as soon as the program knows that
// a server is named, so that connecting runs beside the rest of the start. The
// connection that hears other users' writes is not begun here: it is made once
// the wall is on the screen, so the start waits for one new server process, not
// two. The notes database takes the connection when it opens that server under
// the same limits; one it does not take is ended when this goes.
class NotesServerConnecting
{
public:
    explicit NotesServerConnecting(const QString &target, const PgConnection::Limits &limits = {});

    PgConnecting &window() { return m_window; }

private:
    PgConnecting m_window;
};
