/*
 * Works out where one start's files lie from the program's path and the options file already read.
 * find fills every field, including the data folder named after the program and the settings file
 * to write. notesFile, settingsAreOptions and unreadReports then read those fields. notesPlace and
 * serverNamed choose the notes to open from the command line and the options file.
 */
#include "app/StartupFiles.h"

#include "notesdb/NotesDatabase.h"
#include "platform/core/FileSystem.h"
#include "util/FileChecks.h"
#include "util/Settings.h"
#include "util/UserFolders.h"

#include <QFileInfo>

namespace {
// An option is on when val() reads a non-zero number from its text.
bool optionIsOn(const QString &value)
{
    return val(value) != 0.0;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
}

// For /opt/qb/quillbox.bin this gives /opt/qb/quillbox.INI; completeBaseName drops only the last
// suffix.
QString StartupFiles::optionsFileOf(const QString &programFile)
{
    const QFileInfo program(programFile);
    return withSlash(program.absolutePath()) + program.completeBaseName() + QStringLiteral(".INI");
}

StartupFiles StartupFiles::find(const QString &programFile, const ProfileFile::Snapshot &optionsRead)
{
    StartupFiles files;
    const QFileInfo program(programFile);
    files.programFolder = withSlash(program.absolutePath());
    files.baseName = program.completeBaseName();
    files.optionsFile = optionsFileOf(programFile);
    const QString options = QStringLiteral("Options");
    files.useStore = optionIsOn(optionsRead.readString(options, QStringLiteral("UseRegistry"), QString()));
    const bool networkMode = optionIsOn(optionsRead.readString(options, QStringLiteral("NetworkMode"), QString()));

    files.dataFolder = withSlash(getUserDataFolder()) + files.baseName;
    // Private to the user: other local users may neither read the notes nor hold their lock.
    if (!folderExists(files.dataFolder)) {
        // An existing folder is left as it is, mode included; a missing one has its parents made
        // first, then itself with mode 0700.
        createFolderPath(QFileInfo(files.dataFolder).path());
        FileSystem::makeDirectory(files.dataFolder, 0700);
    }
    files.userSettingsFile = files.dataFolder + QLatin1Char('/') + files.baseName + QStringLiteral(".INI");
    // An installed program folder is not writable: settings then live with the user's data, as in network mode.
    files.settingsFile = networkMode || !ProfileFile::isWritable(files.optionsFile) ? files.userSettingsFile
                                                                                    : files.optionsFile;
    // Separate settings get a snapshot of their own; when the settings are the options file, the
    // options snapshot is reused.
    files.settingsRead = files.settingsAreOptions() ? optionsRead : ProfileFile::Snapshot(files.settingsFile);
    return files;
}

// The usual notes are <data folder>/<base name>.MDB, beside the user's settings file.
QString StartupFiles::notesFile() const
{
    return dataFolder + QLatin1Char('/') + baseName + QStringLiteral(".MDB");
}

QStringList StartupFiles::unreadReports(const ProfileFile::Snapshot &optionsRead,
                                        const std::function<QString(MessageId)> &text) const
{
    QStringList reports;
    // Settings that are the options file are checked only once.
    const QList<ProfileFile::Snapshot> files = settingsAreOptions() ? QList<ProfileFile::Snapshot>{optionsRead}
                                                                    : QList<ProfileFile::Snapshot>{optionsRead, settingsRead};
    for (const ProfileFile::Snapshot &read : files) {
        const CheckedFile::State state = read.state();
        // An opened file needs no report, and an absent one is not an error.
        if (state == CheckedFile::State::Open || state == CheckedFile::State::Missing)
            continue;
        const QString why = notReadReason(state, read.size(), read.error(), text(MessageId::SizeOverLimit),
                                          ProfileFile::kMostBytes, text);
        // The path and then the reason fill the message's place markers in order.
        reports << text(MessageId::SettingsFileNotRead).arg(read.path(), why);
    }
    return reports;
}

// The command line wins when it names a server. The configured NotesServer counts only when the
// command line is empty, so a command line naming a file, e.g. notes.mdb, gives no server even
// when one is configured.
QString StartupFiles::serverNamed(const QString &commandLine, const ProfileFile::Snapshot &optionsRead)
{
    // A team's notes server: named on the command line, or in the options file when no file is named there.
    if (NotesDatabase::namesServer(commandLine))
        return commandLine;
    const QString configured =
        optionsRead.readString(QStringLiteral("Configuration"), QStringLiteral("NotesServer"), QString()).trimmed();
    return commandLine.isEmpty() && NotesDatabase::namesServer(configured) ? configured : QString();
}

StartupFiles::NotesPlace StartupFiles::notesPlace(const QString &commandLine, const ProfileFile::Snapshot &optionsRead,
                                                  const std::function<QString(MessageId)> &text)
{
    NotesPlace named;
    named.place = serverNamed(commandLine, optionsRead);
    if (!named.place.isEmpty())
        return named;
    if (!commandLine.isEmpty() && QFileInfo::exists(commandLine) && !fileExists(commandLine)) {
        // A folder, a pipe or a device: say so rather than open the usual notes silently.
        named.message = commandLine + QStringLiteral("\r\n") + text(MessageId::NotesFileNotAFile);
        named.messageId = MessageId::NotesFileNotAFile;
    } else if (!commandLine.isEmpty() && fileExists(commandLine)) {
        if (isWriteProtected(commandLine)) {
            // No drive letters here: the message names the file's folder.
            named.message = QFileInfo(commandLine).absolutePath() + QLatin1Char(' ') + text(MessageId::IsWriteProtected);
            named.messageId = MessageId::IsWriteProtected;
        } else {
            named.place = commandLine;
        }
    }
    // A named path that does not exist arrives here with an empty place and no message, so the
    // usual notes open without a word.
    return named;
}
