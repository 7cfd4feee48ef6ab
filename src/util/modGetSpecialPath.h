#pragma once

#include <QString>

// Per-user folders for the program's files.
QString GetUserDataFolder();
QString GetAppDataFolder();
QString GetWindowsFolderPath();
QString GetTempFolder();
bool FolderExists(const QString &path);

// Creates the folder with every missing level. Only the last creation decides the result.
bool CreateFolderPath(const QString &path);
