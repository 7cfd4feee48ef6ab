/*
 * Reads and writes note records, in a notes file or on a server, through the engine's session: the
 * folder list, one note or all of them, an edited note merged and saved, and the in-use marks that
 * tell users who has a note open. Each call opens its own Database through m_session, after
 * ensureSession, and a Cursor on m_settings.tableName. seekNote positions that cursor on one note
 * through the table's "_Index" index, and the NoteFields table maps columns to Note members both
 * ways. The password that opened the file is kept in m_connect for later opens; m_readOnly stops
 * every write before anything is opened.
 */
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "notesdb/NoteField.h"
#include "notesdb/NoteFields.h"
#include "notesdb/NoteMerge.h"
#include "notesdb/NotesDatabase.h"
#include "notesdb/NotesFileUsers.h"
#include "notesdb/NotesHost.h"
#include "notesdb/NotesIdentity.h"
#include "notesdb/RecordValues.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "util/Clock.h"
#include "util/FileChecks.h"
#include "util/LineEnds.h"
#include "util/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

using namespace RecordValues;

namespace {
// An engine failure the folders have no words of their own for: its number
// follows the description, as users have always quoted it.
QString describedWithNumber(const DbError &error)
{
    // A description "Disk full" with a shown number of 7 gives "Disk full 7".
    return error.description + QLatin1Char(' ') + QString::number(error.shownNumber());
}
}

// ---------------------------------------------------------------- records

QList<NoteFolder> NotesDatabase::readFolders()
{
    QList<NoteFolder> folders;
    // A password kept from an earlier open is tried first; failing that, the configured one.
    QString connect = m_connect.isEmpty() ? configuredConnect() : m_connect;
    // Counts password rounds for passwordQuery and the kMaxUserPasswordRounds limit: it starts at
    // 1 when the configured password is the first try, so that try counts as a round, and at 0
    // when a kept password is.
    int attempts = m_connect.isEmpty() ? 1 : 0;
    // Without a session the list is empty and nothing is shown.
    if (!ensureSession())
        return folders;
    std::unique_ptr<Database> db;
    for (;;) {
        DbError error;
        db = m_session->openDatabase(m_file, false, true, connect, &error);
        if (db)
            break;
        // The loop repeats only for a wrong password with a new answer; every other failure ends
        // the read with an empty list.
        switch (error.outcome) {
        case DbOutcome::WrongPassword:
            // Round 0 is the configured password; then the user is asked at most three times.
            if (attempts > kMaxUserPasswordRounds)
                return folders;
            connect = m_host.passwordQuery(attempts);
            // An empty answer means the user gave up asking.
            if (connect.isEmpty())
                return folders;
            ++attempts;
            continue;
        // A missing file is not reported here.
        case DbOutcome::NotFound:
            return folders;
        case DbOutcome::FileLocked:
        case DbOutcome::NotADatabase:
        case DbOutcome::CannotOpen:
        case DbOutcome::ReadOnly:
            showOpenFailure(m_file, error, true);
            return folders;
        // Any outcome not listed gets the generic error text with the engine's number.
        default:
            m_host.showMessage(m_file + kCrLf + text(MessageId::Error) + QStringLiteral(": ")
                                   + describedWithNumber(error),
                               true, MessageId::Error);
            return folders;
        }
    }
    // Kept only after it opened the file, so readNote, writeNote and the marks open it without
    // asking again.
    if (!connect.isEmpty())
        m_connect = connect;
    return readFoldersIn(*db);
}

QList<NoteFolder> NotesDatabase::readFoldersIn(Database &db)
{
    QList<NoteFolder> folders;
    DbError error;
    // A missing table gives an empty list without a message; other cursor failures are shown.
    std::unique_ptr<Cursor> rs = db.openCursor(m_settings.tableName, Db::Access::ReadOnly, &error);
    if (!rs) {
        if (error.outcome != DbOutcome::NotFound)
            m_host.showMessage(m_file + kCrLf + text(MessageId::Error) + QStringLiteral(": ")
                                   + describedWithNumber(error),
                               true, MessageId::Error);
        return folders;
    }
    // One read transaction: every folder from the same version of the file.
    const bool inTransaction = m_engine.beginTrans();
    // Read by position, and only what a folder shows.
    const QList<int> at = {rs->fieldPosition(field(NoteField::Number)), rs->fieldPosition(field(NoteField::Title)),
                           rs->fieldPosition(field(NoteField::Tooltip)), rs->fieldPosition(field(NoteField::BackColor)),
                           rs->fieldPosition(field(NoteField::ForeColor))};
    rs->readFieldsOnly(at);
    // Records beyond kMaxFolders are not read, and the loop also stops early when moveNext fails.
    const int count = std::min(rs->recordCount(), kMaxFolders);
    for (int n = 0; n < count; ++n) {
        NoteFolder folder;
        folder.number = static_cast<int>(rs->valueAt(at[0]).toLongLong());
        folder.title = textOf(rs->valueAt(at[1]));
        folder.toolTip = textOf(rs->valueAt(at[2]));
        // A folder without its own tooltip shows its title as the tooltip.
        if (folder.toolTip.isEmpty())
            folder.toolTip = folder.title;
        folder.backColor = storedColour(rs->valueAt(at[3]));
        folder.foreColor = storedColour(rs->valueAt(at[4]));
        folders.append(folder);
        if (!rs->moveNext())
            break;
    }
    if (inTransaction)
        static_cast<void>(m_engine.commitTrans());
    return folders;
}

