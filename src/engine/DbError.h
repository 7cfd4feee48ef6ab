#pragma once

#include <QString>

// What an engine step can end in: a name saying what happened, the number a
// message shows for it (users have seen these numbers in messages for years)
// and its English description; %1 in the text takes the step's argument.
#define QUILLBOX_DB_OUTCOMES(X) \
    X(ValueOutOfRange, 6, "The value does not fit its type.") \
    X(InvalidArgument, 3001, "An argument is not valid.") \
    X(TableExists, 3010, "The table '%1' exists already.") \
    X(NotFound, 3011, "'%1' is not in the database.") \
    X(NotAnIndex, 3015, "'%1' is not an index of this table.") \
    X(NoIndexChosen, 3019, "No index is chosen to seek in.") \
    X(StoreWithoutEdit, 3020, "There is no new or edited record to store or cancel.") \
    X(NoCurrentRecord, 3021, "There is no current record.") \
    X(DuplicateKey, 3022, "The change would give two records the same key.") \
    X(FileNotFound, 3024, "The file '%1' does not exist.") \
    X(ReadOnly, 3027, "The database or what was to change is read-only.") \
    X(ServerLoginRefused, 3029, "The server '%1' did not accept the login (user name or password).") \
    X(WrongPassword, 3031, "The password is wrong.") \
    X(ReadWriteFailed, 3043, "Reading or writing failed on the disk or the network.") \
    X(FolderMissing, 3044, "'%1' cannot be a database's path: its folder does not exist.") \
    X(FileLocked, 3045, "'%1' is in use by another user or program.") \
    X(CannotOpen, 3051, "The file '%1' cannot be opened: another user has it to themselves, or there is no permission to read it.") \
    X(Cancelled, 3059, "The user cancelled the operation.") \
    X(InvalidName, 3125, "'%1' is not a valid name: it holds characters that are not allowed, or it is too long.") \
    X(ServerRefusedRequest, 3146, "The server '%1' refused the request.") \
    X(ServerUnreachable, 3151, "The server '%1' cannot be reached.") \
    X(ServerNoDatabase, 3153, "The server '%1' has no such database.") \
    X(ServerTooOld, 3154, "The server '%1' runs a version that is too old.") \
    X(ServerNotTrusted, 3156, "The server '%1' could not prove who it is: its certificate cannot be verified.") \
    X(ServerWithoutTls, 3157, "The server '%1' offers no encrypted connection, and one is required.") \
    X(ValueTooLong, 3163, "The field is too small for the data given; give less.") \
    X(FieldNotUpdatable, 3164, "The field cannot be changed.") \
    X(DatabaseExists, 3204, "The database exists already.") \
    X(ServerTimeout, 3234, "The server '%1' did not answer in time.") \
    X(InvalidFieldType, 3259, "The field's data type is not valid.") \
    X(NoFieldDefined, 3264, "The table or index has no field.") \
    X(NoSuchItem, 3265, "There is no such item in this list.") \
    X(NoSuchProperty, 3270, "There is no such property.") \
    X(EmptyTextNotAllowed, 3315, "The field '%1' may not hold empty text.") \
    X(NotADatabase, 3343, "'%1' is not a database this program reads, or it is damaged.") \
    X(NumberTooLarge, 3349, "The number does not fit the field.") \
    X(NameTaken, 3367, "Something of that name is there already.") \
    X(ObjectClosed, 3420, "The object is closed or no longer valid.") \
    X(NotConvertible, 3421, "The value cannot be converted to the field's type.") \
    X(PasswordChangeWhileShared, 3621, "The password cannot be changed while others may have the database open.")

enum class DbOutcome {
    Ok,
#define QUILLBOX_DB_OUTCOME_NAME(name, number, english) name,
    QUILLBOX_DB_OUTCOMES(QUILLBOX_DB_OUTCOME_NAME)
#undef QUILLBOX_DB_OUTCOME_NAME
};

// An engine step that went wrong: what happened and its description.
struct DbError
{
    DbOutcome outcome = DbOutcome::Ok;
    QString description;
    // The system's errno underneath, when it gave one (disk full, read-only
    // file system, no permission), so a message can name the real reason.
    int systemError = 0;
    // A server's own words on what went wrong, when it gave some: a message in
    // the user's language shows them instead of the English description.
    QString serverSaid{};

    explicit operator bool() const { return outcome != DbOutcome::Ok; }
    void clear() { *this = DbError(); }

    // The number a message shows for this error; 0 for none.
    [[nodiscard]] int shownNumber() const;

    // The error with its standard description; %1 in the text takes arg.
    static DbError make(DbOutcome outcome, const QString &arg = QString());

    // Hands the error to the caller when it asked for one; always false, so a
    // failing step can end with `return DbError::report(...)`.
    static bool report(DbError *target, const DbError &error);
    static bool report(DbError *target, DbOutcome outcome, const QString &arg = QString());
};
