#include "NoteSession.h"

#include "FileSystem.h"
#include "NotesDatabase.h"
#include "RecoveryStore.h"
#include "frmFileInfo.h"
#include "modWindowFunctions.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QString stamp(const QDateTime &when)
{
    return QLocale().toString(when, QLocale::ShortFormat);
}
}

NoteSession::NoteSession(NotesDatabase &notes, Hooks hooks, QObject *parent)
    : QObject(parent), m_notes(notes), m_hooks(std::move(hooks))
{
    m_copyAfter.setSingleShot(true);
    m_copyAfter.setInterval(kCopyAfterMs);
    connect(&m_copyAfter, &QTimer::timeout, this, &NoteSession::CopyForRecovery);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        // Not while a backup holds the file: the mark waits for the next round.
        if (m_number > 0 && m_window && !m_notes.Busy)
            static_cast<void>(m_notes.MarkInUse(m_number, true));
    });
}

QString NoteSession::text(int number, const QString &english) const
{
    return m_hooks.text ? m_hooks.text(number, english) : english;
}

namespace {
// The look cannot be kept twice: this user's changed look wins.
void takeChangedLook(Note &out, const Note &mine, const Note &base)
{
    if (mine.FontName != base.FontName)
        out.FontName = mine.FontName;
    if (!qFuzzyCompare(mine.FontSize, base.FontSize))
        out.FontSize = mine.FontSize;
    if (mine.Bold != base.Bold)
        out.Bold = mine.Bold;
    if (mine.Italic != base.Italic)
        out.Italic = mine.Italic;
    if (mine.Underline != base.Underline)
        out.Underline = mine.Underline;
    if (mine.Strikethru != base.Strikethru)
        out.Strikethru = mine.Strikethru;
    if (mine.BackColor != base.BackColor)
        out.BackColor = mine.BackColor;
    if (mine.ForeColor != base.ForeColor)
        out.ForeColor = mine.ForeColor;
}

bool bothChanged(const QString &stored, const QString &mine, const QString &base)
{
    return mine != base && stored != base && mine != stored;
}
}

Note NoteSession::UseMineNote(const Note &storedNote, const Note &mineNote, const Note &baseNote)
{
    // Compared as the notes file keeps them, so blanks the file drops count as no change.
    const Note stored = NotesDatabase::Normalised(storedNote);
    const Note mine = NotesDatabase::Normalised(mineNote);
    const Note base = NotesDatabase::Normalised(baseNote);
    Note out = storedNote;
    if (mine.Title != base.Title)
        out.Title = mine.Title;
    if (mine.ShortText != base.ShortText)
        out.ShortText = mine.ShortText;
    if (mine.Body != base.Body)
        out.Body = mine.Body;
    takeChangedLook(out, mine, base);
    return out;
}

QStringList NoteSession::BothChanged(const Note &storedNote, const Note &mineNote, const Note &baseNote,
                                     const FieldLabels &labels)
{
    const Note stored = NotesDatabase::Normalised(storedNote);
    const Note mine = NotesDatabase::Normalised(mineNote);
    const Note base = NotesDatabase::Normalised(baseNote);
    QStringList both;
    if (bothChanged(stored.Title, mine.Title, base.Title))
        both << labels.title;
    if (bothChanged(stored.ShortText, mine.ShortText, base.ShortText))
        both << labels.shortText;
    if (bothChanged(stored.Body, mine.Body, base.Body))
        both << labels.body;
    return both;
}

