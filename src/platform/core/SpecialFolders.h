#pragma once

#include <QString>

// Where per-user files live on this system.
namespace SpecialFolders {

// $XDG_DATA_HOME, else ~/.local/share; empty when neither can be told.
QString appDataFolder();
// The temporary folder, ending in "/".
QString tempFolder();

}
