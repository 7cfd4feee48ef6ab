#pragma once

#include <QString>

// The per-user settings store: a settings file in the user's configuration
// folder, keyed by application, section and key. The application name of the
// running QCoreApplication names both the organisation and the application.
class SettingsStore
{
public:
    static QString read(const QString &section, const QString &key, const QString &defaultValue);
    static void write(const QString &section, const QString &key, const QString &value);
};
