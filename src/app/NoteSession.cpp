#include "app/NoteSession.h"

#include "notesdb/NoteMerge.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/RecoveryStore.h"
#include "notewindow/NoteWindow.h"
#include "platform/core/FileSystem.h"
#include "util/Clock.h"
#include "util/LineEnds.h"
#include "util/ProgramServices.h"
#include "util/SystemText.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>

#include <cerrno>

namespace {

QString stamp(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when, QLocale::ShortFormat);
}
}

NoteSession::NoteSession(NotesDatabase &notes, ProgramServices &services, WindowSource window, QObject *parent)
    : QObject(parent), m_notes(notes), m_services(services), m_windowSource(std::move(window))
{
    m_copyClock.setSingleShot(true);
    m_copyClock.setTimerType(Qt::PreciseTimer);
    m_copyClock.setInterval(kCopyClockMs);
    connect(&m_copyClock, &QTimer::timeout, this, &NoteSession::copyForRecovery);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        // Not while a backup holds the file: the mark waits for the next round.
        if (m_number > 0 && m_window && !m_notes.isBusy())
            static_cast<void>(m_notes.markInUse(m_number, true));
    });
}

QString NoteSession::text(MessageId id) const
{
    return m_services.text(id);
}

NoteMerge::Labels NoteSession::labels() const
{
    return {text(MessageId::Title), text(MessageId::ShortText), text(MessageId::TextField)};
}

NoteSession::Choice NoteSession::askConflict(const Note &stored, const Note &mine, const Note &base)
{
    // Nobody is left to ask at the session's end: keeping both loses nothing.
    if (m_services.ending())
        return KeepBoth;
    const QDate date = QDate::fromString(QString::number(stored.lastModified), QStringLiteral("yyyyMMdd"));
    // The moment of the write where the record holds it, else its day; a
    // record another program wrote may hold neither, nor the writer's name.
    const QString when = stored.writtenAt.isValid() ? stamp(stored.writtenAt.toLocalTime(), m_services.locale())
                         : date.isValid()           ? m_services.locale().toString(date, QLocale::ShortFormat)
                                                    : QString();
    const QString who = stored.lastModifiedBy;
    const QString choices = text(MessageId::KeepBothQuestion);
    QString said;
    if (!who.isEmpty() && !when.isEmpty())
        said = text(MessageId::ChangedWhileEditingAt)
                   .arg(who, when);
    else if (!who.isEmpty())
        said = text(MessageId::ChangedWhileEditingBy).arg(who) + QLatin1Char(' ')
               + choices;
    else if (!when.isEmpty())
        said = text(MessageId::ChangedWhileEditingUnknownWriter)
                   .arg(when)
               + QLatin1Char(' ') + choices;
    else
        said = text(MessageId::ChangedWhileEditingUnknown)
               + QLatin1Char(' ') + choices;
    QString question = stored.title + kCrLf + said;
    const QStringList both = NoteMerge::bothChanged(mine, base, stored, labels());
    if (!both.isEmpty())
        question += kCrLf + text(MessageId::BothChanged).arg(both.join(QStringLiteral(", ")));
    const int answer = m_services.messages().ask(question,
                                 {text(MessageId::KeepBoth), text(MessageId::UseMine),
                                  text(MessageId::BackToNote)},
                                 KeepBoth);
    // A termination that closed the question leaves nobody to go back to the note.
    if (m_services.ending())
        return KeepBoth;
    return answer == UseMine ? UseMine : answer == KeepBoth ? KeepBoth : BackToNote;
}

// ------------------------------------------------------------ recovery copies

void NoteSession::setRecovery(RecoveryStore *store)
{
    if (m_recovery)
        disconnect(m_recovery, nullptr, this, nullptr);
    m_recovery = store;
    if (m_recovery)
        connect(m_recovery, &RecoveryStore::copyWritten, this, &NoteSession::copyWritten);
}

