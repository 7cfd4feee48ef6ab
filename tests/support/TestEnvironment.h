#pragma once

#include <QPalette>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace TestEnvironment {

// Points HOME, the XDG data and configuration folders and the temporary
// folder (TMPDIR) at a fresh temporary folder; the one before is removed.
void redirectUserFolders();
void cleanUp();
QString userRoot();
// Redirects them afresh for every test, so that nothing one test leaves in
// its folders (a notes file with another password, a recovery copy) is seen
// by the next: the program passes run as one process as under ctest.
void isolateEachTest();

// Writes text to a file, creating its folder. Returns the path.
QString writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// SQLite's integrity check of a database file, read behind every program's back:
// "ok" for a sound file, else what it found.
QString integrityOf(const QString &path);

}
