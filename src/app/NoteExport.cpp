/*
 * Turns a note into a plain text file's name and bytes. fileName builds "NN Title.txt", with path
 * separators and control characters replaced and the stem cut to a byte limit. content joins the
 * short text and body with LF line ends. freeName finds a name not yet taken in the target folder
 * by counting up from " (2)".
 */
#include "app/NoteExport.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace NoteExport {

bool hasText(const Note &note)
{
    return !note.shortText.trimmed().isEmpty() || !note.body.trimmed().isEmpty();
}

namespace {
// A file name holds 255 bytes; the temporary name a file is written under
// (".XXXXXX") and a " (NNNN)" for keeping both must fit as well.
constexpr int kNameBytes = 255 - 7 - 7 - 4;

// s cut to at most bytes of UTF-8, between whole characters.
QString cutToBytes(const QString &s, int bytes)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    qsizetype end = 0;
    int used = 0;
    // Adds each grapheme's UTF-8 bytes and stops before the one that would pass the limit, so a
    // multi-byte character or combined accent is never split; with a limit of 3, "aéb" keeps "aé"
    // (1 + 2 bytes).
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        used += static_cast<int>(QStringView(s).mid(end, next - end).toUtf8().size());
        if (used > bytes)
            break;
        end = next;
    }
    return s.left(end);
}
}

QString fileName(const Note &note)
{
    QString title = note.title.trimmed();
    for (QChar &c : title)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('_');
    // Pads to two digits: note 7 gives "07", and 123 stays "123".
    const QString number = QStringLiteral("%1").arg(note.number, 2, 10, QLatin1Char('0'));
    const QString stem = title.isEmpty() ? number : cutToBytes(number + QLatin1Char(' ') + title, kNameBytes).trimmed();
    return stem + QStringLiteral(".txt");
}

QByteArray content(const Note &note)
{
    QString text = note.shortText + QLatin1Char('\n') + note.body;
    // CRLF must become LF before lone CRs do, or "a\r\nb" would end up with two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text.toUtf8();
}

QString freeName(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return name;
    const QString base = QFileInfo(name).completeBaseName();
    const QString suffix = QFileInfo(name).suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

}
