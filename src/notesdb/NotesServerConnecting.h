#pragma once

#include "engine/PgConnecting.h"
#include "engine/PgConnection.h"

#include <QString>

// A notes server's two connections, begun as soon as the program knows that a
// server is named, so that connecting runs beside the rest of the start: the
// window's own and the one that hears other users' writes (listening once
// connected). The notes database takes them when it opens that server under
// the same limits; what it does not take is ended when this goes.
class NotesServerConnecting
{
public:
    explicit NotesServerConnecting(const QString &target, const PgConnection::Limits &limits = {});

    PgConnecting &window() { return m_window; }
    PgConnecting &listener() { return m_listener; }

private:
    PgConnecting m_window;
    PgConnecting m_listener;
};
