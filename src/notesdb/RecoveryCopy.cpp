#include "RecoveryCopy.h"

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
    return {{QStringLiteral("fontName"), n.FontName},   {QStringLiteral("fontSize"), n.FontSize},
            {QStringLiteral("bold"), n.Bold},           {QStringLiteral("italic"), n.Italic},
            {QStringLiteral("underline"), n.Underline}, {QStringLiteral("strikethru"), n.Strikethru},
            {QStringLiteral("backColor"), double(n.BackColor)}, {QStringLiteral("foreColor"), double(n.ForeColor)}};
}

void readLook(const QJsonObject &o, Note &n)
{
    n.FontName = o.value(QStringLiteral("fontName")).toString(n.FontName);
    n.FontSize = o.value(QStringLiteral("fontSize")).toDouble(n.FontSize);
    n.Bold = o.value(QStringLiteral("bold")).toBool();
    n.Italic = o.value(QStringLiteral("italic")).toBool();
    n.Underline = o.value(QStringLiteral("underline")).toBool();
    n.Strikethru = o.value(QStringLiteral("strikethru")).toBool();
    n.BackColor = static_cast<qint64>(o.value(QStringLiteral("backColor")).toDouble(double(n.BackColor)));
    n.ForeColor = static_cast<qint64>(o.value(QStringLiteral("foreColor")).toDouble(double(n.ForeColor)));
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
    copy.base.Title.clear();
    copy.base.ShortText.clear();
    copy.base.Body.clear();
    copy.baseTitleHash = hashOf(base.Title);
    copy.baseShortTextHash = hashOf(base.ShortText);
    copy.baseBodyHash = hashOf(base.Body);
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
    const QByteArray body = mine.Body.toUtf8();
    QJsonObject baseObject = lookOf(base);
    baseObject.insert(QStringLiteral("lastModified"), base.LastModified);
    baseObject.insert(QStringLiteral("lastModifiedBy"), base.LastModifiedBy);
    baseObject.insert(QStringLiteral("writtenAt"), base.WrittenAt.toUTC().toString(Qt::ISODate));
    baseObject.insert(QStringLiteral("titleSha1"), QString::fromLatin1(baseTitleHash));
    baseObject.insert(QStringLiteral("shortTextSha1"), QString::fromLatin1(baseShortTextHash));
    baseObject.insert(QStringLiteral("bodySha1"), QString::fromLatin1(baseBodyHash));
    QJsonObject header = lookOf(mine);
    header.insert(QStringLiteral("notesFile"), notesFile);
    header.insert(QStringLiteral("identity"), identity);
    header.insert(QStringLiteral("changedAt"), changedAt.toUTC().toString(Qt::ISODate));
    header.insert(QStringLiteral("number"), mine.Number);
    header.insert(QStringLiteral("title"), mine.Title);
    header.insert(QStringLiteral("shortText"), mine.ShortText);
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
    c.mine.Number = header.value(QStringLiteral("number")).toInt();
    c.mine.Title = header.value(QStringLiteral("title")).toString();
    c.mine.ShortText = header.value(QStringLiteral("shortText")).toString();
    c.mine.Body = QString::fromUtf8(body);
    readLook(header, c.mine);
    const QJsonObject base = header.value(QStringLiteral("base")).toObject();
    readLook(base, c.base);
    c.base.Number = c.mine.Number;
    c.base.LastModified = base.value(QStringLiteral("lastModified")).toInt();
    c.base.LastModifiedBy = base.value(QStringLiteral("lastModifiedBy")).toString();
    c.base.WrittenAt = QDateTime::fromString(base.value(QStringLiteral("writtenAt")).toString(), Qt::ISODate);
    c.baseTitleHash = base.value(QStringLiteral("titleSha1")).toString().toLatin1();
    c.baseShortTextHash = base.value(QStringLiteral("shortTextSha1")).toString().toLatin1();
    c.baseBodyHash = base.value(QStringLiteral("bodySha1")).toString().toLatin1();
    if (c.notesFile.isEmpty() || c.mine.Number <= 0 || !c.changedAt.isValid())
        return fail("damaged");
    c.size = bytes.size();
    *copy = c;
    return true;
}

Note RecoveryCopy::recovered() const
{
    Note n = mine;
    n.Body = withCrLf(mine.Body);
    return n;
}

Note RecoveryCopy::baseAgainst(const Note &stored) const
{
    Note b = base;
    b.Number = stored.Number;
    b.Title = hashOf(stored.Title) == baseTitleHash ? stored.Title : kUnknownText;
    b.ShortText = hashOf(stored.ShortText) == baseShortTextHash ? stored.ShortText : kUnknownText;
    b.Body = hashOf(stored.Body) == baseBodyHash ? stored.Body : kUnknownText;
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
    withoutBody.Body.clear();
    Note storedWithoutBody = stored;
    storedWithoutBody.Body.clear();
    return withoutBody.sameContent(storedWithoutBody) && sameText(mine.Body, stored.Body);
}
