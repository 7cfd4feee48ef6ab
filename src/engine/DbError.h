#pragma once

#include <QString>

// An engine error: its number and description, as DAO reports them.
// Number 0 means no error.
struct DbError
{
    int number = 0;
    QString description;
    // The system's errno underneath, when it gave one (disk full, read-only
    // file system, no permission), so a message can name the real reason.
    int systemError = 0;

    explicit operator bool() const { return number != 0; }
    void clear() { *this = DbError(); }

    // The error with its standard description; %1 in the text takes arg.
    static DbError make(int number, const QString &arg = QString());

    // Hands the error to the caller when it asked for one; always false, so a
    // failing step can end with `return DbError::report(...)`.
    static bool report(DbError *target, const DbError &error);
    static bool report(DbError *target, int number, const QString &arg = QString());
};

// Error numbers the engine reports.
namespace DbErr {
inline constexpr int Overflow = 6;
inline constexpr int InvalidArgument = 3001;
inline constexpr int TableExists = 3010;
inline constexpr int ObjectNotFound = 3011;
inline constexpr int NotAnIndex = 3015;
inline constexpr int NoCurrentIndex = 3019;
inline constexpr int UpdateWithoutEdit = 3020;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateValue = 3022;
inline constexpr int FileNotFound = 3024;
inline constexpr int ReadOnly = 3027;
inline constexpr int InvalidPassword = 3031;
inline constexpr int DiskError = 3043;
inline constexpr int InvalidPath = 3044;
inline constexpr int FileInUse = 3045;
inline constexpr int CannotOpen = 3051;
inline constexpr int Cancelled = 3059;
inline constexpr int InvalidName = 3125;
inline constexpr int FieldTooSmall = 3163;
inline constexpr int FieldNotUpdatable = 3164;
inline constexpr int DatabaseExists = 3204;
inline constexpr int InvalidFieldType = 3259;
inline constexpr int NoFieldDefined = 3264;
inline constexpr int ItemNotFound = 3265;
inline constexpr int PropertyNotFound = 3270;
inline constexpr int ZeroLengthString = 3315;
inline constexpr int UnrecognisedFormat = 3343;
inline constexpr int NumericFieldOverflow = 3349;
inline constexpr int ObjectExists = 3367;
inline constexpr int ObjectClosed = 3420;
inline constexpr int ConversionError = 3421;
inline constexpr int SharedPasswordChange = 3621;

// A database server's answers, named for the user by the layers above.
inline constexpr int ServerLoginFailed = 3029;
inline constexpr int ServerCallFailed = 3146;
inline constexpr int ServerUnreachable = 3151;
inline constexpr int ServerNoDatabase = 3153;
inline constexpr int ServerVersion = 3154;
inline constexpr int ServerTimeout = 3234;
}
