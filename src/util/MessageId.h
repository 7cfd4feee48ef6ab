/*
 * Keeps every message in one X-macro table, so the enum here and the lookups in MessageId.cpp are
 * expanded from the same rows and cannot drift apart. Each row gives a name, its number in the
 * language file and its English text. The enum takes the number as each enumerator's value, so
 * resourceNumber is a plain cast with no table search. MessageId.cpp expands the same table a
 * second time, into an array of ID and English pairs.
 */
#pragma once

#include <QList>
#include <QString>

// Every text the program shows from the language file: its name, its resource
// number there (ResourceN of each language section, as users' files hold it)
// and its English, the text shown when the active language lacks it.
#define QUILLBOX_MESSAGES(X) \
    X(Error, 1, "Error") \
    X(Information, 2, "Information") \
    X(PlainTextFiles, 3, "Plain Text Files") \
    X(File, 4, "File") \
    X(AllFiles, 5, "All Files") \
    X(ChangeTitle, 6, "Change the title") \
    X(IsWriteProtected, 7, "is write-protected!") \
    X(CouldNotBeRead, 8, "could not be read!") \
    X(NoSpaceAtDestination, 9, "Not enough free disk space at the destination!") \
    X(CouldNotBeCreated, 10, "could not be created!") \
    X(IsInUse, 11, "is already in use!") \
    X(NumberAbbreviation, 12, "No.") \
    X(CharacterNumber, 13, "Character No.") \
    X(Symbols, 14, "Symbols") \
    X(Search, 15, "Search") \
    X(EnterSearchText, 16, "Please enter the search text:") \
    X(Password, 17, "Password") \
    X(EnterPassword, 18, "Please enter the password:") \
    X(NotANotesFileOrDamaged, 19, "is not a notes file or is damaged!") \
    X(NoPermissionToOpen, 20, "could not be opened: no permission!") \
    X(NoteNotSavedStaysOpen, 21, "The note could not be saved in the notes file. It stays open with your changes; try again in a moment, or save the text with File, Save As.") \
    X(CouldNotBeReadBecause, 22, "could not be read:") \
    X(CouldNotBeWrittenBecause, 23, "could not be written:") \
    X(PrintToPdf, 24, "Print to a PDF file") \
    X(NoPrinterPrintedToFile, 25, "There is no printer; the note was printed into the file") \
    X(NoteKeptInFile, 26, "The note could not be written to the notes file; it was kept in the file") \
    X(NoteNotSavedAnywhere, 27, "The note could not be saved anywhere.") \
    X(NotATextFile, 28, "is not a text file") \
    X(NotesFileDamagedLeftAlone, 29, "is damaged; Quillbox has left it as it is.") \
    X(NotesTableOrFieldsMissing, 30, "is not a notes file: its notes table or some of its fields are missing.") \
    X(NotesFileNotAFile, 31, "is not a file but a folder, a pipe or a device; the usual notes file is opened instead.") \
    X(ReadOnly, 32, "read-only") \
    X(NoteOpenElsewhere, 33, "This note is also open in the window of %1, since %2.") \
    X(ChangedWhileEditingAt, 34, "%1 changed this note on %2 while you were editing it. Keep both texts (the lines you changed are added below theirs), use yours only, or go back to the note?") \
    X(KeepBoth, 35, "&Keep both") \
    X(UseMine, 36, "&Use mine") \
    X(BackToNote, 37, "&Back to the note") \
    X(AddedBy, 38, "Added by %1 on %2") \
    X(Title, 39, "Title") \
    X(ShortText, 40, "Short text") \
    X(NoteNotSavedOnQuit, 41, "The note could not be saved: %1. Quillbox stays open with it: save its text elsewhere with File, Save As, or free some space and close Quillbox again.") \
    X(ReasonInUse, 42, "the notes file is in use by another user") \
    X(ReasonDiskFull, 43, "the disk is full") \
    X(ReasonNoPermission, 44, "no permission") \
    X(ReasonReadOnlyFileSystem, 45, "the file system is read-only") \
    X(ReasonMissing, 46, "the file or its folder does not exist") \
    X(ReasonNotesFileDamaged, 47, "the notes file is damaged") \
    X(NoteNotOpened, 48, "The note could not be opened: %1. The note shown stays as it is.") \
    X(HelpTitle, 49, "Quillbox Help") \
    X(TitleOfNote, 50, "Title of the note:") \
    X(PrinterSetup, 51, "Printer Setup") \
    X(PdfFileNoPrinter, 52, "PDF file (no printer installed)") \
    X(Portrait, 53, "P&ortrait") \
    X(Landscape, 54, "&Landscape") \
    X(PrinterLabel, 55, "&Printer:") \
    X(PaperLabel, 56, "P&aper:") \
    X(Orientation, 57, "Orientation:") \
    X(FindCommand, 58, "&Find...") \
    X(ExportAllCommand, 59, "&Export All Notes...") \
    X(BackUpNowCommand, 60, "&Back Up Now") \
    X(RestoreCommand, 61, "&Restore from a Backup...") \
    X(LanguageMenu, 62, "&Language") \
    X(HelpCommand, 63, "&Help") \
    X(SystemInformationCommand, 64, "System &Information") \
    X(MatchingNotes, 65, "Matching notes: %1") \
    X(ExportAllTo, 66, "Export all notes to") \
    X(ExportFilesExist, 67, "Some of these files exist already. Replace them, or keep both (the new ones numbered)?") \
    X(Replace, 68, "&Replace") \
    X(KeepBothFiles, 69, "Keep &both") \
    X(Cancel, 70, "&Cancel") \
    X(FilesWritten, 71, "%1 files were written to %2.") \
    X(Exporting, 72, "Exporting the notes...") \
    X(BackupMade, 73, "The backup was made: %1") \
    X(BackupNotMade, 74, "The backup could not be made: %1") \
    X(RestoreTitle, 75, "Restore from a backup") \
    X(NotesWithText, 76, "%1 notes with text, %2 KB") \
    X(Restored, 77, "The notes file was restored from %1. The notes as they were are kept in %2.") \
    X(NotRestored, 78, "The notes file could not be restored: %1") \
    X(NotRestoredOtherUser, 79, "Another user has the notes file open; it is not restored.") \
    X(NoBackupsYet, 80, "There are no backups yet.") \
    X(BackingUp, 81, "Backing up the notes...") \
    X(FindLabel, 82, "&Find:") \
    X(RestoredByOther, 83, "The notes file was restored from a backup by %1 at %2. The wall shows the notes as they are now; an open note keeps your changes.") \
    X(NotRestoredUserNamed, 84, "%1 has the notes file open; it is not restored.") \
    X(BackupsNotRead, 85, "The backups in %1 could not be read: %2") \
    X(BothChanged, 86, "You both changed: %1") \
    X(TextField, 87, "Text") \
    X(CouldNotBeWrittenList, 88, "These could not be written:") \
    X(DailyBackupNotMade, 89, "The daily backup of the notes could not be made: %1") \
    X(ChangesNotYetSafe, 90, "Changes not yet safe: %1") \
    X(RecoveryCopiesSetAside, 91, "These recovery copies cannot be restored. They were moved aside and will not be offered again; nothing was deleted:") \
    X(RecoveredTextOffered, 92, "Quillbox ended without writing what was typed into these notes. Restore them (each opens with the recovered text, written when you close it), discard them, or decide later (a note you open meanwhile shows its recovered text)?") \
    X(RestoreButton, 93, "&Restore") \
    X(Discard, 94, "&Discard") \
    X(DiscardForGood, 95, "Discard the recovered text of these notes for good?") \
    X(FileWritten, 96, "%1 file was written to %2.") \
    X(NoteWithText, 97, "%1 note with text, %2 KB") \
    X(QuitCommand, 98, "&Quit") \
    X(RestoreExplained, 99, "Restore replaces the whole notes file with the backup you choose. An open note is written first, and the notes file as it is now is backed up first.") \
    X(StartedAgainCannotOpen, 100, "Quillbox was started again with this notes file, but it cannot be opened: it does not exist or is no file. Quillbox goes on with %1.") \
    X(StartedAgainSwitch, 101, "Quillbox was started again with the notes file %1. It shows %2. Switch to %1? An open note is written first.") \
    X(Switch, 102, "&Switch") \
    X(Stay, 103, "S&tay") \
    X(NoDictionary, 104, "No dictionary is installed") \
    X(AddToDictionary, 105, "&Add to Dictionary") \
    X(Ignore, 106, "&Ignore") \
    X(ChangedWhileEditingBy, 107, "%1 changed this note while you were editing it.") \
    X(ChangedWhileEditingUnknownWriter, 108, "This note was changed on %1 while you were editing it, by another program that does not record who wrote it.") \
    X(ChangedWhileEditingUnknown, 109, "This note was changed while you were editing it, by another program that records neither who wrote it nor when.") \
    X(KeepBothQuestion, 110, "Keep both texts (the lines you changed are added below theirs), use yours only, or go back to the note?") \
    X(ChangedAgainEachTime, 111, "the note was changed again each time you answered") \
    X(EarlierVersionsTitle, 112, "Earlier versions of %1") \
    X(EarlierVersionsExplained, 113, "This note as each backup of the notes file holds it. Take This Version puts the chosen text into the note window; Edit, Undo takes it back.") \
    X(ReadingBackups, 114, "Reading the backups...") \
    X(BackupOf, 115, "Backup of") \
    X(ChangedBy, 116, "Changed by") \
    X(VersionText, 117, "Text") \
    X(Versions, 118, "Versions") \
    X(TakeThisVersion, 119, "&Take This Version") \
    X(Close, 120, "&Close") \
    X(Empty, 121, "(empty)") \
    X(NoBackupHoldsNote, 122, "No backup holds this note yet.") \
    X(RestoredByAt, 123, "%1 restored the notes file at %2.") \
    X(CameBackAsBackupOf, 124, "It came back as the backup of %1 held it.") \
    X(NothingTakenBack, 125, "None of the notes you had changed was taken back.") \
    X(TookBackNotes, 126, "It took back these notes you had changed:") \
    X(EarlierVersionsOf, 127, "&%1 Earlier Versions of %2") \
    X(YourTextInBackup, 128, "Your text of each of them is in the backup of %1: open the note, then File, Earlier Versions.") \
    X(NotesCaption, 129, "Notes") \
    X(NoteCaption, 130, "Note") \
    X(RecoveryFoldersNotUsed, 131, "Quillbox did not use these folders for its recovery copies and keeps them in a folder of its own; nothing in them was read or deleted:") \
    X(ItIsALink, 132, "it is a link") \
    X(BelongsToAnotherUser, 133, "it belongs to another user") \
    X(OthersMayAddFiles, 134, "other users may put files in it") \
    X(NotAFolder, 135, "it is not a folder") \
    X(NowAt, 136, "now %1") \
    X(DamagedOrCutShort, 137, "damaged or cut short") \
    X(NotAFile, 138, "not a file") \
    X(LargerThanANote, 139, "%1, larger than a note can be") \
    X(NoSuchNote, 140, "the notes file has no such note") \
    X(NoteCouldNotBeOpened, 141, "its note could not be opened") \
    X(Later, 142, "&Later") \
    X(RecoveryFolderUnusable, 143, "the folder for recovery copies cannot be used") \
    X(CouldNotBeMoved, 144, "could not be moved; it stays where it is") \
    X(NotARegularFile, 145, "it is not a file but a folder, a pipe or a device") \
    X(SizeOverLimit, 146, "its size, %1, is more than the %2 allowed") \
    X(CannotBeRead, 147, "it cannot be read: %1") \
    X(WordListNotUsed, 148, "Your own word list %1 is not used: %2.") \
    X(SettingsFileNotRead, 149, "The settings file %1 is not read: %2. Quillbox goes on with its defaults.") \
    X(HelpPageNotShown, 150, "The help page %1 is not shown: %2.") \
    X(TextFileNotLoaded, 151, "The text file %1 is not loaded: %2.") \
    X(TooLargeForANote, 152, "its size, %1, is more than a note can hold (%2)") \
    X(Loading, 153, "Loading %1 ...") \
    X(NotThere, 154, "it is not there") \
    X(FoldersBesideNotUsed, 155, "Quillbox did not use these folders beside the notes file; nothing in them was read or deleted:") \
    X(OthersNotTold, 156, "other users are not told that you have the notes file open") \
    X(BackupsToDataFolder, 157, "the backups go to your data folder") \
    X(Saved, 158, "%1 saved") \
    X(ServerUnreachable, 159, "The notes server %1 cannot be reached.") \
    X(ServerLoginRefused, 160, "The notes server %1 did not accept the login. Quillbox takes the user name and password from ~/.pgpass, the PGUSER and PGPASSWORD variables or pg_service.conf; it keeps no password of its own.") \
    X(ServerNoDatabase, 161, "The notes server %1 has no such database.") \
    X(ServerTooOld, 162, "The notes server %1 runs a PostgreSQL version older than 12, which Quillbox cannot use.") \
    X(OpenNotesFileInstead, 163, "Open your notes file on this computer instead?") \
    X(ServerHoldsOtherTables, 164, "holds the tables of another program; Quillbox leaves it as it is and keeps no notes there.") \
    X(OpenNotesFile, 165, "Open the &Notes File") \
    X(ServerGone, 166, "The notes server %1 cannot be reached. Quillbox tries again every few seconds; a note you change stays open with your changes until the server is back.") \
    X(NoteWaitsForServer, 167, "The note could not be written: the notes server cannot be reached. It stays open with your changes, and its recovery copy stays on this computer; Quillbox writes it as soon as the server is back, or when you close the note again.") \
    X(ImportCommand, 168, "&Import a Notes File to the Server...") \
    X(ExportCommand, 169, "E&xport the Notes to a Notes File...") \
    X(Imported, 170, "The notes of %1 are now on the notes server %2.") \
    X(Exported, 171, "The notes of %1 were written into %2.") \
    X(ServerHoldsNotesReplace, 172, "The notes server %1 holds %2 notes with text. Replace all of its notes with those of %3?") \
    X(FileHoldsNotesReplace, 173, "%1 holds %2 notes with text. Replace them with the notes of %3?") \
    X(NotImported, 174, "The notes of %1 were not put on the notes server %2: %3") \
    X(NotExported, 175, "The notes of %1 were not written into %2: %3") \
    X(OthersHaveNotesOpen, 176, "other users have the notes open: %1") \
    X(HoldsNotesUseReplace, 177, "it holds %1 notes with text; --replace replaces them") \
    X(NotesFiles, 178, "Notes Files") \
    X(TransferUsage, 179, "usage: quillbox --import NOTESFILE SERVER [--replace]\n       quillbox --export SERVER NOTESFILE [--replace]") \
    X(NotRestoredOtherUserOnServer, 180, "Another user has the notes on the notes server open; they are not restored.") \
    X(NotRestoredUserNamedOnServer, 181, "%1 has the notes on the notes server open; they are not restored.") \
    X(RestoredOnServer, 182, "The notes on the notes server were restored from %1. The notes as they were are kept in %2.") \
    X(NotRestoredOnServer, 183, "The notes on the notes server could not be restored: %1") \
    X(RestoreExplainedOnServer, 184, "Restore replaces all notes on the notes server with the backup you choose, and only while nobody else has them open. An open note is written first, and the notes as they are now are backed up first.") \
    X(RestoredByAtOnServer, 185, "%1 restored the notes on the notes server at %2.") \
    X(RestoredByOtherOnServer, 186, "The notes on the notes server were restored from a backup by %1 at %2. The wall shows the notes as they are now; an open note keeps your changes.") \
    X(CameBackAsBackupOfOnServer, 187, "They came back as the backup of %1 held them.") \
    X(ServerDatabaseOnHost, 188, "%1 on %2") \
    X(ServerDatabaseOnThisComputer, 189, "%1 on this computer") \
    X(ServerService, 190, "service %1") \
    X(ServerRoleMayOnlyRead, 191, "You may only read the notes on the notes server %1: your role there may not change them.") \
    X(ServerNotTrusted, 192, "The notes server %1 could not prove that it is the server named: its certificate cannot be verified with the certificate authority this computer trusts for it (sslrootcert). Nothing was sent to it.") \
    X(ServerWithoutTls, 193, "The notes server %1 offers no encrypted connection, but the connection settings require one (sslmode). Nothing was sent to it.") \
    X(NoteWaitsForServerToLetIn, 194, "The note could not be written: the notes server does not let Quillbox in at the moment (the reason is below). It stays open with your changes, and its recovery copy stays on this computer; Quillbox writes it as soon as the server lets it in again, or when you close the note again.") \
    X(NoteNotSavedOnServerStaysOpen, 195, "The note could not be written on the notes server. It stays open with your changes; try again in a moment, or save the text with File, Save As.") \
    X(StartedAgainSwitchToServer, 196, "Quillbox was started again with the notes server %1 (%3). It shows %2. Switch to the notes on that server? An open note is written first.") \
    X(PrintingUnavailable, 197, "Printing is not possible: the part of Quillbox that prints could not be loaded.") \
    X(ServerTurnsAway, 198, "The notes server %1 does not let Quillbox in at the moment. Quillbox tries again every few seconds; a note you change stays open with your changes until the server lets Quillbox in again.")

// The underlying int is the resource number itself. Two rows with the same number would give two
// names for one value. englishText's hash would then keep only the later row's text, since each
// insert for a number replaces the one before.
enum class MessageId : int {
// Each row becomes "name = number," and its English is dropped here. The trailing comma after the
// last row is allowed in an enum.
#define QUILLBOX_MESSAGE_ID(name, number, english) name = number,
    // The macro is undefined again right after use, so its name is free for the next expansion of
    // the table.
    QUILLBOX_MESSAGES(QUILLBOX_MESSAGE_ID)
#undef QUILLBOX_MESSAGE_ID
};

// The number the language file keeps the text under.
constexpr int resourceNumber(MessageId id)
{
    // Nothing is checked. A MessageId cast from an int that no row holds gives that int back, and
    // englishText then finds no text for it.
    return static_cast<int>(id);
}

// The English text of a message.
QString englishText(MessageId id);

// Every message, in the order of their numbers.
const QList<MessageId> &allMessages();
