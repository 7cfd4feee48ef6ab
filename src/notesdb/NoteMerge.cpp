#include "notesdb/NoteMerge.h"

#include "notesdb/RecordValues.h"
#include "util/LineEnds.h"

#include <algorithm>
#include <vector>

using namespace RecordValues;

namespace {

// A text as written, with line ends alike: the form every side is compared in.
QString comparable(NoteMerge::Text text, const QString &value)
{
    // The window shows a tab of the short text as a blank.
    QString out = NoteFields::writtenText(NoteFields::of(text), text == NoteMerge::Text::ShortText
                                                                    ? QString(value).replace(QLatin1Char('\t'),
                                                                                             QLatin1Char(' '))
                                                                    : value);
    return LineEnds::toLf(out);
}


// A body's length without its trailing blanks.
qsizetype withoutTrailingBlanks(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return end;
}

// Two bodies as comparable() has them, walked side by side without a copy:
// a body may be megabytes, and is compared on every write.
bool sameBody(const QString &a, const QString &b)
{
    const QChar *p = a.constData(), *pEnd = p + withoutTrailingBlanks(a);
    const QChar *q = b.constData(), *qEnd = q + withoutTrailingBlanks(b);
    while (p != pEnd && q != qEnd) {
        QChar c = *p, d = *q;
        if (c == QLatin1Char('\r')) {
            c = QLatin1Char('\n');
            if (p + 1 != pEnd && p[1] == QLatin1Char('\n'))
                ++p;
        }
        if (d == QLatin1Char('\r')) {
            d = QLatin1Char('\n');
            if (q + 1 != qEnd && q[1] == QLatin1Char('\n'))
                ++q;
        }
        if (c != d)
            return false;
        ++p;
        ++q;
    }
    return p == pEnd && q == qEnd;
}

bool same(NoteMerge::Text text, const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return text == NoteMerge::Text::Body ? sameBody(a, b) : comparable(text, a) == comparable(text, b);
}

bool isText(const NoteFields::Value &v)
{
    return v.role == NoteFields::Role::Text;
}

QString textIn(const NoteFields::Value &v, const Note &note)
{
    return v.get(note).toString();
}

QString labelOf(NoteMerge::Text text, const NoteMerge::Labels &labels)
{
    switch (text) {
    case NoteMerge::Text::Title:
        return labels.title;
    case NoteMerge::Text::ShortText:
        return labels.shortText;
    case NoteMerge::Text::Body:
    case NoteMerge::Text::None:
        break;
    }
    return labels.body;
}

QStringList linesOf(const QString &text)
{
    return comparable(NoteMerge::Text::Body, text).split(QLatin1Char('\n'));
}

// Beyond this many lines changed on the two sides together, the changed
// middle is taken whole rather than matched line by line.
constexpr qsizetype kMostEdits = 1000;

// Marks the lines of b that a shortest edit from a to b keeps (the greedy
// walk along diagonals: time and memory grow with the edits, not the lines).
void matchLines(const QStringList &a, const QStringList &b, std::vector<bool> &kept)
{
    const qsizetype n = a.size(), m = b.size();
    const qsizetype offset = n + m + 1;
    std::vector<qsizetype> v(static_cast<size_t>(2 * offset + 1), 0);
    const auto at = [&](qsizetype k) -> qsizetype & { return v[static_cast<size_t>(k + offset)]; };
    // The furthest x on each diagonal before each round, for the walk back.
    std::vector<std::vector<qsizetype>> rounds;
    qsizetype last = -1;
    for (qsizetype d = 0; d <= std::min(n + m, kMostEdits) && last < 0; ++d) {
        rounds.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x = k == -d || (k != d && at(k - 1) < at(k + 1)) ? at(k + 1) : at(k - 1) + 1;
            qsizetype y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            at(k) = x;
            if (x >= n && y >= m) {
                last = d;
                break;
            }
        }
    }
    if (last < 0)
        return;  // too different: every line of b counts as changed
    qsizetype x = n, y = m;
    for (qsizetype d = last; d >= 0; --d) {
        const std::vector<qsizetype> &before = rounds[static_cast<size_t>(d)];
        const auto was = [&](qsizetype k) { return before[static_cast<size_t>(k + d)]; };
        const qsizetype k = x - y;
        qsizetype prevK = k, prevX = 0, prevY = 0;
        if (d > 0) {
            prevK = k == -d || (k != d && was(k - 1) < was(k + 1)) ? k + 1 : k - 1;
            prevX = was(prevK);
            prevY = prevX - prevK;
        }
        while (x > prevX && y > prevY) {
            kept[static_cast<size_t>(y - 1)] = true;
            --x;
            --y;
        }
        x = prevX;
        y = prevY;
    }
}

}

