#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// What makes a file a notes file, as users' files hold it: the names of the
// notes table's fields, the password that guards a file, and the properties
// a new file is stamped with.

// Name of note field 1..30; empty for any other number.
QString noteFieldName(int number);

// The password when the options set none: the program's name in lower case,
// reversed. Every file made without a configured password opens with it.
QString builtInDatabasePassword();

// "major.minor.revision" of the running build.
QString appVersionText();

// "yyyymmddhhmmss" of the time followed by one letter A to Y.
QString makeDatabaseId(const QDateTime &when, double random);

// The properties a new notes file is stamped with, in their order: "AppName",
// "AppVersion", "DatabaseID" and "GUID" with their texts.
QList<QPair<QString, QString>> newFileProperties(const QDateTime &now);
