#include "platform/core/ProfileFile.h"

#include "platform/core/CheckedFile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A profile file as lines of bytes. Lines are decoded one by one for matching;
// a write replaces or inserts single lines and keeps every other byte as it was.
struct Lines
{
    QList<QByteArray> raw;  // without their line ends
    QStringList text;       // the same lines decoded
    QByteArray eol = "\r\n";
    bool endsWithEol = true;
};

// Where each section's keys are: section, then key, both in lower case, to
// the line holding the value; the first section and key of a name count.
using KeyIndex = QHash<QString, QHash<QString, qsizetype>>;

Lines parse(const QByteArray &bytes)
{
    Lines out;
    const qsizetype firstLf = bytes.indexOf('\n');
    if (firstLf >= 0)
        out.eol = (firstLf > 0 && bytes.at(firstLf - 1) == '\r') ? QByteArray("\r\n") : QByteArray("\n");
    out.endsWithEol = bytes.isEmpty() || bytes.endsWith('\n');
    out.raw = bytes.split('\n');
    if (out.endsWithEol && !out.raw.isEmpty())
        out.raw.removeLast();
    for (QByteArray &line : out.raw)
        if (line.endsWith('\r'))
            line.chop(1);
    // A file that is UTF-8 throughout is decoded in one go: every line of it
    // decodes alone to the same text (a line end is never inside a sequence).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = utf8.decode(bytes);
    if (!utf8.hasError()) {
        out.text.reserve(out.raw.size());
        for (QStringView line : QStringView(whole).split(u'\n')) {
            if (out.text.size() == out.raw.size())
                break;
            if (line.endsWith(u'\r'))
                line.chop(1);
            // A line decoded alone loses a byte order mark it starts with; the first one is gone already.
            if (!out.text.isEmpty() && line.startsWith(QChar(0xFEFF)))
                line = line.sliced(1);
            out.text.append(line.toString());
        }
        return out;
    }
    out.text.reserve(out.raw.size());
    for (const QByteArray &line : std::as_const(out.raw))
        out.text.append(TextCodec::decodeLocalText(line));
    return out;
}

// The file as it is now, or nothing when it cannot be read. Never more than a
// settings file can sensibly be, and never a FIFO or a device.
std::optional<Lines> readLines(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const CheckedFile::Contents read = CheckedFile::read(path, ProfileFile::kMostBytes);
    if (!read.ok())
        return std::nullopt;
    return parse(read.bytes);
}

// "[ name ]" gives "name"; anything else gives nothing.
std::optional<QStringView> sectionIn(QStringView line)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// "[ name ]" gives "name"; anything else gives a null string.
QString sectionName(const QString &line)
{
    const std::optional<QStringView> name = sectionIn(line);
    return name ? name->toString() : QString();
}

bool isComment(QStringView trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// Looked at in place: only the names kept are copied.
KeyIndex buildIndex(const QStringList &lines)
{
    KeyIndex index;
    QHash<QString, qsizetype> *keys = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView t = QStringView(lines[i]).trimmed();
        if (const std::optional<QStringView> name = sectionIn(t)) {
            const QString folded = name->toString().toLower();
            // A repeated section is not read, as a scan would stop at the first.
            keys = index.contains(folded) ? nullptr : &index[folded];
            continue;
        }
        if (!keys || t.isEmpty() || isComment(t))
            continue;
        const qsizetype eq = t.indexOf(u'=');
        if (eq < 0)
            continue;
        QString key = t.left(eq).trimmed().toString().toLower();
        if (!keys->contains(key))
            keys->insert(std::move(key), i);
    }
    return index;
}

// Index of the line holding the key inside the section starting at sectionLine, or -1.
qsizetype findKey(const QStringList &lines, qsizetype sectionLine, const QString &key, qsizetype *sectionEnd)
{
    qsizetype lastContent = sectionLine;
    for (qsizetype i = sectionLine + 1; i < lines.size(); ++i) {
        if (!sectionName(lines[i]).isNull())
            break;
        const QString t = lines[i].trimmed();
        if (!t.isEmpty())
            lastContent = i;
        if (t.isEmpty() || isComment(t))
            continue;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? t : t.left(eq)).trimmed();
        if (eq >= 0 && name.compare(key, Qt::CaseInsensitive) == 0) {
            if (sectionEnd)
                *sectionEnd = lastContent;
            return i;
        }
    }
    if (sectionEnd)
        *sectionEnd = lastContent;
    return -1;
}

qsizetype findSection(const QStringList &lines, const QString &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull() && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Line k's value as a read returns it.
QString valueOf(const QString &line)
{
    return unquote(line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed());
}

// access() as the effective user, who is the one that writes.
bool allowed(const QByteArray &name, int mode)
{
    return ::faccessat(AT_FDCWD, name.constData(), mode, AT_EACCESS) == 0;
}

} // namespace

