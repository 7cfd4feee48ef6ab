#pragma once

#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesFileUsers.h"
#include "platform/core/ProcessIdentity.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdlib>

// How values stand in a notes record, shared by the parts of the notes
// database that read and write records.
namespace RecordValues {

// How often the user is asked for a password before giving up.
inline constexpr int kMaxUserPasswordRounds = 3;

inline constexpr qint64 kSystemWindowBackground = -2147483643;  // 0x80000005
inline constexpr qint64 kSystemWindowText = -2147483640;        // 0x80000008
inline constexpr qint64 kLargestColour = 0xFFFFFF;
inline constexpr double kLargestFontSize = 2048;

// Blanks only, as the stored texts have always been trimmed.
inline QString trimBlanks(const QString &s)
{
    qsizetype start = 0, end = s.size();
    while (start < end && s.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.mid(start, end - start);
}

inline QString trimTrailingBlanks(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.left(end);
}

// A colour read from a record, or -1 when it is null, a system colour or out of range.
inline qint64 storedColour(const QVariant &v)
{
    if (!v.isValid())
        return -1;
    bool ok = false;
    const qint64 c = v.toLongLong(&ok);
    return ok && c >= 0 && c <= kLargestColour ? c : -1;
}

// A colour value as the 32-bit number a Long field holds (system colours are negative there).
inline qint32 asLong(qint64 colour)
{
    return static_cast<qint32>(static_cast<quint32>(colour));
}

inline QString textOf(const QVariant &v)
{
    return v.isValid() ? v.toString() : QString();
}

// In-use marks count seconds from here: a Long field holds them until 2068.
inline const QDateTime kMarkEpoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

// Older versions (and a server) keep a note's in-use mark in Locked, LockedBy
// and LockedSince of its record, with the identity of the program that made it in Signature
// after the LockedSince it was written with: a later mark is not taken for it.
inline QString markSignature(qint32 lockedSince, const ProcessIdentity &me)
{
    return (QString::number(lockedSince) + QLatin1Char(' ') + me.toText()).left(NotesDatabase::kTextFieldSize);
}

inline ProcessIdentity markOwner(const QVariant &signature, qint64 lockedSince)
{
    const QString text = signature.isValid() ? signature.toString() : QString();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank <= 0 || text.left(blank) != QString::number(lockedSince))
        return {};
    return ProcessIdentity::fromText(text.mid(blank + 1));
}

// Whether a note's in-use mark still holds, by the one rule for marks.
inline bool freshMark(const QVariant &signature, qint64 lockedSince, const QDateTime &now)
{
    return !NotesFileUsers::isStale(markOwner(signature, lockedSince), kMarkEpoch.addSecs(lockedSince), now,
                                    NotesDatabase::kStaleMarkSeconds);
}

// "1" followed by four digits of 0 and 1; anything else means "no stored style".
inline bool validStyleCode(const QString &code)
{
    if (code.size() != 5 || code.front() != QLatin1Char('1'))
        return false;
    for (const QChar c : code)
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return false;
    return true;
}

}