void NoteSession::noteChanged()
{
    if (!m_recovery || m_notes.isReadOnly() || m_number <= 0)
        return;
    // A ceiling, not a pause: later keys do not push the copy back.
    if (!m_copyClock.isActive())
        m_copyClock.start();
}

void NoteSession::copyForRecovery()
{
    m_copyClock.stop();
    if (!m_recovery || !m_window || m_number <= 0 || !m_window->dataHasChanged() || m_notes.isReadOnly())
        return;
    if (m_identity.isEmpty())
        m_identity = m_notes.fileIdentity();
    // The body goes as the editor holds it; the thread does the rest, and
    // hashes the stored texts once for every copy of this open.
    if (!m_baseHashes || !m_baseHashes->isFor(m_base))
        m_baseHashes = std::make_shared<BaseHashes>(m_base);
    RecoveryCopy copy = RecoveryCopy::of(m_notes.fileName(), m_identity, m_window->noteAsHeld(), m_baseHashes, m_base,
                                         m_notes.clock().now());
    copy.bodyAsHeld = true;  // made plain on the thread: the window's part is a bare copy
    m_recovery->submit(copy, m_base);
}

void NoteSession::copyWritten(const QString &notesFile, int number, int error)
{
    if (!m_window || notesFile != m_notes.fileName() || number != m_number)
        return;
    if (error != 0) {
        const auto tr = [this](MessageId id) { return text(id); };
        // ENOTDIR: something that is no folder of this user's stands where the copies go, and would not move.
        const QString why = error == ENOTDIR ? text(MessageId::RecoveryFolderUnusable)
                                             : systemErrorText(error, tr);
        m_copyNotice = text(MessageId::ChangesNotYetSafe).arg(why);
        m_window->showNotice(m_copyNotice);
    } else if (!m_copyNotice.isEmpty()) {
        m_copyNotice.clear();
        m_window->showNotice(QString());
    }
}

void NoteSession::discardCopy()
{
    m_copyClock.stop();
    if (m_recovery && m_number > 0)
        m_recovery->discard(m_notes.fileName(), m_number);
    if (!m_copyNotice.isEmpty() && m_window) {
        m_copyNotice.clear();
        m_window->showNotice(QString());
    }
}

bool NoteSession::openRecovered(const QList<RecoveryCopy> &copies)
{
    m_recovered = copies;
    m_openInTurn = true;
    return openNextRecovered();
}

void NoteSession::keepWaiting(const QList<RecoveryCopy> &copies)
{
    m_recovered = copies;
    m_openInTurn = false;
}

std::optional<RecoveryCopy> NoteSession::takeWaiting(int number)
{
    for (qsizetype i = 0; i < m_recovered.size(); ++i)
        if (m_recovered.at(i).mine.number == number)
            return m_recovered.takeAt(i);
    return std::nullopt;
}

bool NoteSession::openNextRecovered()
{
    while (!m_recovered.isEmpty()) {
        const RecoveryCopy copy = m_recovered.first();
        // Open takes the copy and shows its text.
        if (open(copy.mine.number)) {
            static_cast<void>(takeWaiting(copy.mine.number));
            return true;
        }
        if (!m_readFailed)
            return false;  // the note shown could not be stored and stays; the copy waits
        // It said why; a copy that cannot be restored is set aside once, not offered again.
        static_cast<void>(takeWaiting(copy.mine.number));
        if (m_recovery)
            emit recoveryCopySetAside(m_recovery->setAside(copy, RecoveryStore::Fault::NotOpened));
    }
    return false;
}