Note NoteSession::KeepBothNotes(const Note &storedNote, const Note &mineNote, const Note &baseNote,
                                const QString &header, const FieldLabels &labels)
{
    const Note stored = NotesDatabase::Normalised(storedNote);
    const Note mine = NotesDatabase::Normalised(mineNote);
    const Note base = NotesDatabase::Normalised(baseNote);
    Note both = UseMineNote(storedNote, mineNote, baseNote);
    // Where both changed a text, theirs stays in its field and mine goes below.
    QStringList added;
    if (bothChanged(stored.Title, mine.Title, base.Title)) {
        both.Title = stored.Title;
        added << labels.title + QStringLiteral(": ") + mine.Title;
    }
    if (bothChanged(stored.ShortText, mine.ShortText, base.ShortText)) {
        both.ShortText = stored.ShortText;
        added << labels.shortText + QStringLiteral(": ") + mine.ShortText;
    }
    if (bothChanged(stored.Body, mine.Body, base.Body)) {
        both.Body = stored.Body;
        if (!mine.Body.isEmpty())
            added << mine.Body;
    }
    if (added.isEmpty())
        return both;
    const QString block = QStringLiteral("\u2014\u2014 ") + header + QStringLiteral(" \u2014\u2014") + kCrLf
                          + added.join(kCrLf);
    both.Body = both.Body.isEmpty() ? block : both.Body + kCrLf + kCrLf + block;
    return both;
}

NoteSession::FieldLabels NoteSession::labels() const
{
    return {text(39, QStringLiteral("Title")), text(40, QStringLiteral("Short text")), text(87, QStringLiteral("Text"))};
}

NoteSession::Choice NoteSession::askConflict(const Note &stored, const Note &mine, const Note &base)
{
    // Nobody is left to ask at the session's end: keeping both loses nothing.
    if (m_hooks.terminating && m_hooks.terminating())
        return KeepBoth;
    const QDate date = QDate::fromString(QString::number(stored.LastModified), QStringLiteral("yyyyMMdd"));
    // The moment of the write where the record holds it, else its day.
    const QString when = stored.WrittenAt.isValid() ? stamp(stored.WrittenAt.toLocalTime())
                         : date.isValid()           ? QLocale().toString(date, QLocale::ShortFormat)
                                                    : QStringLiteral("?");
    const QString who = stored.LastModifiedBy.isEmpty() ? QStringLiteral("?") : stored.LastModifiedBy;
    QString question =
        stored.Title + kCrLf
        + text(34, QStringLiteral("%1 changed this note on %2 while you were editing it. Keep both texts (yours is "
                                  "added below theirs), use yours only, or go back to the note?"))
              .arg(who, when);
    const QStringList both = BothChanged(stored, mine, base, labels());
    if (!both.isEmpty())
        question += kCrLf + text(86, QStringLiteral("You both changed: %1")).arg(both.join(QStringLiteral(", ")));
    const int answer = AskChoice(question,
                                 {text(35, QStringLiteral("&Keep both")), text(36, QStringLiteral("&Use mine")),
                                  text(37, QStringLiteral("&Back to the note"))},
                                 KeepBoth);
    return answer == UseMine ? UseMine : answer == KeepBoth ? KeepBoth : BackToNote;
}

// ------------------------------------------------------------ recovery copies

void NoteSession::SetRecovery(RecoveryStore *store)
{
    if (m_recovery)
        disconnect(m_recovery, nullptr, this, nullptr);
    m_recovery = store;
    if (m_recovery)
        connect(m_recovery, &RecoveryStore::copyWritten, this, &NoteSession::copyWritten);
}

void NoteSession::noteChanged()
{
    if (!m_recovery || m_notes.ReadOnly || m_number <= 0)
        return;
    // Soon after the typing pauses, and at least every so often while it goes on.
    if (!m_copySince.isValid())
        m_copySince.start();
    if (m_copySince.elapsed() >= kCopyAtLeastMs)
        CopyForRecovery();
    else
        m_copyAfter.start();
}

void NoteSession::CopyForRecovery()
{
    m_copyAfter.stop();
    m_copySince.invalidate();
    if (!m_recovery || !m_window || m_number <= 0 || !m_window->DataHasChanged() || m_notes.ReadOnly)
        return;
    if (m_identity.isEmpty())
        m_identity = m_notes.FileIdentity();
    // The body goes as the editor holds it; the thread does the rest.
    m_recovery->submit(RecoveryCopy::of(m_notes.DatabaseFile, m_identity, m_window->NoteForRecovery(), m_base,
                                        CurrentDateTime()),
                       m_base);
}