// Returns a cursor standing on the note with this number, or null with error set by whichever step
// failed; a seek that finds no such note reports NoCurrentRecord. writable chooses the cursor's
// access, and the caller owns the returned cursor.
std::unique_ptr<Cursor> NotesDatabase::seekNote(Database &db, int number, bool writable, DbError *error)
{
    std::unique_ptr<Cursor> rs =
        db.openCursor(m_settings.tableName, writable ? Db::Access::Writable : Db::Access::ReadOnly, error);
    if (!rs || !rs->setIndex(m_settings.tableName + QStringLiteral("_Index"), error)
        || !rs->seek(QStringLiteral("="), number, error))
        return nullptr;
    if (rs->noMatch()) {
        DbError::report(error, DbOutcome::NoCurrentRecord);
        return nullptr;
    }
    return rs;
}

// Fills the cursor's edit buffer from the note, column by column in NoteFields order. Key entries
// are skipped, so the note's number is never rewritten. Entries with an alsoIn column write the
// same value there too. The first failing setValue stops the walk with the earlier values already
// set, so the caller must cancel the update.
bool NotesDatabase::writeValues(Cursor &rs, const Note &note, DbError *error)
{
    // The style digits share one column: their code is written once.
    bool styleWritten = false;
    for (const NoteFields::Value &v : NoteFields::all()) {
        if (v.role == NoteFields::Role::Key)
            continue;
        QVariant value = NoteFields::toColumn(v, note);
        if (v.storage == NoteFields::Storage::StyleBit) {
            if (styleWritten)
                continue;
            styleWritten = true;
            // The first style entry writes the code of every style digit at once; later style
            // entries are skipped.
            value = NoteFields::styleCode(note);
        }
        if (!rs.setValue(field(v.column), value, error))
            return false;
        if (v.alsoIn != NoteField{} && !rs.setValue(field(v.alsoIn), value, error))
            return false;
    }
    return true;
}

// Position i belongs to NoteFields::all()[i]; noteFrom relies on that pairing.
QList<int> NotesDatabase::notePositions(Cursor &rs) const
{
    QList<int> positions;
    for (const NoteFields::Value &v : NoteFields::all())
        positions << rs.fieldPosition(field(v.column));
    return positions;
}

Note NotesDatabase::noteFrom(Cursor &rs)
{
    // Looks up the positions on every call; notesIn looks them up once for many records.
    return noteFrom(rs, notePositions(rs));
}

Note NotesDatabase::noteFrom(Cursor &rs, const QList<int> &positions)
{
    Note note;
    const std::span<const NoteFields::Value> values = NoteFields::all();
    for (size_t i = 0; i < values.size(); ++i) {
        const NoteFields::Value &v = values[i];
        // A column that fromColumn cannot turn into a valid value leaves that member of the note
        // at its default.
        if (const QVariant value = NoteFields::fromColumn(v, rs.valueAt(positions.at(qsizetype(i)))); value.isValid())
            v.set(note, value);
    }
    return note;
}

QList<Note> NotesDatabase::notesIn(Cursor &rs)
{
    QList<Note> notes;
    // Looked up once and reused for every record the cursor passes.
    const QList<int> positions = notePositions(rs);
    rs.readFieldsOnly(positions);
    // Capped by kMaxFolders, as the folder list is.
    const int count = std::min(rs.recordCount(), kMaxFolders);
    for (int n = 0; n < count; ++n) {
        notes.append(noteFrom(rs, positions));
        if (!rs.moveNext())
            break;
    }
    return notes;
}

NoteRead NotesDatabase::readNote(int number)
{
    NoteRead read;
    if (!ensureSession()) {
        // Reported as ObjectClosed, since no session could be had.
        read.error = DbError::make(DbOutcome::ObjectClosed);
        return read;
    }
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, false, true, m_connect, &read.error);
    // When the open fails, read keeps the open's error and ok stays false.
    return db ? readNoteIn(*db, number) : read;
}

