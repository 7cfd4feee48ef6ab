#pragma once

#include "notesdb/NotesDatabase.h"
#include "util/MessageId.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Engine;

// Import and Export of a whole notes file: onto a notes server and back, from
// the wall's menu or from the command line without a window:
//   quillbox --import NOTESFILE SERVER [--replace]
//   quillbox --export SERVER NOTESFILE [--replace]
// Notes that hold text are replaced only with --replace (the menu asks).
namespace NotesTransfer {

struct Request
{
    bool import = true;
    QString file;    // the notes file
    QString server;  // the server's database, as libpq names it
    bool replace = false;
};

// The request the arguments (the program's name left out) make; none without --import or --export.
std::optional<Request> fromArguments(const QStringList &arguments);

using Texts = std::function<QString(MessageId)>;
// What a transfer's outcome says, naming the file and the server; the command line's way when refused for notes.
QString outcomeText(const Request &request, const NotesDatabase::Transfer &transfer, const QString &serverName,
                    const Texts &text);
// The question before notes that hold text are replaced.
QString replaceQuestion(const Request &request, const NotesDatabase::Transfer &transfer, const QString &serverName,
                        const Texts &text);

// Runs the request with no window: messages on standard error, the outcome on
// standard output. The exit code: 0 done, 1 refused or failed, 2 a wrong command line.
int run(const Request &request, Engine &engine);

}