namespace {
QString cutToBuffer(QString value, int bufferSize)
{
    const int room = bufferSize > 0 ? bufferSize - 1 : 0;
    if (value.size() > room)
        value.truncate(room);
    return value;
}
}

QString ProfileFile::readString(const QString &path, const QString &section, const QString &key,
                                const QString &defaultValue, int bufferSize)
{
    return Snapshot(path).readString(section, key, defaultValue, bufferSize);
}

struct ProfileFile::Snapshot::Parsed
{
    QStringList lines;  // decoded: a snapshot is only read, and lives as long as the program
    KeyIndex index;
};

ProfileFile::Snapshot::Snapshot(const QString &path) : m_path(path)
{
    if (path.isEmpty())
        return;
    const CheckedFile::Contents read = CheckedFile::read(path, kMostBytes);
    m_state = read.state;
    m_size = read.size;
    m_error = read.error;
    if (!read.ok())
        return;
    auto parsed = std::make_shared<Parsed>();
    parsed->lines = parse(read.bytes).text;
    parsed->index = buildIndex(parsed->lines);
    m_file = std::move(parsed);
}

QString ProfileFile::Snapshot::readString(const QString &section, const QString &key, const QString &defaultValue,
                                          int bufferSize) const
{
    QString result = defaultValue;
    if (m_file) {
        const auto keys = m_file->index.constFind(section.toLower());
        if (keys != m_file->index.constEnd()) {
            const qsizetype k = keys->value(key.toLower(), -1);
            if (k >= 0)
                result = valueOf(m_file->lines[k]);
        }
    }
    return cutToBuffer(result, bufferSize);
}

QStringList ProfileFile::Snapshot::readNumbered(const QString &section, const QString &prefix, int last) const
{
    QStringList found;
    if (!m_file || last <= 0)
        return found;
    const auto keys = m_file->index.constFind(section.toLower());
    if (keys == m_file->index.constEnd())
        return found;
    const QString folded = prefix.toLower();
    std::vector<QString> values;
    for (auto k = keys->constBegin(); k != keys->constEnd(); ++k) {
        if (!k.key().startsWith(folded))
            continue;
        // Only the name readString would be asked for: "prefix7", not "prefix07".
        const QStringView digits = QStringView(k.key()).mid(folded.size());
        if (digits.isEmpty() || digits.front() == u'0' || digits.size() > 9
            || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        const int n = digits.toInt();
        if (n > last)
            continue;
        if (values.size() < size_t(n))
            values.resize(size_t(n));
        values[size_t(n) - 1] = cutToBuffer(valueOf(m_file->lines[k.value()]), 2048);
    }
    for (const QString &value : values) {
        if (value.isEmpty())
            break;
        found.append(value);
    }
    return found;
}

CheckedFile::State ProfileFile::check(const QString &path)
{
    return CheckedFile(path, kMostBytes).state();
}

bool ProfileFile::isWritable(const QString &path)
{
    return FileSystem::mayWrite(path);
}

bool ProfileFile::writeString(const QString &path, const QString &section, const QString &key,
                              const QString &value)
{
    Lines file;
    if (QFileInfo::exists(path)) {
        // The rename below would replace a read-only file; refuse as the original does.
        if (!allowed(QFile::encodeName(path), W_OK))
            return false;
        std::optional<Lines> current = readLines(path);
        if (!current)
            return false;
        file = std::move(*current);
    }
    const QString entry = key + QLatin1Char('=') + value;
    const QByteArray entryBytes = TextCodec::encodeLocalText(entry);
    const qsizetype s = findSection(file.text, section);
    if (s < 0) {
        if (!file.text.isEmpty() && !file.text.last().trimmed().isEmpty()) {
            file.raw.append(QByteArray());
            file.text.append(QString());
        }
        const QString header = QLatin1Char('[') + section + QLatin1Char(']');
        file.raw.append(TextCodec::encodeLocalText(header));
        file.text.append(header);
        file.raw.append(entryBytes);
        file.text.append(entry);
    } else {
        qsizetype sectionEnd = s;
        const qsizetype k = findKey(file.text, s, key, &sectionEnd);
        if (k >= 0) {
            // Nothing to write when the value is already there.
            if (valueOf(file.text[k]) == value && unquote(value) == value)
                return true;
            file.raw[k] = entryBytes;
            file.text[k] = entry;
        } else {
            file.raw.insert(sectionEnd + 1, entryBytes);
            file.text.insert(sectionEnd + 1, entry);
        }
    }

    QByteArray bytes = file.raw.join(file.eol);
    if (file.endsWithEol)
        bytes += file.eol;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    return out.write(bytes) == bytes.size() && out.commit();
}
