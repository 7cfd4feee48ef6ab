#pragma once

#include <QString>

// Per-user folders for the program's files.
QString getUserDataFolder();
QString getTempFolder();
bool folderExists(const QString &path);

// Creates the folder with every missing level. Only the last creation decides the result.
bool createFolderPath(const QString &path);

// What a folder Quillbox keeps files in turned out to be, the path itself
// looked at (a link is never followed).
enum class FolderState {
    Usable,
    Missing,
    NotAFolder,    // a plain file or something else stands there
    Link,
    OtherOwner,    // a folder of another user
    OpenToOthers,  // others may put files in it
};

// A folder of this user alone (recovery copies, backups, marks of one user):
// a folder itself, owned by the user, and no one else may write in it.
[[nodiscard]] FolderState privateFolderState(const QString &path);
// A folder beside a notes file several users keep: whoever made it owns it,
// but it is a folder itself, and open to everyone's writing only when sticky.
[[nodiscard]] FolderState sharedFolderState(const QString &path);

// A private folder to use: path made (0700) when missing; when something
// else stands there, it is renamed aside (*setAside names where to) and a
// fresh one made. *found says what stood there. False when no usable folder
// could be had at path (an odd one that cannot be moved, or no right to make it).
[[nodiscard]] bool makePrivateFolder(const QString &path, FolderState *found, QString *setAside);