Note NoteMerge::asWritten(const Note &note)
{
    // Text fields hold 255 characters: a longer title or short text is cut
    // rather than failing the whole update and losing the body with it.
    Note n = note;
    for (const NoteFields::Value &v : NoteFields::all())
        if (v.role == NoteFields::Role::Text || v.role == NoteFields::Role::Look)
            v.set(n, NoteFields::written(v, note));
    return n;
}

NoteMerge::Result NoteMerge::merge(const Note &mineNote, const Note &baseNote, const Note &stored)
{
    const Note mine = asWritten(mineNote);
    const Note base = asWritten(baseNote);
    Result result;
    result.note = stored;
    for (const NoteFields::Value &f : NoteFields::all()) {
        if (f.role == NoteFields::Role::Look) {
            // The look: mine where mine changed it.
            if (!NoteFields::same(f, mine, base))
                NoteFields::copy(f, result.note, mine);
            continue;
        }
        if (!isText(f))
            continue;
        const QString m = textIn(f, mine), b = textIn(f, base), s = textIn(f, stored);
        if (same(f.text, m, b) || same(f.text, m, s))
            continue;
        if (!same(f.text, s, b))
            result.clashes.append(f.text);
        NoteFields::copy(f, result.note, mine);
    }
    return result;
}

Note NoteMerge::useMine(const Note &mine, const Note &base, const Note &stored)
{
    return merge(mine, base, stored).note;
}

QStringList NoteMerge::bothChanged(const Note &mine, const Note &base, const Note &stored, const Labels &labels)
{
    QStringList both;
    for (const Text text : merge(mine, base, stored).clashes)
        both << labelOf(text, labels);
    return both;
}

Note NoteMerge::keepBoth(const Note &mine, const Note &base, const Note &stored, const QString &header,
                         const Labels &labels)
{
    const Result merged = merge(mine, base, stored);
    Note both = merged.note;
    // Where both changed a text, theirs stays in its field and mine goes below.
    QStringList added;
    for (const NoteFields::Value &f : NoteFields::all()) {
        if (!isText(f) || !merged.clashes.contains(f.text))
            continue;
        const QString typed = textIn(f, both);
        NoteFields::copy(f, both, stored);
        if (f.text == Text::Body)
            added << changedLines(base.body, typed);
        else
            added << labelOf(f.text, labels) + QStringLiteral(": ") + typed;
    }
    if (added.isEmpty())
        return both;
    const QString block = QStringLiteral("\u2014\u2014 ") + header + QStringLiteral(" \u2014\u2014") + kCrLf
                          + added.join(kCrLf);
    const QString theirs = trimTrailingBlanks(both.body);
    both.body = theirs.isEmpty() ? block : theirs + kCrLf + kCrLf + block;
    return both;
}

QStringList NoteMerge::changedLines(const QString &baseText, const QString &mineText)
{
    const QStringList base = linesOf(baseText);
    const QStringList mine = linesOf(mineText);
    // Most edits are in one place: what both begin and end with is no change.
    qsizetype head = 0;
    while (head < base.size() && head < mine.size() && base[head] == mine[head])
        ++head;
    qsizetype tail = 0;
    while (tail < base.size() - head && tail < mine.size() - head
           && base[base.size() - 1 - tail] == mine[mine.size() - 1 - tail])
        ++tail;
    const qsizetype n = base.size() - head - tail, m = mine.size() - head - tail;
    // kept[j]: line head + j of mine is a line of base, matched in order.
    std::vector<bool> kept(static_cast<size_t>(m), false);
    if (n > 0 && m > 0)
        matchLines(base.mid(head, n), mine.mid(head, m), kept);
    QStringList lines;
    bool inRun = false;
    for (qsizetype j = 0; j < m; ++j) {
        if (kept[static_cast<size_t>(j)]) {
            inRun = false;
            continue;
        }
        if (!inRun && !lines.isEmpty())
            lines << QStringLiteral("\u2026");
        inRun = true;
        lines << mine[head + j];
    }
    return lines;
}
