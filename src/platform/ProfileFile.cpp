/*
 * Reads and writes single key=value entries in INI-style text grouped under [section] headers.
 * Each call loads the whole file through readLines, then finds the section and key
 * case-insensitively with findSection and findKey. A write edits the line list, keeps the detected
 * line ending and final-newline state, re-encodes with TextCodec and replaces the file through
 * QSaveFile. Comment lines and unrelated lines are kept as they were.
 */
#include "ProfileFile.h"

#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <unistd.h>

namespace {

// The defaults describe a new file, CRLF with a final newline, which writeString uses when the
// path did not exist.
struct Lines
{
    QStringList lines;
    QString eol = QStringLiteral("\r\n");
    bool endsWithEol = true;
};

bool readLines(const QString &path, Lines &out)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QString text = TextCodec::decodeLocalText(file.readAll());
    // Only the first LF decides the ending: "a\r\nb\n" gives CRLF, while text with no LF keeps the
    // CRLF default.
    const qsizetype firstLf = text.indexOf(QLatin1Char('\n'));
    if (firstLf >= 0)
        out.eol = (firstLf > 0 && text.at(firstLf - 1) == QLatin1Char('\r')) ? QStringLiteral("\r\n")
                                                                             : QStringLiteral("\n");
    out.endsWithEol = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    out.lines = text.split(QLatin1Char('\n'));
    // split leaves an empty string after a final newline, so "a\nb\n" gives a, b and "", and the
    // last one is dropped. Empty text ends as an empty list.
    if (out.endsWithEol && !out.lines.isEmpty())
        out.lines.removeLast();
    for (QString &line : out.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return true;
}

// "[ name ]" gives "name"; anything else gives a null string.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return {};
    return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// Index of the line holding the key inside the section starting at sectionLine, or -1.
qsizetype findKey(const QStringList &lines, qsizetype sectionLine, const QString &key, qsizetype *sectionEnd)
{
    // The last non-blank line, comments included, so a new key goes after it and before the blank
    // lines that separate this section from the next.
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
        // A line without '=' never matches, even when its whole text equals the key.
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

} // namespace

QString ProfileFile::readString(const QString &path, const QString &section, const QString &key,
                                const QString &defaultValue, int bufferSize)
{
    QString result = defaultValue;
    Lines file;
    if (readLines(path, file)) {
        const qsizetype s = findSection(file.lines, section);
        if (s >= 0) {
            const qsizetype k = findKey(file.lines, s, key, nullptr);
            if (k >= 0) {
                const QString line = file.lines[k];
                // Everything after the first '=' is trimmed, then one pair of matching quotes is
                // stripped: a = 'x y' gives x y.
                result = unquote(line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed());
            }
        }
    }
    // Leaves room for a terminator as a C buffer would: bufferSize 5 keeps at most 4 characters,
    // and zero or less gives an empty string, the default included.
    const int room = bufferSize > 0 ? bufferSize - 1 : 0;
    if (result.size() > room)
        result.truncate(room);
    return result;
}

bool ProfileFile::writeString(const QString &path, const QString &section, const QString &key,
                              const QString &value)
{
    Lines file;
    const bool existed = QFileInfo::exists(path);
    if (existed) {
        // The rename below would replace a read-only file; refuse as the original does.
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0 || !readLines(path, file))
            return false;
    }
    const QString entry = key + QLatin1Char('=') + value;
    const qsizetype s = findSection(file.lines, section);
    if (s < 0) {
        // A blank line separates a new section from non-blank text before it. The value is written
        // as given, without quotes.
        if (!file.lines.isEmpty() && !file.lines.last().trimmed().isEmpty())
            file.lines.append(QString());
        file.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        file.lines.append(entry);
    } else {
        qsizetype sectionEnd = s;
        const qsizetype k = findKey(file.lines, s, key, &sectionEnd);
        if (k >= 0)
            file.lines[k] = entry;
        else
            file.lines.insert(sectionEnd + 1, entry);
    }

    QString text = file.lines.join(file.eol);
    if (file.endsWithEol)
        text += file.eol;
    // QSaveFile writes to a temporary file and replaces path only on commit, so any earlier return
    // leaves the old file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = TextCodec::encodeLocalText(text);
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}
