/*
 * Implements the note field table: each row of kValues ties a Note member to its column, its
 * storage and its role, and row() adds get and set through a member pointer, so callers read and
 * write any member as a QVariant without naming it. fromColumn and toColumn convert between record
 * columns and members by storage kind. written and writtenText give the form a text is stored in,
 * same and copy serve comparing and merging, and toJson and fromJson serve the recovery copy. The
 * four style flags share one column, and styleCode sums their parts.
 */
#include "notesdb/NoteFields.h"

#include "notesdb/RecordValues.h"

#include <array>

using namespace RecordValues;

namespace NoteFields {

namespace {

template <auto Member> QVariant getMember(const Note &n)
{
    return QVariant::fromValue(n.*Member);
}

// Converts the QVariant to the member's own type; an invalid or unconvertible value sets that
// type's default-constructed value, not the note's designed default.
template <auto Member> void setMember(Note &n, const QVariant &v)
{
    using T = std::remove_cvref_t<decltype(n.*Member)>;
    n.*Member = v.value<T>();
}

// Completes a row built from its other fields, so each table entry names its member only once.
template <auto Member> constexpr Value row(Value v)
{
    v.get = &getMember<Member>;
    v.set = &setMember<Member>;
    return v;
}

// clang-format off
constexpr std::array kValues = {
    row<&Note::number>({"number", NoteField::Number, Role::Key, Storage::Number}),
    row<&Note::title>({"title", NoteField::Title, Role::Text, Storage::Line, 0, TypedText::Title}),
    row<&Note::shortText>({"shortText", NoteField::Note, Role::Text, Storage::Line, 0, TypedText::ShortText,
                           LookPart::None, NoteField::Tooltip}),
    row<&Note::body>({"body", NoteField::Memo, Role::Text, Storage::Memo, 0, TypedText::Body}),
    row<&Note::fontName>({"fontName", NoteField::Fontname, Role::Look, Storage::Name, 0, TypedText::None,
                          LookPart::FontFamily}),
    row<&Note::fontSize>({"fontSize", NoteField::Fontsize, Role::Look, Storage::FontSize, 0, TypedText::None,
                          LookPart::PointSize}),
    row<&Note::bold>({"bold", NoteField::Fontattribute, Role::Look, Storage::StyleBit, 1, TypedText::None,
                      LookPart::Bold}),
    row<&Note::italic>({"italic", NoteField::Fontattribute, Role::Look, Storage::StyleBit, 2, TypedText::None,
                        LookPart::Italic}),
    row<&Note::underline>({"underline", NoteField::Fontattribute, Role::Look, Storage::StyleBit, 3, TypedText::None,
                           LookPart::Underline}),
    row<&Note::strikethru>({"strikethru", NoteField::Fontattribute, Role::Look, Storage::StyleBit, 4,
                            TypedText::None, LookPart::StrikeOut}),
    row<&Note::backColor>({"backColor", NoteField::FontBackColor, Role::Look, Storage::Colour, 0, TypedText::None,
                           LookPart::BackColour}),
    row<&Note::foreColor>({"foreColor", NoteField::FontForeColor, Role::Look, Storage::Colour, 0, TypedText::None,
                           LookPart::TextColour}),
    row<&Note::lastModified>({"lastModified", NoteField::LastModified, Role::Stamp, Storage::Day}),
    row<&Note::lastModifiedBy>({"lastModifiedBy", NoteField::LastModifiedBy, Role::Stamp, Storage::Name}),
    row<&Note::writtenAt>({"writtenAt", NoteField::RenewedSubmission, Role::Stamp, Storage::Moment}),
};
// clang-format on

int digitWeight(int digit)
{
    // Gives the style digit's place value in the five-digit code, 10 to the power 4 minus digit:
    // bold (digit 1) weighs 1000 and strikethru (digit 4) weighs 1.
    int weight = 1;
    for (int d = digit; d < 4; ++d)
        weight *= 10;
    return weight;
}

}

std::span<const Value> all()
{
    return kValues;
}

const Value &of(TypedText text)
{
    // Returns the first row with that typed text. None finds the number row, and a value no row
    // has falls back to that same front row.
    for (const Value &v : kValues)
        if (v.text == text)
            return v;
    return kValues.front();
}

QVariant fromColumn(const Value &v, const QVariant &column)
{
    switch (v.storage) {
    case Storage::Number:
    case Storage::Day:
        return column.toInt();
    case Storage::Line:
    case Storage::Memo:
        return textOf(column);
    case Storage::Name: {
        const QString text = textOf(column);
        // A stamp is as stored; an empty font name keeps the designed one.
        if (text.isEmpty() && v.role == Role::Look)
            return {};
        return text;
    }
    case Storage::FontSize: {
        const double size = column.toDouble();
        // Only sizes above zero up to kLargestFontSize are taken; a zero, negative or null column
        // comes back invalid.
        return size > 0 && size <= kLargestFontSize ? QVariant(size) : QVariant();
    }
    case Storage::StyleBit: {
        // The code is read as decimal digits, so a stored 11010 has '1' at digit 1 (bold) and at
        // digit 3 (underline).
        const QString code = QString::number(column.toInt());
        if (!validStyleCode(code))
            return {};
        return code.at(v.styleDigit) == QLatin1Char('1');
    }
    case Storage::Colour: {
        const qint64 colour = storedColour(column);
        return colour >= 0 ? QVariant(colour) : QVariant();
    }
    case Storage::Moment: {
        const qint64 at = column.toLongLong();
        return at > 0 ? QVariant(kMarkEpoch.addSecs(at)) : QVariant();
    }
    }
    return {};
}

QVariant toColumn(const Value &v, const Note &note)
{
    const QVariant value = v.get(note);
    switch (v.storage) {
    case Storage::Number:
    case Storage::Day:
        return value.toInt();
    case Storage::Line:
    case Storage::Name:
        // A text another tool made too long for its field would fail the whole update.
        return value.toString().left(NotesDatabase::kTextFieldSize);
    case Storage::Memo:
    case Storage::FontSize:
        return value;
    case Storage::StyleBit:
        // Each flag gives only its own weight; styleCode adds them up.
        return value.toBool() ? digitWeight(v.styleDigit) : 0;
    case Storage::Colour:
        return asLong(value.toLongLong());
    case Storage::Moment: {
        const QDateTime at = value.toDateTime();
        // An invalid moment is stored as 0, which fromColumn reads back as none; the seconds are
        // narrowed to 32 bits.
        return at.isValid() ? static_cast<qint32>(kMarkEpoch.secsTo(at)) : 0;
    }
    }
    return value;
}

QString writtenText(const Value &v, const QString &text)
{
    switch (v.storage) {
    case Storage::Line:
        // Unlike toColumn, a line is also trimmed of blanks here, the form NoteMerge compares in.
        return trimBlanks(text).left(NotesDatabase::kTextFieldSize);
    case Storage::Name:
        return text.left(NotesDatabase::kTextFieldSize);
    case Storage::Memo:
        return trimTrailingBlanks(text);
    default:
        return text;
    }
}

QVariant written(const Value &v, const Note &note)
{
    switch (v.storage) {
    case Storage::Line:
    case Storage::Name:
    case Storage::Memo:
        return writtenText(v, v.get(note).toString());
    default:
        return v.get(note);
    }
}

bool same(const Value &v, const Note &a, const Note &b)
{
    // A font size is a double, so it is compared with a tolerance; every other storage compares
    // the QVariants exactly.
    if (v.storage == Storage::FontSize)
        return qFuzzyCompare(v.get(a).toDouble(), v.get(b).toDouble());
    return v.get(a) == v.get(b);
}

void copy(const Value &v, Note &to, const Note &from)
{
    v.set(to, v.get(from));
}

QJsonValue toJson(const Value &v, const Note &note)
{
    const QVariant value = v.get(note);
    if (v.storage == Storage::Moment)
        return value.toDateTime().toUTC().toString(Qt::ISODate);
    // Every other member is a number, a text or a flag, which JSON holds as the member does.
    return QJsonValue::fromVariant(value);
}

void fromJson(const Value &v, const QJsonValue &json, Note &note)
{
    // Only an absent key leaves the member alone; a present key of the wrong type still sets the
    // converted value, such as 0 or an empty text.
    if (json.isUndefined())
        return;
    switch (v.storage) {
    case Storage::Number:
    case Storage::Day:
        v.set(note, json.toInt());
        break;
    case Storage::Line:
    case Storage::Name:
    case Storage::Memo:
        v.set(note, json.toString());
        break;
    case Storage::FontSize:
        v.set(note, json.toDouble());
        break;
    case Storage::StyleBit:
        v.set(note, json.toBool());
        break;
    case Storage::Colour:
        // JSON holds every number as a double, so the colour is read as one and cut to a whole
        // value.
        v.set(note, static_cast<qint64>(json.toDouble()));
        break;
    case Storage::Moment:
        v.set(note, QDateTime::fromString(json.toString(), Qt::ISODate));
        break;
    }
}

int styleCode(const Note &note)
{
    // This is the leading "1". With bold and underline set, the sum is 10000 + 1000 + 10 = 11010.
    int code = 10000;
    for (const Value &v : kValues)
        if (v.storage == Storage::StyleBit)
            code += toColumn(v, note).toInt();
    return code;
}

}
