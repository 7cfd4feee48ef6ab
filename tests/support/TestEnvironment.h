#pragma once

#include <QPalette>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace TestEnvironment {

// Points HOME and the XDG data and configuration folders at a temporary folder.
void redirectUserFolders();
void cleanUp();
QString userRoot();

// Writes text to a file, creating its folder. Returns the path.
QString writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// SQLite's integrity check of a database file, read behind every program's back:
// "ok" for a sound file, else what it found.
QString integrityOf(const QString &path);

}
