/*
 * Checks NoteMerge's three-way handling of a note: base is what the editor started from, mine what
 * the editor has now, stored what the file holds. merge takes a text field changed on one side
 * only. For a text field both sides changed differently, it names a clash and keeps mine in that
 * field, while look fields merge without a clash. The clash answers follow: useMine lets my
 * changed fields win, and keepBoth keeps their note and appends my changed lines below its body
 * under a header block. Two more tests hold keepBoth and changedLines to repeated conflicts and
 * very long notes.
 */
#include "notesdb/NoteMerge.h"

#include <gtest/gtest.h>

namespace {

using Text = NoteMerge::Text;

// Every note here is note 7; only the three text fields vary.
Note note(const QString &title, const QString &shortText, const QString &body)
{
    Note n;
    n.number = 7;
    n.title = title;
    n.shortText = shortText;
    n.body = body;
    return n;
}

// A note with one field changed.
Note with(Note n, QString Note::*field, const QString &value)
{
    // The note is taken by value, so the constant it starts from stays as it is.
    n.*field = value;
    return n;
}

// Labels keepBoth puts before a changed field's text below the body, as Title: in
// BothTitlesMineBelow shows.
const NoteMerge::Labels kLabels{QStringLiteral("Title"), QStringLiteral("Short text"), QStringLiteral("Text")};
const QString kHeader = QStringLiteral("Added by alice");

// Each row reports under its own name.
template <typename Case> std::string rowName(const ::testing::TestParamInfo<Case> &row)
{
    // The case's own name, so gtest names each instance after its row.
    return row.param.name;
}

// ------------------------------------------------------------ the merge a write makes

struct MergeCase
{
    const char *name;
    Note base, mine, stored;
    QList<Text> clashes;
    QString title, shortText, body;  // of the merged note
};

const Note kPlain = note(QStringLiteral("t"), QStringLiteral("tip"), QStringLiteral("one\r\ntwo"));

// Each row holds base, mine and stored, then the expected clashes and the merged title, short text
// and body. Equal edits on both sides are no clash. Trailing blanks mine adds count as no change,
// so MyBlanks takes their body. In an edit, a trailing space is dropped while a tab or CRLF is
// kept, and a lone CR turns into CRLF. LF turned into CRLF by the window is no change, nor is a
// tab shown as a blank or an over-long stored title.
const MergeCase kMergeCases[] = {
    {"NobodyElseWrote", kPlain, with(kPlain, &Note::body, QStringLiteral("mine")), kPlain, {}, "t", "tip", "mine"},
    {"ShortTextHereBodyThere", kPlain, with(kPlain, &Note::shortText, QStringLiteral("my tip")),
     with(kPlain, &Note::body, QStringLiteral("theirs")), {}, "t", "my tip", "theirs"},
    {"BothRewriteTheBody", kPlain, with(kPlain, &Note::body, QStringLiteral("mine")),
     with(kPlain, &Note::body, QStringLiteral("theirs")), {Text::Body}, "t", "tip", "mine"},
    {"BothRewriteTheTitle", kPlain, with(kPlain, &Note::title, QStringLiteral("mine")),
     with(kPlain, &Note::title, QStringLiteral("theirs")), {Text::Title}, "mine", "tip", "one\r\ntwo"},
    {"BothTypeTheSame", kPlain, with(kPlain, &Note::body, QStringLiteral("same")),
     with(kPlain, &Note::body, QStringLiteral("same")), {}, "t", "tip", "same"},
    {"MyBlanksTheFileDropsAreNoChange", kPlain, with(kPlain, &Note::body, QStringLiteral("one\r\ntwo   ")),
     with(kPlain, &Note::body, QStringLiteral("theirs")), {}, "t", "tip", "theirs"},
    // Stored texts the file would not write that way (another tool's, an
    // earlier version's): an edit of them is written, and a field left alone
    // keeps them exactly.
    {"StoredBodyEndsInABlank", with(kPlain, &Note::body, QStringLiteral("body ")),
     with(kPlain, &Note::body, QStringLiteral("typed body ")), with(kPlain, &Note::body, QStringLiteral("body ")), {},
     "t", "tip", "typed body"},
    {"StoredBodyEndsInATab", with(kPlain, &Note::body, QStringLiteral("body\t")),
     with(kPlain, &Note::body, QStringLiteral("typed body\t")), with(kPlain, &Note::body, QStringLiteral("body\t")),
     {}, "t", "tip", "typed body\t"},
    {"StoredBodyEndsInCrLf", with(kPlain, &Note::body, QStringLiteral("body\r\n")),
     with(kPlain, &Note::body, QStringLiteral("typed body\r\n")), with(kPlain, &Note::body, QStringLiteral("body\r\n")),
     {}, "t", "tip", "typed body\r\n"},
    {"StoredBodyEndsInALoneCr", with(kPlain, &Note::body, QStringLiteral("body\r")),
     with(kPlain, &Note::body, QStringLiteral("typed body\r\n")), with(kPlain, &Note::body, QStringLiteral("body\r")),
     {}, "t", "tip", "typed body\r\n"},
    {"BodyKeptAsStoredWhenOnlyTheTitleChanged", with(kPlain, &Note::body, QStringLiteral("a\rb ")),
     note(QStringLiteral("new"), QStringLiteral("tip"), QStringLiteral("a\r\nb")),
     with(kPlain, &Note::body, QStringLiteral("a\rb ")), {}, "new", "tip", "a\rb "},
    {"LineEndsTheWindowChangedAreNoChange", with(kPlain, &Note::body, QStringLiteral("a\nb")),
     note(QStringLiteral("new"), QStringLiteral("tip"), QStringLiteral("a\r\nb")),
     with(kPlain, &Note::body, QStringLiteral("theirs")), {}, "new", "tip", "theirs"},
    {"StoredTitleInBlanks", with(kPlain, &Note::title, QStringLiteral("  t  ")),
     note(QStringLiteral("  t  "), QStringLiteral("tip"), QStringLiteral("typed")),
     with(kPlain, &Note::title, QStringLiteral("  t  ")), {}, "  t  ", "tip", "typed"},
    {"StoredShortTextWithATabTheWindowShowsAsABlank", with(kPlain, &Note::shortText, QStringLiteral("a\tb")),
     note(QStringLiteral("t"), QStringLiteral("a b"), QStringLiteral("typed")),
     with(kPlain, &Note::shortText, QStringLiteral("a\tb")), {}, "t", "a\tb", "typed"},
    {"StoredTitleLongerThanItsField", with(kPlain, &Note::title, QString(300, QLatin1Char('x'))),
     note(QString(300, QLatin1Char('x')), QStringLiteral("tip"), QStringLiteral("typed")),
     with(kPlain, &Note::title, QString(300, QLatin1Char('x'))), {}, QString(300, QLatin1Char('x')), "tip", "typed"},
};

// Empty fixture, needed so TEST_P has a class carrying the parameter type.
class MergeTable : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(MergeTable, TakesWhatOneSideChangedAndNamesWhatBothChanged)
{
    const MergeCase &c = GetParam();
    const NoteMerge::Result r = NoteMerge::merge(c.mine, c.base, c.stored);
    EXPECT_EQ(r.clashes, c.clashes);
    EXPECT_EQ(r.note.title, c.title);
    EXPECT_EQ(r.note.shortText, c.shortText);
    EXPECT_EQ(r.note.body, c.body);
    // Written (no clash): a second write of the result against it is no change and no clash.
    if (!r.clash()) {
        // Merging the result against itself must be a fixed point: no clash, and the body comes
        // back unchanged.
        const NoteMerge::Result again = NoteMerge::merge(r.note, r.note, r.note);
        EXPECT_FALSE(again.clash());
        EXPECT_EQ(again.note.body, r.note.body);
    }
}

INSTANTIATE_TEST_SUITE_P(NoteMerge, MergeTable, ::testing::ValuesIn(kMergeCases),
                         rowName<MergeCase>);

TEST(NoteMergeLook, MineWinsWhereBothChangedItWithoutAClash)
{
    // Each flag and colour merges on its own: bold from mine, italic and back colour from stored.
    // For the font name both sides changed, mine wins.
    Note mine = kPlain, stored = kPlain;
    mine.fontName = QStringLiteral("Serif");
    mine.bold = true;
    stored.fontName = QStringLiteral("Sans");
    stored.italic = true;
    stored.backColor = 0xFF;
    const NoteMerge::Result r = NoteMerge::merge(mine, kPlain, stored);
    EXPECT_FALSE(r.clash());
    EXPECT_EQ(r.note.fontName, QStringLiteral("Serif"));
    EXPECT_TRUE(r.note.bold && r.note.italic);
    EXPECT_EQ(r.note.backColor, 0xFF);
}

// ------------------------------------------------------------ the answers to a clash

struct AnswerCase
{
    const char *name;
    Note base, mine, stored;
    QString title, shortText, body;  // after the answer
};

// The block keepBoth writes above my lines: kHeader between em dashes, ended by CRLF.
const QString kBlock = QStringLiteral("\u2014\u2014 Added by alice \u2014\u2014\r\n");

const AnswerCase kUseMine[] = {
    {"MyBodyTheirShortText", kPlain, with(kPlain, &Note::body, QStringLiteral("mine")),
     note(QStringLiteral("t"), QStringLiteral("their tip"), QStringLiteral("theirs")), "t", "their tip", "mine"},
    {"MyTitleTheirBody", kPlain, with(kPlain, &Note::title, QStringLiteral("my title")),
     note(QStringLiteral("their title"), QStringLiteral("tip"), QStringLiteral("theirs")), "my title", "tip", "theirs"},
};

const AnswerCase kKeepBoth[] = {
    {"MyShortTextInItsFieldMyLinesBelow", kPlain,
     note(QStringLiteral("t"), QStringLiteral("my tip"), QStringLiteral("one\r\ntwo\r\nmine")),
     with(kPlain, &Note::body, QStringLiteral("theirs")), "t", "my tip", QStringLiteral("theirs\r\n\r\n") + kBlock + "mine"},
    {"BothTitlesMineBelow", kPlain, with(kPlain, &Note::title, QStringLiteral("my title")),
     with(kPlain, &Note::title, QStringLiteral("their title")), "their title", "tip",
     QStringLiteral("one\r\ntwo\r\n\r\n") + kBlock + "Title: my title"},
    {"OnlyTheLinesIChangedNotTheWholeBody",
     with(kPlain, &Note::body, QStringLiteral("a\r\nb\r\nc\r\nd\r\ne")),
     with(kPlain, &Note::body, QStringLiteral("a\r\nB!\r\nc\r\nd\r\ne\r\nf")),
     with(kPlain, &Note::body, QStringLiteral("a\r\nb\r\nc\r\nD?\r\ne")), "t", "tip",
     QStringLiteral("a\r\nb\r\nc\r\nD?\r\ne\r\n\r\n") + kBlock + "B!\r\n\u2026\r\nf"},
    {"LinesOnlyDeletedAddNothing", with(kPlain, &Note::body, QStringLiteral("a\r\nb\r\nc")),
     with(kPlain, &Note::body, QStringLiteral("a\r\nc")), with(kPlain, &Note::body, QStringLiteral("a\r\nb\r\nc\r\nd")),
     "t", "tip", "a\r\nb\r\nc\r\nd"},
    {"TheirBodyEmpty", kPlain, with(kPlain, &Note::body, QStringLiteral("one\r\ntwo\r\nthree")),
     with(kPlain, &Note::body, QString()), "t", "tip", kBlock + "three"},
};

class UseMineTable : public ::testing::TestWithParam<AnswerCase>
{
};
class KeepBothTable : public ::testing::TestWithParam<AnswerCase>
{
};

// The body is printed raw on failure, since its line ends and dashes matter.
void expectNote(const Note &n, const AnswerCase &c)
{
    EXPECT_EQ(n.title, c.title);
    EXPECT_EQ(n.shortText, c.shortText);
    EXPECT_EQ(n.body, c.body) << n.body.toStdString();
}

TEST_P(UseMineTable, MyChangesWinTheirsElsewhereStay)
{
    const AnswerCase &c = GetParam();
    expectNote(NoteMerge::useMine(c.mine, c.base, c.stored), c);
}

TEST_P(KeepBothTable, TheirsStaysMineGoesBelowTheBody)
{
    const AnswerCase &c = GetParam();
    const Note both = NoteMerge::keepBoth(c.mine, c.base, c.stored, kHeader, kLabels);
    expectNote(both, c);
    // Written against the stored note, the answer is no clash: the question does not come back.
    EXPECT_FALSE(NoteMerge::merge(both, c.stored, c.stored).clash());
}

INSTANTIATE_TEST_SUITE_P(NoteMerge, UseMineTable, ::testing::ValuesIn(kUseMine), rowName<AnswerCase>);
INSTANTIATE_TEST_SUITE_P(NoteMerge, KeepBothTable, ::testing::ValuesIn(kKeepBoth), rowName<AnswerCase>);

TEST(NoteMergeKeepBoth, TwoConflictsInARowDoNotDoubleTheBody)
{
    QString text;
    for (int line = 0; line < 200; ++line)
        text += QStringLiteral("line %1 of the note\r\n").arg(line);
    Note stored = with(kPlain, &Note::body, text);
    const qsizetype start = stored.body.size();
    for (int round = 1; round <= 2; ++round) {
        const Note base = stored;
        // Each adds a line of their own at the end, and both touch line 100.
        const Note mine = with(base, &Note::body,
                               QString(base.body).replace(QStringLiteral("line 100 of"), QStringLiteral("line 100 (alice) of"))
                                   + QStringLiteral("alice %1").arg(round));
        const Note theirs = with(base, &Note::body, base.body + QStringLiteral("\r\nbob %1").arg(round));
        // Both sides rewrote the body, so merge must report a clash before keepBoth is tried.
        ASSERT_TRUE(NoteMerge::merge(mine, base, theirs).clash()) << round;
        stored = NoteMerge::keepBoth(mine, base, theirs, kHeader, kLabels);
        EXPECT_TRUE(stored.body.contains(QStringLiteral("alice %1").arg(round))) << round;
        EXPECT_TRUE(stored.body.contains(QStringLiteral("bob %1").arg(round))) << round;
    }
    // Two rounds added a few short lines each, not the note again.
    EXPECT_LT(stored.body.size(), start + 400) << stored.body.size() - start;
    // A line far from both edits appears once, so no round copied the note into itself.
    EXPECT_EQ(stored.body.count(QStringLiteral("line 150 of the note")), 1);
}

TEST(NoteMergeChangedLines, AVeryLongNoteChangedInTwoPlacesGivesOnlyThoseLines)
{
    QStringList base;
    // The note has 100,000 lines and two changes far apart, so a result built from the whole note
    // would show in the output.
    for (int line = 0; line < 100000; ++line)
        base << QStringLiteral("line %1").arg(line);
    QStringList mine = base;
    mine[10] = QStringLiteral("ten, changed");
    mine[99990] = QStringLiteral("near the end, changed");
    // Only the two changed lines come back, with one ellipsis line standing for the unchanged run
    // between them.
    EXPECT_EQ(NoteMerge::changedLines(base.join(QStringLiteral("\r\n")), mine.join(QStringLiteral("\r\n"))),
              QStringList({QStringLiteral("ten, changed"), QStringLiteral("\u2026"), QStringLiteral("near the end, changed")}));
}

}
