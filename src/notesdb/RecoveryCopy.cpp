/*
 * Turns an edited note and the stored note it came from into one self-checking file, and back
 * again. A copy is made by one of the two of() builders. Both clear the base's texts and keep only
 * SHA-1 hashes of them, either at once or later through a shared BaseHashes that encode() resolves
 * on the encoding thread. encode() writes a magic line with the version, a compact JSON header,
 * then the body bytes. decode() reverses this and rejects a file whose body length or SHA-1 does
 * not match. At restore, baseAgainst() rebuilds the base texts from the stored note by hash, and
 * sameAs() tells when nothing is left to recover.
 */
#include "notesdb/RecoveryCopy.h"

#include "notesdb/NoteFields.h"
#include "util/LineEnds.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QByteArray kMagic = QByteArrayLiteral("QUILLBOX-RECOVERY ");

using NoteFields::Role;

// The values of mine a copy keeps beside its body: the number, the other texts and the look.
bool inMine(const NoteFields::Value &v)
{
    // Stamp values and Memo-stored values are left out of the header; encode() appends mine.body
    // after the header as raw bytes.
    return v.role != Role::Stamp && v.storage != NoteFields::Storage::Memo;
}

// Of the base it keeps the look and who wrote it when; its texts go as hashes.
bool inBase(const NoteFields::Value &v)
{
    // Only Look and Stamp values go into the base object. Text values travel as hashes under their
    // own keys, and the base keeps no number, so decode() takes it from mine.
    return v.role == Role::Look || v.role == Role::Stamp;
}

// Writes each value that which accepts, under its own name. readValues below mirrors it, so both
// sides must use the same predicate for a value to survive the round trip.
void writeValues(QJsonObject &o, const Note &n, bool (*which)(const NoteFields::Value &))
{
    for (const NoteFields::Value &v : NoteFields::all())
        if (which(v))
            o.insert(QLatin1String(v.name), NoteFields::toJson(v, n));
}

void readValues(const QJsonObject &o, Note &n, bool (*which)(const NoteFields::Value &))
{
    for (const NoteFields::Value &v : NoteFields::all())
        if (which(v))
            NoteFields::fromJson(v, o.value(QLatin1String(v.name)), n);
}

// A value named x has its base hash stored under the key xSha1.
QString hashKey(const NoteFields::Value &v)
{
    return QLatin1String(v.name) + QStringLiteral("Sha1");
}

// Maps a text kind to the member holding its base hash. Body and None both fall through to
// baseBodyHash, so a Text value of kind None shares the body's slot.
QByteArray RecoveryCopy::*hashOfBase(NoteFields::TypedText text)
{
    switch (text) {
    case NoteFields::TypedText::Title:
        return &RecoveryCopy::baseTitleHash;
    case NoteFields::TypedText::ShortText:
        return &RecoveryCopy::baseShortTextHash;
    case NoteFields::TypedText::Body:
    case NoteFields::TypedText::None:
        break;
    }
    return &RecoveryCopy::baseBodyHash;
}

// Nothing a user types: a base text that no text equals.
const QString kUnknownText = QString(QChar(0xFFFF)) + QStringLiteral("unknown") + QChar(0xFFFF);
}

namespace {
// Where a copy belongs, whose it is and its two notes, however its base's texts are kept.
RecoveryCopy begun(const QString &notesFile, const QString &identity, const Note &mine, const Note &base,
                   const QDateTime &now)
{
    RecoveryCopy copy;
    copy.notesFile = notesFile;
    copy.identity = identity;
    // Kept in UTC, so the ISO text written by encode() and the newest-first sort of copies compare
    // instants, not local clock readings.
    copy.changedAt = now.toUTC();
    copy.mine = mine;
    copy.base = base;
    return copy;
}
}

QByteArray RecoveryCopy::hashOf(const QString &text)
{
    // Lowercase hex, so the hash can sit in JSON as a Latin-1 string and be compared as bytes
    // after decode().
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
}

const BaseHashes::Values &BaseHashes::values() const
{
    // call_once runs the three hashes exactly once, however many copies share this object and
    // whichever thread asks first. Other callers block until it finishes, then all read the same
    // m_values.
    std::call_once(m_once, [this] {
        m_values = {RecoveryCopy::hashOf(m_base.title), RecoveryCopy::hashOf(m_base.shortText),
                    RecoveryCopy::hashOf(m_base.body)};
    });
    return m_values;
}

