#include "util/TextSearch.h"

#include <array>

namespace TextSearch {

namespace {
// Appends the folded form of one character: ASCII directly, the rest decomposed
// with its combining marks left out.
void foldChar(QChar c, QString &out)
{
    if (c.unicode() < 0x80) {
        out += c.toLower();
        return;
    }
    // The letters Unicode folds into two that no decomposition splits: "Straße" is found as "strasse".
    if (c.unicode() == 0x00DF || c.unicode() == 0x1E9E) {
        out += QStringLiteral("ss");
        return;
    }
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_KD);
    for (const QChar d : decomposed) {
        const QChar::Category category = d.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out += QString(d).toCaseFolded();
    }
}
}

// The Latin letters with accents, folded once: the accents of European notes
// then cost no decomposition each.
constexpr char16_t kLatinEnd = 0x250;
const QString *latinFolded()
{
    static const auto kTable = [] {
        std::array<QString, kLatinEnd - 0x80> t;
        for (char16_t u = 0x80; u < kLatinEnd; ++u)
            foldChar(QChar(u), t[u - 0x80]);
        return t;
    }();
    return kTable.data();
}

QString foldWord(const QString &word)
{
    // Whole notes pass through here: plain ASCII is lowered in place, one
    // character at a time, and only the rest goes the long way.
    QString out(word.size(), Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype n = 0;
    // A letter that folds into two ("ß") leaves less room than there are characters left.
    const auto makeRoom = [&](qsizetype more) {
        if (n + more > out.size()) {
            out.resize(std::max(out.size() * 2, n + more));
            o = out.data();
        }
    };
    QString other;
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            makeRoom(1);
            o[n++] = QChar(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
            continue;
        }
        other.clear();
        if (u < kLatinEnd)
            other = latinFolded()[u - 0x80];
        else
            foldChar(c, other);
        makeRoom(other.size());
        for (const QChar d : other)
            o[n++] = d;
    }
    out.truncate(n);
    return out;
}

Folded fold(const QString &text)
{
    Folded f;
    f.text.reserve(text.size());
    f.origin.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype before = f.text.size();
        foldChar(text.at(i), f.text);
        for (qsizetype k = before; k < f.text.size(); ++k)
            f.origin.append(i);
    }
    return f;
}

QStringList words(const QString &line)
{
    QStringList out;
    for (const QString &w : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString folded = foldWord(w.trimmed());
        if (!folded.isEmpty())
            out << folded;
    }
    return out;
}

bool containsAll(const QString &foldedText, const QStringList &words)
{
    for (const QString &w : words)
        if (!foldedText.contains(w))
            return false;
    return true;
}

Match find(const Folded &folded, const QStringList &words, qsizetype from, bool backwards)
{
    // From an original position to the first folded character at or after it.
    const auto foldedAt = [&](qsizetype original) {
        const auto it = std::lower_bound(folded.origin.cbegin(), folded.origin.cend(), original);
        return static_cast<qsizetype>(it - folded.origin.cbegin());
    };
    const qsizetype start = foldedAt(from);
    qsizetype best = -1, bestLength = 0;
    for (const QString &w : words) {
        const qsizetype at = backwards ? (start > 0 ? folded.text.lastIndexOf(w, start - 1) : -1)
                                       : folded.text.indexOf(w, start);
        if (at >= 0 && (best < 0 || (backwards ? at > best : at < best))) {
            best = at;
            bestLength = w.size();
        }
    }
    if (best < 0)
        return {};
    const qsizetype first = folded.origin.at(best);
    const qsizetype last = folded.origin.at(best + bestLength - 1);
    return {first, last - first + 1};
}

}
