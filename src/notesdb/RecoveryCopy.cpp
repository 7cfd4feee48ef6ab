#include "notesdb/RecoveryCopy.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QByteArray kMagic = QByteArrayLiteral("QUILLBOX-RECOVERY ");

QString withCrLf(const QString &lf)
{
    QString text = lf;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QJsonObject lookOf(const Note &n)
{
    return {{QStringLiteral("fontName"), n.fontName},   {QStringLiteral("fontSize"), n.fontSize},
            {QStringLiteral("bold"), n.bold},           {QStringLiteral("italic"), n.italic},
            {QStringLiteral("underline"), n.underline}, {QStringLiteral("strikethru"), n.strikethru},
            {QStringLiteral("backColor"), double(n.backColor)}, {QStringLiteral("foreColor"), double(n.foreColor)}};
}

void readLook(const QJsonObject &o, Note &n)
{
    n.fontName = o.value(QStringLiteral("fontName")).toString(n.fontName);
    n.fontSize = o.value(QStringLiteral("fontSize")).toDouble(n.fontSize);
    n.bold = o.value(QStringLiteral("bold")).toBool();
    n.italic = o.value(QStringLiteral("italic")).toBool();
    n.underline = o.value(QStringLiteral("underline")).toBool();
    n.strikethru = o.value(QStringLiteral("strikethru")).toBool();
    n.backColor = static_cast<qint64>(o.value(QStringLiteral("backColor")).toDouble(double(n.backColor)));
    n.foreColor = static_cast<qint64>(o.value(QStringLiteral("foreColor")).toDouble(double(n.foreColor)));
}

// Nothing a user types: a base text that no text equals.
const QString kUnknownText = QString(QChar(0xFFFF)) + QStringLiteral("unknown") + QChar(0xFFFF);
}

QByteArray RecoveryCopy::hashOf(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
}

RecoveryCopy RecoveryCopy::of(const QString &notesFile, const QString &identity, const Note &mine, const Note &base,
                              const QDateTime &now)
{
    RecoveryCopy copy;
    copy.notesFile = notesFile;
    copy.identity = identity;
    copy.changedAt = now.toUTC();
    copy.mine = mine;
    copy.base = base;
    copy.base.title.clear();
    copy.base.shortText.clear();
    copy.base.body.clear();
    copy.baseTitleHash = hashOf(base.title);
    copy.baseShortTextHash = hashOf(base.shortText);
    copy.baseBodyHash = hashOf(base.body);
    return copy;
}

QString RecoveryCopy::fileName(const QString &notesFile, int number)
{
    // The notes file's own prefix: copies of two files never meet.
    const QByteArray of = QCryptographicHash::hash(notesFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QString::fromLatin1(of) + QStringLiteral("-%1.recovery").arg(number, 2, 10, QLatin1Char('0'));
}

QByteArray RecoveryCopy::encode() const
{
    const QByteArray body = mine.body.toUtf8();
    QJsonObject baseObject = lookOf(base);
    baseObject.insert(QStringLiteral("lastModified"), base.lastModified);
    baseObject.insert(QStringLiteral("lastModifiedBy"), base.lastModifiedBy);
    baseObject.insert(QStringLiteral("writtenAt"), base.writtenAt.toUTC().toString(Qt::ISODate));
    baseObject.insert(QStringLiteral("titleSha1"), QString::fromLatin1(baseTitleHash));
    baseObject.insert(QStringLiteral("shortTextSha1"), QString::fromLatin1(baseShortTextHash));
    baseObject.insert(QStringLiteral("bodySha1"), QString::fromLatin1(baseBodyHash));
    QJsonObject header = lookOf(mine);
    header.insert(QStringLiteral("notesFile"), notesFile);
    header.insert(QStringLiteral("identity"), identity);
    header.insert(QStringLiteral("changedAt"), changedAt.toUTC().toString(Qt::ISODate));
    header.insert(QStringLiteral("number"), mine.number);
    header.insert(QStringLiteral("title"), mine.title);
    header.insert(QStringLiteral("shortText"), mine.shortText);
    header.insert(QStringLiteral("bodyBytes"), double(body.size()));
    header.insert(QStringLiteral("bodySha1"),
                  QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()));
    header.insert(QStringLiteral("base"), baseObject);
    QByteArray out = kMagic + QByteArray::number(kVersion) + '\n';
    out += QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
    out += body;
    return out;
}

