/*
 * Provides the program's shared helpers: field names by 1-based number, the version text, the
 * database password and the property pairs a new database is stamped with. One options-file path
 * lives in a function-local static. SetOptionsFile stores it, OptionsFile returns it, and the
 * password lookup reads its Options section. The path must therefore be set before that lookup can
 * find a configured value.
 */
#include "ModQUILLBOX.h"

#include "Version.h"
#include "modCommonFunctions.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace {
// Indexed from 0 while callers count from 1, so number 1 is "Number" and 30 is "Appointment".
constexpr std::array<const char *, 30> kFieldNames = {
    "Number", "ID", "RefID", "Title", "Signature", "Type", "Note", "Memo", "Order", "Tooltip",
    "BackColor", "ForeColor", "Fontname", "Fontsize", "Fontattribute", "FontBackColor",
    "FontForeColor", "Icon", "Coordinates", "Options", "SaveSettings", "Locked", "LockedBy",
    "LockedSince", "Status", "Created", "LastModified", "LastModifiedBy", "RenewedSubmission",
    "Appointment"};

QString &optionsFile()
{
    // Empty until SetOptionsFile is called, and kept for the whole run.
    static QString path;
    return path;
}
}

QString GetFieldName(int number)
{
    // Zero, negatives and anything past 30 give an empty string.
    if (number < 1 || number > static_cast<int>(kFieldNames.size()))
        return {};
    return QString::fromLatin1(kFieldNames[static_cast<size_t>(number - 1)]);
}

QString GetDatabasePassword()
{
    // Administrators may set their own; the derived one keeps older files opening.
    const QString configured = ReadProfileString(QStringLiteral("Options"), QStringLiteral("DatabasePassword"),
                                                 QString(), optionsFile(), false);
    if (!configured.isEmpty())
        return configured;
    QString password = QCoreApplication::applicationName().toLower();
    std::reverse(password.begin(), password.end());
    return password;
}

QString AppVersionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(QuillboxVersion::Major)
        .arg(QuillboxVersion::Minor)
        .arg(QuillboxVersion::Revision);
}

QString OptionsFile()
{
    return optionsFile();
}

void SetOptionsFile(const QString &path)
{
    optionsFile() = path;
}

QString MakeDatabaseID(const QDateTime &when, double random)
{
    // Random is clamped into [0, 0.999999], so the letter runs from 'A' to 'Y'; 0.5 gives 65 + 12,
    // which is 'M'.
    const int letter = 65 + static_cast<int>(25 * std::clamp(random, 0.0, 0.999999));
    return when.toString(QStringLiteral("yyyyMMddHHmmss")) + QChar(letter);
}

QList<QPair<QString, QString>> DatabasePropertyValues()
{
    return {
        {QStringLiteral("AppName"), QCoreApplication::applicationName()},
        {QStringLiteral("AppVersion"), AppVersionText()},
        {QStringLiteral("DatabaseID"), MakeDatabaseID(CurrentDateTime(), QRandomGenerator::global()->generateDouble())},
        {QStringLiteral("GUID"), CreateGUIDString()},
    };
}
