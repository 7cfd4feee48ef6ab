#include "engine/DbError.h"

#include <QHash>

namespace {
const QHash<int, QString> &descriptions()
{
    static const QHash<int, QString> texts = {
        {DbErr::Overflow, QStringLiteral("Overflow")},
        {DbErr::InvalidArgument, QStringLiteral("Invalid argument.")},
        {DbErr::TableExists, QStringLiteral("Table '%1' already exists.")},
        {DbErr::ObjectNotFound, QStringLiteral("The database engine could not find the object '%1'. Make sure the object exists and that you spell its name and the path name correctly.")},
        {DbErr::NotAnIndex, QStringLiteral("'%1' isn't an index in this table. Look in the Indexes collection of the TableDef object to determine the valid index names.")},
        {DbErr::NoCurrentIndex, QStringLiteral("Operation invalid without a current index.")},
        {DbErr::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")},
        {DbErr::NoCurrentRecord, QStringLiteral("No current record.")},
        {DbErr::DuplicateValue, QStringLiteral("The changes you requested to the table were not successful because they would create duplicate values in the index, primary key, or relationship. Change the data in the field or fields that contain duplicate data, remove the index, or redefine the index to permit duplicate entries and try again.")},
        {DbErr::FileNotFound, QStringLiteral("Could not find file '%1'.")},
        {DbErr::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only.")},
        {DbErr::InvalidPassword, QStringLiteral("Not a valid password.")},
        {DbErr::DiskError, QStringLiteral("Disk or network error.")},
        {DbErr::InvalidPath, QStringLiteral("'%1' isn't a valid path. Make sure that the path name is spelled correctly and that you are connected to the server on which the file resides.")},
        {DbErr::FileInUse, QStringLiteral("Could not use '%1'; file already in use.")},
        {DbErr::Cancelled, QStringLiteral("Operation canceled by user.")},
        {DbErr::CannotOpen, QStringLiteral("The database engine cannot open the file '%1'. It is already opened exclusively by another user, or you need permission to view its data.")},
        {DbErr::InvalidName, QStringLiteral("'%1' isn't a valid name. Make sure that it doesn't include invalid characters or punctuation and that it isn't too long.")},
        {DbErr::FieldTooSmall, QStringLiteral("The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data.")},
        {DbErr::FieldNotUpdatable, QStringLiteral("Field can't be updated.")},
        {DbErr::DatabaseExists, QStringLiteral("Database already exists.")},
        {DbErr::InvalidFieldType, QStringLiteral("Invalid field data type.")},
        {DbErr::NoFieldDefined, QStringLiteral("No field defined--cannot append TableDef or Index.")},
        {DbErr::ItemNotFound, QStringLiteral("Item not found in this collection.")},
        {DbErr::PropertyNotFound, QStringLiteral("Property not found.")},
        {DbErr::ZeroLengthString, QStringLiteral("Field '%1' cannot be a zero-length string.")},
        {DbErr::UnrecognisedFormat, QStringLiteral("Unrecognized database format '%1'.")},
        {DbErr::NumericFieldOverflow, QStringLiteral("Numeric field overflow.")},
        {DbErr::ObjectExists, QStringLiteral("Cannot append. An object with that name already exists in the collection.")},
        {DbErr::ObjectClosed, QStringLiteral("Object invalid or no longer set.")},
        {DbErr::ConversionError, QStringLiteral("Data type conversion error.")},
        {DbErr::ServerLoginFailed, QStringLiteral("The server '%1' did not accept the login (user name or password).")},
        {DbErr::ServerCallFailed, QStringLiteral("The server '%1' refused the request.")},
        {DbErr::ServerUnreachable, QStringLiteral("The server '%1' cannot be reached.")},
        {DbErr::ServerNoDatabase, QStringLiteral("The server '%1' has no such database.")},
        {DbErr::ServerVersion, QStringLiteral("The server '%1' runs a version that is too old.")},
        {DbErr::ServerTimeout, QStringLiteral("The server '%1' did not answer in time.")},
        {DbErr::SharedPasswordChange, QStringLiteral("Cannot change password on a shared open database.")},
    };
    return texts;
}
}

DbError DbError::make(int number, const QString &arg)
{
    QString text = descriptions().value(number, QStringLiteral("Reserved error (%1); there is no message for this error."));
    if (!descriptions().contains(number))
        text = text.arg(number);
    else if (text.contains(QLatin1String("%1")))
        text = text.arg(arg);
    return DbError{number, text};
}

bool DbError::report(DbError *target, const DbError &error)
{
    if (target)
        *target = error;
    return false;
}

bool DbError::report(DbError *target, int number, const QString &arg)
{
    return report(target, make(number, arg));
}