bool RecoveryCopy::decode(const QByteArray &bytes, RecoveryCopy *copy, QString *why)
{
    const auto fail = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return false;
    };
    const qsizetype first = bytes.indexOf('\n');
    if (!bytes.startsWith(kMagic) || first < 0)
        return fail("not a recovery copy");
    bool number = false;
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
    if (body.size() != static_cast<qsizetype>(header.value(QStringLiteral("bodyBytes")).toDouble(-1)))
        return fail("cut short");
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()
        != header.value(QStringLiteral("bodySha1")).toString().toLatin1())
        return fail("damaged");
    RecoveryCopy c;
    c.notesFile = header.value(QStringLiteral("notesFile")).toString();
    c.identity = header.value(QStringLiteral("identity")).toString();
    c.changedAt = QDateTime::fromString(header.value(QStringLiteral("changedAt")).toString(), Qt::ISODate);
    c.mine.number = header.value(QStringLiteral("number")).toInt();
    c.mine.title = header.value(QStringLiteral("title")).toString();
    c.mine.shortText = header.value(QStringLiteral("shortText")).toString();
    c.mine.body = QString::fromUtf8(body);
    readLook(header, c.mine);
    const QJsonObject base = header.value(QStringLiteral("base")).toObject();
    readLook(base, c.base);
    c.base.number = c.mine.number;
    c.base.lastModified = base.value(QStringLiteral("lastModified")).toInt();
    c.base.lastModifiedBy = base.value(QStringLiteral("lastModifiedBy")).toString();
    c.base.writtenAt = QDateTime::fromString(base.value(QStringLiteral("writtenAt")).toString(), Qt::ISODate);
    c.baseTitleHash = base.value(QStringLiteral("titleSha1")).toString().toLatin1();
    c.baseShortTextHash = base.value(QStringLiteral("shortTextSha1")).toString().toLatin1();
    c.baseBodyHash = base.value(QStringLiteral("bodySha1")).toString().toLatin1();
    if (c.notesFile.isEmpty() || c.mine.number <= 0 || !c.changedAt.isValid())
        return fail("damaged");
    c.size = bytes.size();
    *copy = c;
    return true;
}

Note RecoveryCopy::recovered() const
{
    Note n = mine;
    n.body = withCrLf(mine.body);
    return n;
}

Note RecoveryCopy::baseAgainst(const Note &stored) const
{
    Note b = base;
    b.number = stored.number;
    b.title = hashOf(stored.title) == baseTitleHash ? stored.title : kUnknownText;
    b.shortText = hashOf(stored.shortText) == baseShortTextHash ? stored.shortText : kUnknownText;
    b.body = hashOf(stored.body) == baseBodyHash ? stored.body : kUnknownText;
    return b;
}

namespace {
// lf (line ends LF, as the editor holds them) against crLf (as stored), in one
// pass without a converted copy: a 10 MB note is compared in milliseconds.
bool sameText(const QString &lf, const QString &crLf)
{
    const QChar *a = lf.constData(), *aEnd = a + lf.size();
    const QChar *b = crLf.constData(), *bEnd = b + crLf.size();
    while (a != aEnd && b != bEnd) {
        if (*a == QLatin1Char('\n') && *b == QLatin1Char('\r') && b + 1 != bEnd && b[1] == QLatin1Char('\n'))
            ++b;
        else if (*a != *b)
            return false;
        ++a;
        ++b;
    }
    return a == aEnd && b == bEnd;
}
}

bool RecoveryCopy::sameAs(const Note &stored) const
{
    Note withoutBody = mine;
    withoutBody.body.clear();
    Note storedWithoutBody = stored;
    storedWithoutBody.body.clear();
    return withoutBody.sameContent(storedWithoutBody) && sameText(mine.body, stored.body);
}
