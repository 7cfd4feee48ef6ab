#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Searching notes the way people type: case and accents do not matter
// ("cafe" finds "Café", "strasse" finds "Straße"), and every word typed must be there.
namespace TextSearch {

// A text folded for searching, with the position in the original text that
// each folded character came from.
struct Folded
{
    QString text;
    QVector<qsizetype> origin;
};

// Lower case, accents and other combining marks removed, letters that fold
// into two written as two ("ß" as "ss", "ﬁ" as "fi").
QString foldWord(const QString &word);
Folded fold(const QString &text);
// The words of a search line, folded; empty words dropped.
QStringList words(const QString &line);
// True when every word stands somewhere in the text (an empty list matches).
bool containsAll(const QString &foldedText, const QStringList &words);
// The first match of any word at or after `from` (or, backwards, the last
// one before it) in the original text: its start and length there; start -1
// when there is none.
struct Match
{
    qsizetype start = -1;
    qsizetype length = 0;
};
Match find(const Folded &folded, const QStringList &words, qsizetype from, bool backwards);

}
