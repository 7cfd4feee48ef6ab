#pragma once

#include "util/MessageId.h"
#include <QList>
#include <QPair>
#include <QString>

// What the notes database asks of the program around it: texts and messages
// for the user, the password prompt and progress.
// Nothing here positions, translates or fills a window.
class NotesHost
{
public:
    virtual ~NotesHost() = default;

    // Text of the active language for a message number.
    virtual QString getResourceString(MessageId id) const = 0;
    // Shows a message to the user (the critical icon when isError). resource
    // is the text it was made from, for hosts that log or test.
    virtual void showMessage(const QString &text, bool isError, MessageId resource) = 0;
    // The connect string for a password round: round 0 brings the configured
    // password without asking, later rounds ask the user; empty when cancelled.
    virtual QString passwordQuery(int attempts) = 0;
    // Called now and then while opening takes a while (a new file being
    // built), so that the program can show it is busy once the wait is long.
    virtual void stillWorking() {}
};