void NoteSession::copyWritten(const QString &notesFile, int number, int error)
{
    if (!m_window || notesFile != m_notes.DatabaseFile || number != m_number)
        return;
    if (error != 0) {
        const auto tr = [this](int n, const QString &english) { return text(n, english); };
        m_copyNotice = text(90, QStringLiteral("Changes not yet safe: %1")).arg(SystemErrorText(error, tr));
        m_window->ShowNotice(m_copyNotice);
    } else if (!m_copyNotice.isEmpty()) {
        m_copyNotice.clear();
        m_window->ShowNotice(QString());
    }
}

void NoteSession::discardCopy()
{
    m_copyAfter.stop();
    m_copySince.invalidate();
    if (m_recovery && m_number > 0)
        m_recovery->discard(m_notes.DatabaseFile, m_number);
    if (!m_copyNotice.isEmpty() && m_window) {
        m_copyNotice.clear();
        m_window->ShowNotice(QString());
    }
}

bool NoteSession::OpenRecovered(const QList<RecoveryCopy> &copies)
{
    m_recovered = copies;
    return OpenNextRecovered();
}

bool NoteSession::OpenNextRecovered()
{
    if (m_recovered.isEmpty())
        return false;
    const RecoveryCopy copy = m_recovered.takeFirst();
    if (!Open(copy.mine.Number))
        return false;
    // The stored note is the base where it is still what the copy was edited from.
    m_base = copy.baseAgainst(m_base);
    m_window->SetNote(copy.recovered());
    m_window->SetDataHasChanged(true);
    return true;
}

NoteSession::Store NoteSession::storeShown()
{
    m_failure.clear();
    if (m_hooks.beforeWrite && !(m_hooks.terminating && m_hooks.terminating()))
        m_hooks.beforeWrite();
    Note mine = m_window->CurrentNote();
    Note base = m_base;
    // A third user may change it again while this one answers: ask again then.
    for (;;) {
        const NoteWrite w = m_notes.WriteNote(mine, base);
        if (w.status == NoteWrite::Written) {
            m_base = w.note;
            m_window->SetDataHasChanged(false);
            // In the notes file now: its recovery copy goes.
            discardCopy();
            emit NoteWritten(w.note);
            return Store::Stored;
        }
        if (w.status == NoteWrite::Failed) {
            m_failure = reasonFor(w.error);
            return Store::Failed;
        }
        switch (askConflict(w.note, mine, base)) {
        case BackToNote:
            return Store::Back;
        case UseMine:
            mine = UseMineNote(w.note, mine, base);
            break;
        case KeepBoth: {
            const QString header = text(38, QStringLiteral("Added by %1 on %2"))
                                       .arg(m_notes.UserName, stamp(CurrentDateTime()));
            mine = KeepBothNotes(w.note, mine, base, header, labels());
            break;
        }
        }
        base = w.note;
    }
}

bool NoteSession::storeChanges()
{
    if (!m_window->DataHasChanged() || m_notes.ReadOnly)
        return true;
    switch (storeShown()) {
    case Store::Stored:
        return true;
    case Store::Failed:
        // A note is never lost silently: when it cannot be written, the window stays on it.
        reportFailure(m_window->Title());
        return false;
    case Store::Back:
        break;
    }
    return false;
}

QString NoteSession::reasonFor(const DbError &e) const
{
    if (e.number == DbErr::FileInUse)
        return text(42, QStringLiteral("the notes file is in use by another user"));
    if (e.number == DbErr::UnrecognisedFormat)
        return text(47, QStringLiteral("the notes file is damaged"));
    if (e.systemError != 0)
        return SystemErrorText(e.systemError, [this](int n, const QString &english) { return text(n, english); });
    return e.description;
}

