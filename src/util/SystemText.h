#pragma once

#include "util/MessageId.h"
#include <QString>

#include <functional>

// Texts the system gives: an error number said in words, the login name, a new identity.

// The reason behind a system error number in the user's words: the
// commonest ones through text(number, English) so they can be translated,
// the others as the system words them.
QString systemErrorText(int error, const std::function<QString(MessageId)> &text);

// The user's login name, as other users sharing a notes file know them.
QString loginName();

// A new identity in braces and capitals, as a notes file's "GUID" is written.
QString createGuidString();
