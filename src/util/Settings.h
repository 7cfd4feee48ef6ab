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

// Where one program's settings are kept, bound once: a settings file, or the
// per-user settings store; handed to whoever reads or writes a setting.
class SettingsFile
{
public:
    SettingsFile() = default;
    SettingsFile(QString file, bool useStore) : m_file(std::move(file)), m_useStore(useStore) {}

    QString file() const { return m_file; }
    bool usesStore() const { return m_useStore; }
    QString read(const QString &section, const QString &key, const QString &defaultValue = QString()) const
    {
        return readProfileString(section, key, defaultValue, m_file, m_useStore);
    }
    // False when the value could not be stored.
    [[nodiscard]] bool write(const QString &section, const QString &key, const QString &value) const
    {
        return writeProfileString(section, key, value, m_file, m_useStore);
    }

private:
    QString m_file;
    bool m_useStore = false;
};
