#pragma once

#include "platform/core/ProfileFile.h"

#include <QString>

#include <memory>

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
// Given the start's reading of the file, reads are served from it and the
// file is read again only after a write of its own; copies share that reading.
class SettingsFile
{
public:
    SettingsFile() = default;
    SettingsFile(QString file, bool useStore, ProfileFile::Snapshot read = ProfileFile::Snapshot())
        : m_file(std::move(file)), m_useStore(useStore)
    {
        if (!m_useStore && !m_file.isEmpty() && read.path() == m_file)
            m_read = std::make_shared<ProfileFile::Snapshot>(std::move(read));
    }

    QString file() const { return m_file; }
    bool usesStore() const { return m_useStore; }
    QString read(const QString &section, const QString &key, const QString &defaultValue = QString()) const
    {
        if (m_read)
            return m_read->readString(section, key, defaultValue);
        return readProfileString(section, key, defaultValue, m_file, m_useStore);
    }
    // False when the value could not be stored.
    [[nodiscard]] bool write(const QString &section, const QString &key, const QString &value) const
    {
        const bool written = writeProfileString(section, key, value, m_file, m_useStore);
        if (written && m_read)
            *m_read = ProfileFile::Snapshot(m_file);
        return written;
    }

private:
    QString m_file;
    bool m_useStore = false;
    std::shared_ptr<ProfileFile::Snapshot> m_read;
};