void NoteSession::reportFailure(const QString &title)
{
    const QString message =
        title + kCrLf
        + text(21, QStringLiteral("The note could not be saved in the notes file. It stays open with your changes; try "
                                  "again in a moment, or save the text with File, Save As."))
        + kCrLf + QStringLiteral("(") + m_failure + QStringLiteral(")");
    if (m_hooks.terminating && m_hooks.terminating())
        qWarning("%s", qPrintable(message));
    else
        ShowMessage(message, true);
}

void NoteSession::release()
{
    if (m_number > 0)
        static_cast<void>(m_notes.MarkInUse(m_number, false));
    m_refresh.stop();
}

bool NoteSession::Open(int number)
{
    m_window = m_hooks.window ? m_hooks.window() : nullptr;
    if (!m_window)
        return false;
    connect(m_window, &frmFileInfo::NoteChanged, this, &NoteSession::noteChanged, Qt::UniqueConnection);
    // The note shown, with changes: keep them rather than reload the stored text.
    if (number == m_number && m_window->DataHasChanged())
        return true;
    // The new note first: while it cannot be read, the note shown stays as it is.
    const NoteRead read = m_notes.ReadNote(number);
    if (!read.ok) {
        ShowMessage(text(48, QStringLiteral("The note could not be opened: %1. The note shown stays as it is."))
                        .arg(reasonFor(read.error)),
                    true);
        return false;
    }
    if (m_number > 0 && !storeChanges())
        return false;
    if (m_number != number) {
        release();
    }
    m_copyAfter.stop();
    m_copySince.invalidate();
    m_number = number;
    m_base = read.note;
    m_window->SetNote(read.note);
    m_window->SetReadOnly(m_notes.ReadOnly);
    const InUseMark other = m_notes.MarkInUse(number, true);
    if (other.isSet())
        m_window->ShowNotice(text(33, QStringLiteral("This note is also open in the window of %1, since %2."))
                                 .arg(other.By, stamp(other.Since)));
    if (!m_notes.ReadOnly)
        m_refresh.start();
    return true;
}

bool NoteSession::Close()
{
    if (!m_window)
        return true;
    if (!storeChanges())
        return false;
    release();
    m_copyAfter.stop();
    m_number = 0;
    m_base = Note();
    // The next recovered note opens once this window has gone.
    if (!m_recovered.isEmpty())
        QTimer::singleShot(0, this, [this] { emit RecoveredNoteWaiting(); });
    return true;
}

QString NoteSession::rescue(const Note &note, int *error)
{
    // The same copy a crash leaves, offered the same way at the next start;
    // where nobody can be asked (a termination), the temporary folder may take it.
    *error = ENOSPC;
    if (!m_recovery)
        return {};
    if (m_identity.isEmpty())
        m_identity = m_notes.FileIdentity();
    const bool terminating = m_hooks.terminating && m_hooks.terminating();
    return m_recovery->writeNow(RecoveryCopy::of(m_notes.DatabaseFile, m_identity, note, m_base, CurrentDateTime()),
                                error, terminating);
}

NoteSession::Outcome NoteSession::ShutDown()
{
    m_rescueFile.clear();
    if (!m_window || !m_window->DataHasChanged() || m_notes.ReadOnly) {
        release();
        return Outcome::Stored;
    }
    switch (storeShown()) {
    case Store::Stored:
        release();
        return Outcome::Stored;
    case Store::Back:
        return Outcome::StayOpen;
    case Store::Failed:
        break;
    }
    // Nothing is lost: what the notes file would not take becomes a recovery copy.
    int error = 0;
    m_rescueFile = rescue(m_window->NoteForRecovery(), &error);
    if (m_rescueFile.isEmpty()) {
        const auto tr = [this](int n, const QString &english) { return text(n, english); };
        // Each reason once: a full disk refused the note and the rescue file alike.
        const QString rescueReason = SystemErrorText(error, tr);
        if (!m_failure.contains(rescueReason))
            m_failure += QStringLiteral("; ") + rescueReason;
        return Outcome::StayOpen;
    }
    m_window->SetDataHasChanged(false);
    release();
    return Outcome::Rescued;
}