NoteSession::Store NoteSession::storeShown()
{
    m_failure.clear();
    m_serverGone = false;
    m_serverRefused = false;
    if (!m_services.ending())
        emit aboutToWrite();
    Note mine = m_window->currentNote();
    Note base = m_base;
    // A third user may change it again while this one answers: ask again
    // then, but only about a write that is new since the last answer.
    for (int round = 0;; ++round) {
        const NoteWrite w = m_notes.writeNote(mine, base);
        if (w.status == NoteWrite::Written) {
            m_base = w.note;
            m_writeFailed = false;
            m_window->setDataHasChanged(false);
            // In the notes file now: its recovery copy goes.
            discardCopy();
            emit noteWritten(w.note);
            return Store::Stored;
        }
        if (w.status == NoteWrite::Failed) {
            m_failure = reasonFor(w.error);
            // A server that refuses this program on connecting again (its login, its database, TLS) is as out of
            // reach as one that went: the note waits for it either way, and is written once it lets us in.
            m_serverGone = m_notes.isServer() && NotesDatabase::outOfReach(w.error);
            m_serverRefused = m_serverGone && !m_notes.serverRefusal(w.error).isEmpty();
            return Store::Failed;
        }
        // Answered already, or ending with writers that never stop: it goes
        // where a failed write goes (a recovery copy at shut-down).
        if ((round > 0 && w.note.sameContent(base) && w.note.writtenAt == base.writtenAt)
            || (m_services.ending() && round >= kMostRoundsEnding)) {
            m_failure = text(MessageId::ChangedAgainEachTime);
            return Store::Failed;
        }
        switch (askConflict(w.note, mine, base)) {
        case BackToNote:
            return Store::Back;
        case UseMine:
            mine = NoteMerge::useMine(mine, base, w.note);
            break;
        case KeepBoth: {
            const QString header = text(MessageId::AddedBy)
                                       .arg(m_notes.userName(), stamp(m_notes.clock().now(), m_services.locale()));
            mine = NoteMerge::keepBoth(mine, base, w.note, header, labels());
            break;
        }
        }
        base = w.note;
    }
}

bool NoteSession::storeChanges()
{
    if (!m_window->dataHasChanged() || m_notes.isReadOnly())
        return true;
    switch (storeShown()) {
    case Store::Stored:
        return true;
    case Store::Failed:
        // A note is never lost silently: when it cannot be written, the window stays on it.
        m_writeFailed = true;
        reportFailure(m_window->title());
        return false;
    case Store::Back:
        break;
    }
    return false;
}

void NoteSession::retryFailedWrite()
{
    if (!m_writeFailed || !m_window || !m_window->isVisible() || !m_window->dataHasChanged() || m_notes.isReadOnly())
        return;
    // Failing again says nothing new: the wall says the server is gone, and the window still holds the note.
    if (storeShown() != Store::Failed)
        m_writeFailed = false;
}

QString NoteSession::reasonFor(const DbError &e) const
{
    if (e.outcome == DbOutcome::FileLocked)
        return text(MessageId::ReasonInUse);
    if (e.outcome == DbOutcome::NotADatabase)
        return text(MessageId::ReasonNotesFileDamaged);
    if (const QString refused = m_notes.isServer() ? m_notes.serverRefusal(e) : QString(); !refused.isEmpty())
        return refused;
    if (e.systemError != 0)
        return systemErrorText(e.systemError, [this](MessageId id) { return text(id); });
    return e.description;
}

void NoteSession::reportFailure(const QString &title)
{
    // A server that went away gets the note written once it is back; a file waits for the user.
    const MessageId said = m_serverRefused ? MessageId::NoteWaitsForServerToLetIn
                           : m_serverGone  ? MessageId::NoteWaitsForServer
                           : m_notes.isServer() ? MessageId::NoteNotSavedOnServerStaysOpen
                                                : MessageId::NoteNotSavedStaysOpen;
    const QString message =
        title + kCrLf
        + text(said)
        + kCrLf + QStringLiteral("(") + m_failure + QStringLiteral(")");
    if (m_services.ending())
        qWarning("%s", qPrintable(message));
    else
        m_services.messages().show(message, true);
}

void NoteSession::release()
{
    if (m_number > 0)
        static_cast<void>(m_notes.markInUse(m_number, false));
    m_refresh.stop();
}

