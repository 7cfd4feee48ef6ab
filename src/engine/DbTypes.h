#pragma once

// Type codes, attributes and options of the engine's object model.
namespace Db {

enum DataType : int {
    Boolean = 1,
    Integer = 3,
    Long = 4,
    Single = 6,
    Double = 7,
    Text = 10,
    Memo = 12,
};

// Field attributes
inline constexpr int kFixedField = 1;
inline constexpr int kAutoIncrField = 16;
inline constexpr int kUpdatableField = 32;

// Table definition attributes: 0 is an ordinary table of the file.
inline constexpr int kSystemObject = static_cast<int>(0x80000002u);

// Whether a cursor may change records.
enum class Access { Writable, ReadOnly };

// The sort order a new notes file records: general, US English, Windows-1252,
// written as the files made before this engine write it.
inline constexpr const char *kGeneralSortOrder = ";LANGID=0x0409;CP=1252;COUNTRY=0";

bool isKnownType(int type);
// The fixed size of a type; 0 for Text and Memo, whose size is their own.
int fixedSize(int type);

}
