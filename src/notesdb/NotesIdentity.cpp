/*
 * Supplies what marks a notes file: field names by number, the built-in password, the version
 * text, and the four properties stamped on a new file, whose DatabaseID joins the creation time to
 * a random letter.
 */
#include "notesdb/NotesIdentity.h"

#include "generated/Version.h"
#include "util/SystemText.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace {
// Index 0 holds field 1, so noteFieldName subtracts one before indexing.
constexpr std::array<const char *, 30> kFieldNames = {
    "Number", "ID", "RefID", "Title", "Signature", "Type", "Note", "Memo", "Order", "Tooltip",
    "BackColor", "ForeColor", "Fontname", "Fontsize", "Fontattribute", "FontBackColor",
    "FontForeColor", "Icon", "Coordinates", "Options", "SaveSettings", "Locked", "LockedBy",
    "LockedSince", "Status", "Created", "LastModified", "LastModifiedBy", "RenewedSubmission",
    "Appointment"};
}

QString noteFieldName(int number)
{
    // Zero, negatives and 31 upward fall outside the table and give an empty string.
    if (number < 1 || number > static_cast<int>(kFieldNames.size()))
        return {};
    return QString::fromLatin1(kFieldNames[static_cast<size_t>(number - 1)]);
}

QString builtInDatabasePassword()
{
    QString password = QCoreApplication::applicationName().toLower();
    std::reverse(password.begin(), password.end());
    return password;
}

QString appVersionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(QuillboxVersion::kMajor)
        .arg(QuillboxVersion::kMinor)
        .arg(QuillboxVersion::kRevision);
}

QString makeDatabaseId(const QDateTime &when, double random)
{
    // The clamp keeps the letter in range: random 0 gives 65 ('A'), while 1.0 or more clamps to
    // 0.999999, and 25 times that truncates to 24, giving 89 ('Y').
    const int letter = 65 + static_cast<int>(25 * std::clamp(random, 0.0, 0.999999));
    return when.toString(QStringLiteral("yyyyMMddHHmmss")) + QChar(letter);
}

QList<QPair<QString, QString>> newFileProperties(const QDateTime &now)
{
    return {
        {QStringLiteral("AppName"), QCoreApplication::applicationName()},
        {QStringLiteral("AppVersion"), appVersionText()},
        {QStringLiteral("DatabaseID"), makeDatabaseId(now, QRandomGenerator::global()->generateDouble())},
        {QStringLiteral("GUID"), createGuidString()},
    };
}
