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
    const QStringView from(text);
    qsizetype lf = from.indexOf(u'\n');
    if (lf < 0)
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 16 + 16);
    qsizetype done = 0;
    // Whole runs between LFs are appended at once.
    while (lf >= 0) {
        out.append(from.mid(done, lf - done));
        if (lf == 0 || from[lf - 1] != u'\r')
            out.append(u'\r');
        out.append(u'\n');
        done = lf + 1;
        lf = from.indexOf(u'\n', done);
    }
    out.append(from.mid(done));
    return out;
}

QString fromEditorWithCrLf(const QString &held)
{
    const char16_t *const in = reinterpret_cast<const char16_t *>(held.utf16());
    const qsizetype size = held.size();
    // Room for the text and a CR for one line in sixteen; more is made when a text has more line ends.
    QString out(size + size / 16 + 16, Qt::Uninitialized);
    char16_t *base = reinterpret_cast<char16_t *>(out.data());
    char16_t *to = base;
    char16_t previous = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        // Most characters are none of those below: one test lets them through.
        if (c > u'\r' && c < 0xA0) {
            *to++ = c;
        } else if (c == u'\n' || c == 0x2029 || c == 0x2028 || c == 0xFDD0 || c == 0xFDD1) {
            // What is left of the text fits one character each, and this line end two.
            if (base + out.size() - to < size - i + 1) {
                const qsizetype used = to - base;
                out.resize(out.size() + size / 8 + 16);
                base = reinterpret_cast<char16_t *>(out.data());
                to = base + used;
            }
            if (previous != u'\r')
                *to++ = u'\r';
            *to++ = u'\n';
        } else {
            *to++ = c == 0xA0 ? u' ' : c;
        }
        previous = c;
    }
    out.truncate(to - base);
    return out;
}

}
