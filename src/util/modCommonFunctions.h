#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// General helpers without widgets, shared by every part of the program.
// None of them raises: a failing step yields the neutral result (empty text,
// false, 0).

// Settings go to the per-user settings store instead of the settings file when on.
// Fixed at start-up from the options file.
bool useRegistry();
void setUseRegistry(bool on);

// Settings: the profile file, or with useRegistry the per-user settings store.
QString readProfileString(const QString &section, const QString &key, const QString &defaultValue,
                          const QString &iniFile, bool useRegistry);
// False when the value could not be stored.
bool writeProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &iniFile, bool useRegistry);

// The number at the start of a text, as the options are read: "-1" gives -1,
// "2abc" gives 2, letters only or empty give 0.
double val(const QString &text);

// Dates and identifiers. The clock can be fixed for tests; an invalid value frees it.
QDateTime currentDateTime();
void setFixedDateTime(const QDateTime &when);
QString todayText();
int todayNumber();
QString createGuidString();
// The reason behind a system error number in the user's words: the
// commonest ones through text(number, English) so they can be translated,
// the others as the system words them.
QString systemErrorText(int error, const std::function<QString(int, const QString &)> &text);

// The user's login name, as other users sharing a notes file know them.
QString loginName();

// File system checks. FileExists counts regular files (and links to them)
// only; IsFileAvailable never blocks, not even on a FIFO or a device.
bool fileExists(const QString &path);
bool isFileAvailable(const QString &path);
bool setFileAttributes(const QString &path, int attributes);
bool isWriteProtected(const QString &path);
bool enoughDiskSpace(const QString &path, qint64 bytesNeeded);
QString fileLengthText(const QString &path);

// Helpers kept for completeness.
void waitSeconds(int seconds);
QString oemToAnsi(const QString &text);
QString ansiToOem(const QString &text);
bool isMonthFirstDateOrder();
