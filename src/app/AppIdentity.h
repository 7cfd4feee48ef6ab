#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// Identity of the application and the field catalogue of the notes table.

// Name of note field 1..30; empty for any other number.
QString getFieldName(int number);

// The database password: "DatabasePassword" of section "Options" in the options
// file when set there, else the application title in lower case, reversed.
QString getDatabasePassword();

// The properties a new notes database is stamped with, in their order:
// "AppName", "AppVersion", "DatabaseID" and "GUID" with their texts.
QList<QPair<QString, QString>> databasePropertyValues();

// "yyyymmddhhmmss" of the time followed by one letter A to Y.
QString makeDatabaseId(const QDateTime &when, double random);

// "major.minor.revision" of the running build.
QString appVersionText();

// The options file that start-up settled on; read by GetDatabasePassword.
QString optionsFile();
void setOptionsFile(const QString &path);