NoteRead NotesDatabase::readNoteIn(Database &db, int number)
{
    NoteRead read;
    std::unique_ptr<Cursor> rs = seekNote(db, number, false, &read.error);
    if (!rs)
        return read;
    read.note = noteFrom(*rs);
    read.ok = true;
    // Cleared so a successful read carries no error left over from the steps before it.
    read.error.clear();
    return read;
}

NoteWrite NotesDatabase::writeNote(const Note &edited, const Note &editedBase)
{
    NoteWrite result;
    // Refused before anything is opened, with EACCES as the system error.
    if (m_readOnly) {
        result.error = DbError::make(DbOutcome::ReadOnly);
        result.error.systemError = EACCES;
        return result;
    }
    std::unique_ptr<Database> db;
    if (ensureSession())
        db = m_session->openDatabase(m_file, true, false, m_connect, &result.error);
    if (!db) {
        // An open that failed without filling the error still gives the caller one.
        if (!result.error)
            result.error = DbError::make(DbOutcome::ObjectClosed);
        return result;
    }
    // Set for the whole write and cleared after the database closes.
    m_busy = true;
    std::unique_ptr<Cursor> rs = seekNote(*db, edited.number, true, &result.error);
    if (rs) {
        // The record as it is now, read just before the merge, so another user's save since
        // editedBase was read takes part in it.
        const Note stored = noteFrom(*rs);
        // Compared as the file keeps texts, the same way on every side.
        const NoteMerge::Result merged = NoteMerge::merge(edited, editedBase, stored);
        Note out = merged.note;
        // On a clash nothing is written; the caller gets the stored note to show what the record
        // now holds.
        if (merged.clash()) {
            result.status = NoteWrite::Conflict;
            result.note = stored;
        } else {
            out.lastModified = m_clock->today();
            out.lastModifiedBy = m_settings.userName;
            out.writtenAt = m_clock->now().toUTC();
            // Every value must take, or nothing is written and the caller keeps the note.
            const bool written = rs->edit(&result.error) && writeValues(*rs, out, &result.error)
                                 && rs->update(&result.error);
            // What the record holds now, cut to its fields.
            for (const NoteFields::Value &v : NoteFields::all())
                if (v.storage == NoteFields::Storage::Line || v.storage == NoteFields::Storage::Name)
                    v.set(out, NoteFields::toColumn(v, out));
            if (written) {
                result.status = NoteWrite::Written;
                result.note = out;
                result.error.clear();
            } else {
                // Drops the half-filled edit buffer so the record keeps its old values.
                rs->cancelUpdate();
                if (!result.error)
                    result.error = DbError::make(DbOutcome::ReadWriteFailed);
            }
        }
    }
    // The cursor goes before the database closes; when seekNote failed, rs is already null and
    // status keeps its default.
    rs.reset();
    db->close();
    m_busy = false;
    return result;
}

// Reads the note's record mark and decides among three cases: another user's fresh mark is
// reported and left alone; opening writes this user's mark over whatever is there; closing clears
// a mark this user left. A mark counts as fresh only when it is set and named. On a server,
// freshness is whether another session holds the note's advisory lock; elsewhere freshMark judges
// it from the signature and the mark's age.
InUseMark NotesDatabase::markOnServer(int number, bool inUse)
{
    InUseMark other;
    if (m_readOnly || !ensureSession())
        return other;
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, true, false, m_connect);
    if (!db)
        return other;
    std::unique_ptr<Cursor> rs = seekNote(*db, number, true, nullptr);
    if (!rs)
        return other;
    const QDateTime now = m_clock->now();
    const bool locked = rs->value(field(NoteField::Locked)).toBool();
    const QString by = textOf(rs->value(field(NoteField::LockedBy)));
    const qint64 sinceSecs = rs->value(field(NoteField::LockedSince)).toLongLong();
    // LockedSince holds seconds after kMarkEpoch; 3600 means one hour after it.
    const QDateTime since = kMarkEpoch.addSecs(sinceSecs);
    const bool mine = by == m_settings.userName;
    // On a server the mark lives as long as the session that made it, whatever its age.
    const bool fresh = locked && !by.isEmpty()
                       && (isServer() ? serverMarkHeld(number)
                                      : freshMark(rs->value(field(NoteField::Signature)), sinceSecs, now));
    bool written = true;
    if (fresh && !mine) {
        // Another user's window has it: their mark stays, and this user learns of it.
        other.by = by;
        other.since = since.toLocalTime();
    } else if (inUse) {
        // The mark time is stored as whole seconds after kMarkEpoch, in 32 bits.
        const auto at = static_cast<qint32>(kMarkEpoch.secsTo(now));
        written = rs->edit() && rs->setValue(field(NoteField::Locked), true)
                  && rs->setValue(field(NoteField::LockedBy), m_settings.userName.left(kTextFieldSize))
                  && rs->setValue(field(NoteField::LockedSince), at)
                  && rs->setValue(field(NoteField::Signature), markSignature(at, ProcessIdentity::current()))
                  && rs->update();
    } else if (locked && mine) {
        written = rs->edit() && rs->setValue(field(NoteField::Locked), false)
                  && rs->setValue(field(NoteField::LockedBy), QString())
                  && rs->setValue(field(NoteField::Signature), QString()) && rs->update();
    }
    // A mark is a courtesy to other users: failing to set it loses nothing.
    if (!written)
        rs->cancelUpdate();
    // This session's lock is taken only when its mark was written for an open note, and released
    // otherwise; it is left untouched while another user holds the note.
    if (isServer() && !other.isSet())
        holdServerMark(number, inUse && written);
    return other;
}