bool BaseHashes::isFor(const Note &base) const
{
    const auto same = [](const QString &a, const QString &b) {
        // Checks pointer and length only: an equal text that was read separately counts as
        // different.
        return a.size() == b.size() && a.constData() == b.constData();
    };
    return same(m_base.title, base.title) && same(m_base.shortText, base.shortText) && same(m_base.body, base.body);
}

RecoveryCopy RecoveryCopy::of(const QString &notesFile, const QString &identity, const Note &mine,
                              const std::shared_ptr<const BaseHashes> &hashes, const Note &base, const QDateTime &now)
{
    RecoveryCopy copy = begun(notesFile, identity, mine, base, now);
    // Only the texts are blanked here; their hashes are left to pendingHashes, so this builder
    // does no hashing on the caller's thread.
    for (const NoteFields::Value &v : NoteFields::all())
        if (v.role == Role::Text)
            v.set(copy.base, QString());
    copy.pendingHashes = hashes;
    return copy;
}

RecoveryCopy RecoveryCopy::of(const QString &notesFile, const QString &identity, const Note &mine, const Note &base,
                              const QDateTime &now)
{
    RecoveryCopy copy = begun(notesFile, identity, mine, base, now);
    for (const NoteFields::Value &v : NoteFields::all()) {
        if (v.role != Role::Text)
            continue;
        // The hash must be taken from base before the text is blanked in copy.base. For example,
        // the Title value stores the SHA-1 of base.title in baseTitleHash.
        copy.*hashOfBase(v.text) = hashOf(v.get(base).toString());
        v.set(copy.base, QString());
    }
    return copy;
}

void RecoveryCopy::makePlain()
{
    // The flag prevents a second conversion; afterwards encode() and sameAs() see LF text.
    if (!bodyAsHeld)
        return;
    mine.body = LineEnds::fromEditor(std::move(mine.body));
    bodyAsHeld = false;
}

QString RecoveryCopy::fileName(const QString &notesFile, int number)
{
    // The notes file's own prefix: copies of two files never meet.
    const QByteArray of = QCryptographicHash::hash(notesFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    // For example, number 7 gives a name ending "-07.recovery", while 123 keeps all three digits,
    // since 2 is only a minimum width.
    return QString::fromLatin1(of) + QStringLiteral("-%1.recovery").arg(number, 2, 10, QLatin1Char('0'));
}

QByteArray RecoveryCopy::encode() const
{
    // A held body is converted into a temporary here because encode() is const; mine itself stays
    // as held until makePlain() is called.
    const QByteArray body = (bodyAsHeld ? LineEnds::fromEditor(mine.body) : mine.body).toUtf8();
    // The base's hashes: worked out here, by the thread that encodes, once for every copy of an open.
    const auto baseHash = [this](NoteFields::TypedText text) {
        // Without pendingHashes, the hashes already set by the other of() builder, or by decode(),
        // are used.
        if (!pendingHashes)
            return this->*hashOfBase(text);
        const BaseHashes::Values &h = pendingHashes->values();
        return text == NoteFields::TypedText::Title ? h.title
               : text == NoteFields::TypedText::ShortText ? h.shortText : h.body;
    };
    QJsonObject baseObject;
    writeValues(baseObject, base, inBase);
    for (const NoteFields::Value &v : NoteFields::all())
        if (v.role == Role::Text)
            baseObject.insert(hashKey(v), QString::fromLatin1(baseHash(v.text)));
    QJsonObject header;
    writeValues(header, mine, inMine);
    header.insert(QStringLiteral("notesFile"), notesFile);
    header.insert(QStringLiteral("identity"), identity);
    header.insert(QStringLiteral("changedAt"), changedAt.toUTC().toString(Qt::ISODate));
    header.insert(QStringLiteral("bodyBytes"), double(body.size()));
    header.insert(QStringLiteral("bodySha1"),
                  QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()));
    header.insert(QStringLiteral("base"), baseObject);
    // Compact JSON escapes every newline inside strings, so the header is one line and the second
    // '\n' that decode() finds always ends it.
    QByteArray out = kMagic + QByteArray::number(kVersion) + '\n';
    out += QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
    out += body;
    return out;
}

