/*
 * Reads and writes single string values in the per-user native settings store, addressed as
 * section/key. Each call opens a new QSettings named after the running application, so no store
 * object lives between calls.
 */
#include "platform/core/SettingsStore.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
QString storeKey(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

QSettings openStore()
{
    const QString name = QCoreApplication::applicationName();
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name);
}
}

QString SettingsStore::read(const QString &section, const QString &key, const QString &defaultValue)
{
    return openStore().value(storeKey(section, key), defaultValue).toString();
}

void SettingsStore::write(const QString &section, const QString &key, const QString &value)
{
    QSettings store = openStore();
    store.setValue(storeKey(section, key), value);
    // sync writes the change out now, rather than leaving it to the destructor or a later sync.
    store.sync();
}
