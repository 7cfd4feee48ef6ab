/*
 * Answers identity questions: note field names by number, the database password, the version text,
 * and the properties a new notes database is stamped with. The options file path lives in one
 * function-local static that setOptionsFile writes and getDatabasePassword reads, so it must be
 * set before the password is asked for.
 */
#include "app/AppIdentity.h"

#include "generated/Version.h"
#include "util/Clock.h"
#include "util/Settings.h"
#include "util/SystemText.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace {
constexpr std::array<const char *, 30> kFieldNames = {
    "Number", "ID", "RefID", "Title", "Signature", "Type", "Note", "Memo", "Order", "Tooltip",
    "BackColor", "ForeColor", "Fontname", "Fontsize", "Fontattribute", "FontBackColor",
    "FontForeColor", "Icon", "Coordinates", "Options", "SaveSettings", "Locked", "LockedBy",
    "LockedSince", "Status", "Created", "LastModified", "LastModifiedBy", "RenewedSubmission",
    "Appointment"};

// One shared path for the whole program, empty until setOptionsFile is called.
QString &optionsFilePath()
{
    static QString path;
    return path;
}
}

// Numbers are 1-based: 1 gives "Number" and 30 gives "Appointment", while 0 or 31 gives an empty
// string.
QString getFieldName(int number)
{
    if (number < 1 || number > static_cast<int>(kFieldNames.size()))
        return {};
    return QString::fromLatin1(kFieldNames[static_cast<size_t>(number - 1)]);
}

QString getDatabasePassword()
{
    // Administrators may set their own; the derived one keeps older files opening.
    const QString configured = readProfileString(QStringLiteral("Options"), QStringLiteral("DatabasePassword"),
                                                 QString(), optionsFilePath(), false);
    // A value set but empty counts as unset and falls through to the derived password.
    if (!configured.isEmpty())
        return configured;
    QString password = QCoreApplication::applicationName().toLower();
    std::reverse(password.begin(), password.end());
    return password;
}

QString appVersionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(QuillboxVersion::Major)
        .arg(QuillboxVersion::Minor)
        .arg(QuillboxVersion::Revision);
}

QString optionsFile()
{
    return optionsFilePath();
}

void setOptionsFile(const QString &path)
{
    optionsFilePath() = path;
}

QString makeDatabaseId(const QDateTime &when, double random)
{
    // The clamp keeps the letter within A to Y: random 0.5 gives 65 + 12, 'M', and 1.0 becomes
    // 0.999999, giving 65 + 24, 'Y'.
    const int letter = 65 + static_cast<int>(25 * std::clamp(random, 0.0, 0.999999));
    return when.toString(QStringLiteral("yyyyMMddHHmmss")) + QChar(letter);
}

QList<QPair<QString, QString>> databasePropertyValues()
{
    // Each call takes the time and random numbers anew, so two calls give different IDs and GUIDs.
    return {
        {QStringLiteral("AppName"), QCoreApplication::applicationName()},
        {QStringLiteral("AppVersion"), appVersionText()},
        {QStringLiteral("DatabaseID"), makeDatabaseId(currentDateTime(), QRandomGenerator::global()->generateDouble())},
        {QStringLiteral("GUID"), createGuidString()},
    };
}
