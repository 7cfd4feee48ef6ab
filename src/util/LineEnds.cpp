// Line ends converted in one pass: QString::replace with a longer or shorter
// text moves the rest of a big note once for every few line ends.
#include "util/LineEnds.h"

#include <algorithm>

namespace LineEnds {

QString toLf(const QString &text)
{
    const QStringView from(text);
    qsizetype cr = from.indexOf(u'\r');
    if (cr < 0)
        return text;
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    qsizetype done = 0;
    // Whole runs between CRs are copied at once; the search for the next CR is the library's vectorised one.
    while (cr >= 0) {
        to = std::copy(from.begin() + done, from.begin() + cr, to);
        *to++ = u'\n';
        done = cr + 1;
        if (done < from.size() && from[done] == u'\n')
            ++done;
        cr = from.indexOf(u'\r', done);
    }
    to = std::copy(from.begin() + done, from.end(), to);
    out.truncate(to - out.constData());
    return out;
}

QString fromEditor(QString held)
{
    // The same characters a text document's plain text changes.
    for (QChar &c : held) {
        switch (c.unicode()) {
        case 0xFDD0:  // a frame begins
        case 0xFDD1:  // a frame ends
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: c = u'\n'; break;
        case QChar::Nbsp: c = u' '; break;
        default: break;
        }
    }
    return held;
}

QString toCrLf(const QString &text)
{
    const qsizetype lfs = text.count(u'\n');
    if (lfs == 0)
        return text;
    QString out(text.size() + lfs, Qt::Uninitialized);
    const QChar *from = text.constData();
    const QChar *const end = from + text.size();
    QChar *to = out.data();
    QChar previous;
    while (from != end) {
        const QChar c = *from++;
        if (c == u'\n' && previous != u'\r')
            *to++ = u'\r';
        *to++ = c;
        previous = c;
    }
    // An LF that already had its CR took no room: the text is shorter than reserved.
    out.truncate(to - out.constData());
    return out;
}

}