// On a file, this user's open note lives in the NotesFileUsers mark beside the notes file, and the
// first other reader found there is reported. The record is then only read, for a fresh mark that
// an older version left under another name; it is reported only when the side mark named nobody. A
// record mark under this user's name is cleared when the note closes. A server takes markOnServer
// instead.
InUseMark NotesDatabase::markInUse(int number, bool inUse)
{
    InUseMark other;
    if (m_readOnly)
        return other;
    // A server keeps marks in the records, tied to the session that made them.
    if (isServer())
        return markOnServer(number, inUse);
    const QDateTime now = m_clock->now();
    // The note this program shows is in its own mark beside the notes file:
    // setting, refreshing and clearing it writes nothing to the notes file.
    if (NotesFileUsers *const users = marks()) {
        // Number 0 stands for no note open.
        users->setOpenNote(inUse ? number : 0, now);
        static_cast<void>(users->refresh(now));
        const QList<NotesFileUsers::OtherReader> readers = users->othersOnNote(number, now);
        if (!readers.isEmpty()) {
            other.by = readers.first().user;
            other.since = readers.first().since.toLocalTime();
        }
    }
    // Older versions mark the note in its record: their mark is named, and one
    // this user left there goes when the note closes; nothing else is written.
    if (!ensureSession())
        return other;
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, false, true, m_connect);
    std::unique_ptr<Cursor> rs = db ? seekNote(*db, number, false, nullptr) : nullptr;
    if (!rs)
        return other;
    const QList<int> at = {rs->fieldPosition(field(NoteField::Locked)), rs->fieldPosition(field(NoteField::LockedBy)),
                           rs->fieldPosition(field(NoteField::LockedSince)),
                           rs->fieldPosition(field(NoteField::Signature))};
    rs->readFieldsOnly(at);
    const bool locked = rs->valueAt(at[0]).toBool();
    const QString by = textOf(rs->valueAt(at[1]));
    const qint64 sinceSecs = rs->valueAt(at[2]).toLongLong();
    const bool mine = by == m_settings.userName;
    // A reader found in the side mark takes precedence over a record mark.
    if (!other.isSet() && locked && !by.isEmpty() && !mine && freshMark(rs->valueAt(at[3]), sinceSecs, now)) {
        other.by = by;
        other.since = kMarkEpoch.addSecs(sinceSecs).toLocalTime();
    }
    // Both are released before clearRecordMark opens the file again for writing.
    rs.reset();
    db.reset();
    if (!inUse && locked && mine)
        clearRecordMark(number);
    return other;
}

// Expects m_session to exist, as markInUse makes sure before calling. Clears Locked, LockedBy and
// the signature; LockedSince keeps its old value.
void NotesDatabase::clearRecordMark(int number)
{
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, true, false, m_connect);
    std::unique_ptr<Cursor> rs = db ? seekNote(*db, number, true, nullptr) : nullptr;
    if (!rs)
        return;
    // A mark is a courtesy to other users: failing to clear it loses nothing.
    if (!(rs->edit() && rs->setValue(field(NoteField::Locked), false) && rs->setValue(field(NoteField::LockedBy), QString())
          && rs->setValue(field(NoteField::Signature), QString()) && rs->update()))
        rs->cancelUpdate();
}

// When ensureSession fails, the list is empty and error is left untouched; open and cursor
// failures fill it.
QList<Note> NotesDatabase::readAllNotes(DbError *error)
{
    QList<Note> notes;
    if (!ensureSession())
        return notes;
    std::unique_ptr<Database> db = m_session->openDatabase(m_file, false, true, m_connect, error);
    if (!db)
        return notes;
    std::unique_ptr<Cursor> rs = db->openCursor(m_settings.tableName, Db::Access::ReadOnly, error);
    if (!rs)
        return notes;
    // One read transaction, as for the folders, so all notes come from the same state of the file.
    const bool inTransaction = m_engine.beginTrans();
    notes = notesIn(*rs);
    if (inTransaction)
        static_cast<void>(m_engine.commitTrans());
    return notes;
}
