#pragma once

#include <QString>

// Per-user folders for the program's files.
QString getUserDataFolder();
QString getTempFolder();
bool folderExists(const QString &path);

// Creates the folder with every missing level. Only the last creation decides the result.
bool createFolderPath(const QString &path);
