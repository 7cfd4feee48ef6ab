/*
 * Turns an --import or --export command line into a request, words the outcome of a transfer and
 * the question before replacing notes, and runs a transfer without a window. run finds the options
 * file and user settings beside the program for the language and password, checks the request,
 * opens the server's database, then imports or exports and prints what happened.
 */
#include "app/NotesTransfer.h"

#include "app/ProgramNotesHost.h"
#include "app/StartupEnvironment.h"
#include "app/StartupFiles.h"
#include "i18n/LanguageCatalogue.h"
#include "platform/core/ProfileFile.h"
#include "util/ProgramServices.h"

#include <cstdio>

namespace NotesTransfer {

std::optional<Request> fromArguments(const QStringList &arguments)
{
    // With both --import and --export given, the request is an import.
    const bool import = arguments.contains(QStringLiteral("--import"));
    if (!import && !arguments.contains(QStringLiteral("--export")))
        return std::nullopt;
    Request request;
    request.import = import;
    request.replace = arguments.contains(QStringLiteral("--replace"));
    // Anything not starting with "--" is a name: "--export srv f.qbx --replace" gives server "srv"
    // and file "f.qbx".
    QStringList named;
    for (const QString &a : arguments)
        if (!a.startsWith(QStringLiteral("--")))
            named << a;
    // Import names what moves first: the file, then the server; export the other way round.
    if (named.size() == 2) {
        request.file = named.at(import ? 0 : 1);
        request.server = named.at(import ? 1 : 0);
    }
    return request;
}

QString outcomeText(const Request &request, const NotesDatabase::Transfer &transfer, const QString &serverName,
                    const Texts &text)
{
    using Outcome = NotesDatabase::Transfer::Outcome;
    if (transfer.done())
        return request.import ? text(MessageId::Imported).arg(request.file, serverName)
                              : text(MessageId::Exported).arg(serverName, request.file);
    QString why;
    switch (transfer.outcome) {
    case Outcome::TargetHoldsNotes:
        why = text(MessageId::HoldsNotesUseReplace).arg(transfer.notesWithText);
        break;
    case Outcome::NotANotesFile:
        why = request.file + QLatin1Char(' ') + text(MessageId::NotANotesFileOrDamaged);
        break;
    case Outcome::InUse:
        why = text(MessageId::OthersHaveNotesOpen).arg(transfer.holders.join(QStringLiteral(", ")));
        break;
    // Any other refusal or failure is told in the database error's own description.
    default:
        why = transfer.error.description;
        break;
    }
    return request.import ? text(MessageId::NotImported).arg(request.file, serverName, why)
                          : text(MessageId::NotExported).arg(serverName, request.file, why);
}

QString replaceQuestion(const Request &request, const NotesDatabase::Transfer &transfer, const QString &serverName,
                        const Texts &text)
{
    // The count goes in as text because every argument here is a string.
    const QString count = QString::number(transfer.notesWithText);
    return request.import ? text(MessageId::ServerHoldsNotesReplace).arg(serverName, count, request.file)
                          : text(MessageId::FileHoldsNotesReplace).arg(request.file, count, serverName);
}

int run(const Request &request, Engine &engine)
{
    // The language and password the wall would have: the options file beside the program, the user's own settings.
    const StartupEnvironment environment = StartupEnvironment::fromApplication();
    const ProfileFile::Snapshot options(StartupFiles::optionsFileOf(environment.programFile));
    const StartupFiles files = StartupFiles::find(environment.programFile, options);
    // When the settings are the options file itself, no separate user settings file is given to
    // the catalogue.
    const LanguageCatalogue catalogue(options, files.settingsAreOptions() ? QString() : files.userSettingsFile);
    // Every message is printed to standard error, and the callback returns 0 for each.
    ProgramServices services(Messages([](const QString &text, int) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return 0;
    }));
    services.setLanguage([&catalogue](MessageId id) { return catalogueText(&catalogue, id); },
                         [&catalogue] { return catalogue.locale(); });
    // A server name that NotesDatabase::namesServer does not accept counts as a wrong command line
    // too.
    if (request.file.isEmpty() || !NotesDatabase::namesServer(request.server)) {
        std::fprintf(stderr, "%s\n", qPrintable(services.text(MessageId::TransferUsage)));
        return 2;
    }
    ProgramNotesHost host(services);
    NotesSettings settings;
    settings.userName = environment.userName;
    // An options file without DatabasePassword leaves the password empty.
    settings.configuredPassword = options.readString(QStringLiteral("Options"), QStringLiteral("DatabasePassword"), QString());
    NotesDatabase notes(host, engine, settings);
    // The server has said what is wrong with it.
    if (!notes.openDatabaseFile(request.server))
        return 1;
    // The replace flag goes straight through; without it, a target that holds notes with text
    // comes back refused as TargetHoldsNotes.
    const NotesDatabase::Transfer transfer = request.import ? notes.importNotesFile(request.file, request.replace)
                                                            : notes.exportNotesFile(request.file, request.replace);
    const QString said =
        outcomeText(request, transfer, notes.placeName(), [&services](MessageId id) { return services.text(id); });
    // The same text goes to standard output when done and to standard error otherwise, matching
    // the exit code returned.
    std::fprintf(transfer.done() ? stdout : stderr, "%s\n", qPrintable(said));
    return transfer.done() ? 0 : 1;
}

}
