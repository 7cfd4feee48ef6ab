#pragma once

#include <QString>

// Where settings are kept: the settings file, or the per-user settings store.

// A setting from the settings file, or with useStore from the per-user settings store.
QString readProfileString(const QString &section, const QString &key, const QString &defaultValue,
                          const QString &iniFile, bool useStore);

// False when the value could not be stored.
bool writeProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &iniFile, bool useStore);

// The number at the start of a text, as the options are read: "-1" gives -1,
// "2abc" gives 2, letters only or empty give 0.
double val(const QString &text);