bool NoteSession::open(int number)
{
    m_readFailed = false;
    m_window = m_windowSource();
    if (!m_window)
        return false;
    m_window->installEventFilter(this);
    connect(m_window, &NoteWindow::noteChanged, this, &NoteSession::noteChanged, Qt::UniqueConnection);
    // The note shown, with changes: keep them rather than reload the stored text.
    if (number == m_number && m_window->dataHasChanged())
        return true;
    // The new note first: while it cannot be read, the note shown stays as it is.
    const NoteRead read = m_notes.readNote(number);
    m_readFailed = !read.ok;
    if (!read.ok) {
        m_services.messages().show(text(MessageId::NoteNotOpened)
                        .arg(reasonFor(read.error)),
                    true);
        return false;
    }
    if (m_number > 0 && !storeChanges())
        return false;
    if (m_number != number) {
        release();
    }
    m_copyClock.stop();
    m_number = number;
    m_base = read.note;
    m_window->setNote(read.note);
    m_window->setReadOnly(m_notes.isReadOnly());
    // A copy still waiting holds text the notes file does not: it comes up as
    // unsaved changes against what it was edited from, so nothing is lost
    // whatever the user does next (and the copy stays until the text is stored).
    if (const std::optional<RecoveryCopy> copy = takeWaiting(number); copy && !m_notes.isReadOnly()) {
        m_base = copy->baseAgainst(read.note);
        m_window->setNote(copy->recovered());
        m_window->setDataHasChanged(true);
    }
    const InUseMark other = m_notes.markInUse(number, true);
    if (other.isSet())
        m_window->showNotice(text(MessageId::NoteOpenElsewhere)
                                 .arg(other.by, stamp(other.since, m_services.locale())));
    if (!m_notes.isReadOnly())
        m_refresh.start();
    return true;
}

bool NoteSession::close()
{
    if (!m_window)
        return true;
    if (!storeChanges())
        return false;
    release();
    m_copyClock.stop();
    m_number = 0;
    m_base = Note();
    // The next recovered note opens once this window has gone.
    if (m_openInTurn && !m_recovered.isEmpty())
        QTimer::singleShot(0, this, [this] { emit recoveredNoteWaiting(); });
    return true;
}

void NoteSession::letGo()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool NoteSession::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close || watched != m_window)
        return QObject::eventFilter(watched, event);
    // A second close while the first is still asking (a message is up) waits for it.
    if (m_closing) {
        event->ignore();
        return true;
    }
    m_closing = true;
    const bool stored = close();
    m_closing = false;
    if (!stored) {
        // Closing would lose the edits: the window stays open with them.
        event->ignore();
        return true;
    }
    emit windowClosed(m_window);
    return false;
}

QString NoteSession::rescue(const Note &note, int *error)
{
    // The same copy a crash leaves, offered the same way at the next start;
    // where nobody can be asked (a termination), the temporary folder may take it.
    *error = ENOSPC;
    if (!m_recovery)
        return {};
    if (m_identity.isEmpty())
        m_identity = m_notes.fileIdentity();
    const bool terminating = m_services.ending();
    return m_recovery->writeNow(RecoveryCopy::of(m_notes.fileName(), m_identity, note, m_base, m_notes.clock().now()),
                                error, terminating);
}

NoteSession::Outcome NoteSession::shutDown()
{
    m_rescueFile.clear();
    if (!m_window || !m_window->dataHasChanged() || m_notes.isReadOnly()) {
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
    m_rescueFile = rescue(m_window->noteForRecovery(), &error);
    if (m_rescueFile.isEmpty()) {
        const auto tr = [this](MessageId id) { return text(id); };
        // Each reason once: a full disk refused the note and the rescue file alike.
        const QString rescueReason = systemErrorText(error, tr);
        if (!m_failure.contains(rescueReason))
            m_failure += QStringLiteral("; ") + rescueReason;
        return Outcome::StayOpen;
    }
    m_window->setDataHasChanged(false);
    release();
    return Outcome::Rescued;
}
