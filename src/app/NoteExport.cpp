#include "NoteExport.h"

#include <QDir>
#include <QFileInfo>

namespace NoteExport {

bool HasText(const Note &note)
{
    return !note.ShortText.trimmed().isEmpty() || !note.Body.trimmed().isEmpty();
}

QString FileName(const Note &note)
{
    QString title = note.Title.trimmed();
    for (QChar &c : title)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('_');
    const QString number = QStringLiteral("%1").arg(note.Number, 2, 10, QLatin1Char('0'));
    // File names have a length limit; a long title is cut to stay well inside it.
    title.truncate(200);
    return (title.isEmpty() ? number : number + QLatin1Char(' ') + title) + QStringLiteral(".txt");
}

QByteArray Content(const Note &note)
{
    QString text = note.ShortText + QLatin1Char('\n') + note.Body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text.toUtf8();
}

QString FreeName(const QString &folder, const QString &name)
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