bool RecoveryCopy::decode(const QByteArray &bytes, RecoveryCopy *copy, QString *why)
{
    // why may be null; every rejection returns through here with a fixed reason.
    const auto fail = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return false;
    };
    const qsizetype first = bytes.indexOf('\n');
    if (!bytes.startsWith(kMagic) || first < 0)
        return fail("not a recovery copy");
    bool number = false;
    // The text between the magic and the first newline must parse as an int; versions equal to or
    // older than kVersion are accepted.
    const int version = bytes.mid(kMagic.size(), first - kMagic.size()).toInt(&number);
    if (!number)
        return fail("not a recovery copy");
    if (version > kVersion)
        return fail("made by a newer Quillbox");
    const qsizetype second = bytes.indexOf('\n', first + 1);
    if (second < 0)
        return fail("cut short");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.mid(first + 1, second - first - 1), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fail("damaged");
    const QJsonObject header = doc.object();
    const QByteArray body = bytes.mid(second + 1);
    // A missing bodyBytes reads as -1, which no size equals, so such a file counts as cut short.
    if (body.size() != static_cast<qsizetype>(header.value(QStringLiteral("bodyBytes")).toDouble(-1)))
        return fail("cut short");
    // Both sides are lowercase hex as encode() writes it; any change to a body of the right length
    // is caught here.
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()
        != header.value(QStringLiteral("bodySha1")).toString().toLatin1())
        return fail("damaged");
    RecoveryCopy c;
    c.notesFile = header.value(QStringLiteral("notesFile")).toString();
    c.identity = header.value(QStringLiteral("identity")).toString();
    c.changedAt = QDateTime::fromString(header.value(QStringLiteral("changedAt")).toString(), Qt::ISODate);
    readValues(header, c.mine, inMine);
    c.mine.body = QString::fromUtf8(body);
    const QJsonObject base = header.value(QStringLiteral("base")).toObject();
    readValues(base, c.base, inBase);
    // The base object holds no number, so the base takes the note's own.
    c.base.number = c.mine.number;
    for (const NoteFields::Value &v : NoteFields::all())
        if (v.role == Role::Text)
            c.*hashOfBase(v.text) = base.value(hashKey(v)).toString().toLatin1();
    // A copy needs these three fields to be named and sorted; *copy is left untouched on every
    // failure.
    if (c.notesFile.isEmpty() || c.mine.number <= 0 || !c.changedAt.isValid())
        return fail("damaged");
    // size counts the whole file, header included, and is reported when the copy is set aside.
    c.size = bytes.size();
    *copy = c;
    return true;
}

Note RecoveryCopy::recovered() const
{
    Note n = mine;
    // mine.body holds LF line ends, while the notes file keeps CR LF.
    n.body = LineEnds::toCrLf(mine.body);
    return n;
}

Note RecoveryCopy::baseAgainst(const Note &stored) const
{
    Note b = base;
    b.number = stored.number;
    for (const NoteFields::Value &v : NoteFields::all()) {
        if (v.role != Role::Text)
            continue;
        const QString text = v.get(stored).toString();
        // A stored text whose hash still matches is taken as the base; otherwise kUnknownText is
        // used. For example, a title changed elsewhere since the copy was made no longer hashes to
        // baseTitleHash, so the restore's base title matches nothing.
        v.set(b, hashOf(text) == this->*hashOfBase(v.text) ? text : kUnknownText);
    }
    return b;
}

namespace {
// lf (line ends LF, as the editor holds them) against crLf (as stored), in one
// pass without a converted copy: a 10 MB note is compared in milliseconds.
bool sameText(const QString &lf, const QString &crLf)
{
    const QChar *a = lf.constData(), *endA = a + lf.size();
    const QChar *b = crLf.constData(), *endB = b + crLf.size();
    while (a != endA && b != endB) {
        // When lf has '\n' and crLf has "\r\n", the '\r' is skipped and the two '\n's are then
        // compared, so "a\nb" and "a\r\nb" agree. A lone '\r', or a bare '\n', in crLf is compared
        // as it stands.
        if (*a == QLatin1Char('\n') && *b == QLatin1Char('\r') && b + 1 != endB && b[1] == QLatin1Char('\n'))
            ++b;
        else if (*a != *b)
            return false;
        ++a;
        ++b;
    }
    // Both texts must end together: "a" against "a\r\n" fails here.
    return a == endA && b == endB;
}
}

bool RecoveryCopy::sameAs(const Note &stored) const
{
    for (const NoteFields::Value &v : NoteFields::all()) {
        if (v.role == Role::Stamp)
            continue;
        // Memo values are compared with line ends in mind, because mine holds LF and stored holds
        // CR LF; the store's writer calls makePlain() first, so a held body is LF too. Stamp
        // values never make a copy differ.
        const bool same = v.storage == NoteFields::Storage::Memo
                              ? sameText(v.get(mine).toString(), v.get(stored).toString())
                              : NoteFields::same(v, mine, stored);
        if (!same)
            return false;
    }
    return true;
}
