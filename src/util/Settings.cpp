/*
 * Sends each setting read or write either to the per-user settings store or to the settings file
 * named. A store write is always reported as done, while a file write reports what
 * ProfileFile::writeString returns. val reads leading blanks, one sign, ASCII digits and at most
 * one point, and gives 0 when that prefix is no number.
 */
#include "util/Settings.h"

#include "platform/core/ProfileFile.h"
#include "platform/core/SettingsStore.h"

namespace {
constexpr int kProfileBuffer = 2048;
}

QString readProfileString(const QString &section, const QString &key, const QString &defaultValue,
                          const QString &iniFile, bool useStore)
{
    if (useStore)
        return SettingsStore::read(section, key, defaultValue);
    return ProfileFile::readString(iniFile, section, key, defaultValue, kProfileBuffer);
}

bool writeProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &iniFile, bool useStore)
{
    if (useStore) {
        SettingsStore::write(section, key, value);
        return true;
    }
    return ProfileFile::writeString(iniFile, section, key, value);
}

double val(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool point = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128)
            ++i;
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            ++i;
        } else
            break;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}
