#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "notesdb/NoteField.h"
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

// ---------------------------------------------------------------- records

QList<NoteFolder> NotesDatabase::readFolders()
{
    QList<NoteFolder> folders;
    QString connect = connectString.isEmpty() ? configuredConnect() : connectString;
    int attempts = connectString.isEmpty() ? 1 : 0;
    if (!ensureSession())
        return folders;
    std::unique_ptr<Database> db;
    for (;;) {
        DbError error;
        db = dbSession->openDatabase(databaseFile, false, true, connect, &error);
        if (db)
            break;
        switch (error.number) {
        case DbErr::InvalidPassword:
            // Round 0 is the configured password; then the user is asked at most three times.
            if (attempts > kMaxUserPasswordRounds)
                return folders;
            connect = m_host.passwordQuery(attempts);
            if (connect.isEmpty())
                return folders;
            ++attempts;
            continue;
        case DbErr::ObjectNotFound:
            return folders;
        case DbErr::FileInUse:
        case DbErr::UnrecognisedFormat:
        case DbErr::CannotOpen:
        case DbErr::ReadOnly:
            showOpenFailure(databaseFile, error, true);
            return folders;
        default:
            m_host.showMessage(databaseFile + kCrLf + text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ")
                                   + error.description,
                               true, kTextError);
            return folders;
        }
    }
    if (!connect.isEmpty())
        connectString = connect;

    DbError error;
    std::unique_ptr<Cursor> rs = db->openCursor(notesTable, Db::Access::ReadOnly, &error);
    if (!rs) {
        if (error.number != DbErr::ObjectNotFound)
            m_host.showMessage(databaseFile + kCrLf + text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ")
                                   + error.description,
                               true, kTextError);
        return folders;
    }
    // One read transaction: every folder from the same version of the file.
    const bool inTransaction = m_engine.beginTrans();
    const int count = std::min(rs->recordCount(), kMaxFolders);
    for (int n = 0; n < count; ++n) {
        NoteFolder folder;
        folder.number = static_cast<int>(rs->value(field(NoteField::Number)).toLongLong());
        folder.title = textOf(rs->value(field(NoteField::Title)));
        folder.toolTip = textOf(rs->value(field(NoteField::Tooltip)));
        if (folder.toolTip.isEmpty())
            folder.toolTip = folder.title;
        folder.backColor = storedColour(rs->value(field(NoteField::BackColor)));
        folder.foreColor = storedColour(rs->value(field(NoteField::ForeColor)));
        folders.append(folder);
        if (!rs->moveNext())
            break;
    }
    if (inTransaction)
        static_cast<void>(m_engine.commitTrans());
    return folders;
}

std::unique_ptr<Cursor> NotesDatabase::seekNote(Database &db, int number, bool writable, DbError *error)
{
    std::unique_ptr<Cursor> rs =
        db.openCursor(notesTable, writable ? Db::Access::Writable : Db::Access::ReadOnly, error);
    if (!rs || !rs->setIndex(notesTable + QStringLiteral("_Index"), error)
        || !rs->seek(QStringLiteral("="), number, error))
        return nullptr;
    if (rs->noMatch()) {
        DbError::report(error, DbErr::NoCurrentRecord);
        return nullptr;
    }
    return rs;
}

Note NotesDatabase::noteFrom(Cursor &rs)
{
    Note note;
    note.number = static_cast<int>(rs.value(field(NoteField::Number)).toLongLong());
    note.title = textOf(rs.value(field(NoteField::Title)));
    note.shortText = textOf(rs.value(field(NoteField::Note)));
    note.body = textOf(rs.value(field(NoteField::Memo)));
    const QString fontName = textOf(rs.value(field(NoteField::Fontname)));
    if (!fontName.isEmpty())
        note.fontName = fontName;
    const double fontSize = rs.value(field(NoteField::Fontsize)).toDouble();
    if (fontSize > 0 && fontSize <= kLargestFontSize)
        note.fontSize = fontSize;
    const QString style = QString::number(rs.value(field(NoteField::Fontattribute)).toInt());
    if (validStyleCode(style)) {
        note.bold = style.at(1) == QLatin1Char('1');
        note.italic = style.at(2) == QLatin1Char('1');
        note.underline = style.at(3) == QLatin1Char('1');
        note.strikethru = style.at(4) == QLatin1Char('1');
    }
    if (const qint64 back = storedColour(rs.value(field(NoteField::FontBackColor))); back >= 0)
        note.backColor = back;
    if (const qint64 fore = storedColour(rs.value(field(NoteField::FontForeColor))); fore >= 0)
        note.foreColor = fore;
    note.lastModified = rs.value(field(NoteField::LastModified)).toInt();
    note.lastModifiedBy = textOf(rs.value(field(NoteField::LastModifiedBy)));
    // LastModified holds the day only; the moment of the write goes in a reserved field.
    if (const qint64 at = rs.value(field(NoteField::RenewedSubmission)).toLongLong(); at > 0)
        note.writtenAt = kMarkEpoch.addSecs(at);
    return note;
}

NoteRead NotesDatabase::readNote(int number)
{
    NoteRead read;
    if (!ensureSession()) {
        read.error = DbError::make(DbErr::ObjectClosed);
        return read;
    }
    std::unique_ptr<Database> db = dbSession->openDatabase(databaseFile, false, true, connectString, &read.error);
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
    read.error.clear();
    return read;
}

NoteWrite NotesDatabase::writeNote(const Note &edited, const Note &editedBase)
{
    NoteWrite result;
    if (readOnly) {
        result.error = DbError::make(DbErr::ReadOnly);
        result.error.systemError = EACCES;
        return result;
    }
    std::unique_ptr<Database> db;
    if (ensureSession())
        db = dbSession->openDatabase(databaseFile, true, false, connectString, &result.error);
    if (!db) {
        if (!result.error)
            result.error = DbError::make(DbErr::ObjectClosed);
        return result;
    }
    busy = true;
    std::unique_ptr<Cursor> rs = seekNote(*db, edited.number, true, &result.error);
    if (rs) {
        const Note stored = noteFrom(*rs);
        // Compared as the file keeps texts, the same way on every side.
        const NoteMerge::Result merged = NoteMerge::merge(edited, editedBase, stored);
        Note out = merged.note;
        if (merged.clash()) {
            result.status = NoteWrite::Conflict;
            result.note = stored;
        } else {
            // A stored text another tool made too long for its field would fail the whole update.
            out.title.truncate(kTextFieldSize);
            out.shortText.truncate(kTextFieldSize);
            out.fontName.truncate(kTextFieldSize);
            out.lastModified = clock->today();
            out.lastModifiedBy = userName.left(kTextFieldSize);
            out.writtenAt = clock->now().toUTC();
            // Every value must take, or nothing is written and the caller keeps the note.
            DbError &e = result.error;
            const bool written =
                rs->edit(&e) && rs->setValue(field(NoteField::Title), out.title, &e)
                && rs->setValue(field(NoteField::Note), out.shortText, &e)
                && rs->setValue(field(NoteField::Tooltip), out.shortText, &e)
                && rs->setValue(field(NoteField::Memo), out.body, &e)
                && rs->setValue(field(NoteField::Fontname), out.fontName, &e)
                && rs->setValue(field(NoteField::Fontsize), out.fontSize, &e)
                && rs->setValue(field(NoteField::Fontattribute),
                                fontStyleCode(out.bold, out.italic, out.underline, out.strikethru), &e)
                && rs->setValue(field(NoteField::FontBackColor), asLong(out.backColor), &e)
                && rs->setValue(field(NoteField::FontForeColor), asLong(out.foreColor), &e)
                && rs->setValue(field(NoteField::LastModified), out.lastModified, &e)
                && rs->setValue(field(NoteField::LastModifiedBy), out.lastModifiedBy, &e)
                && rs->setValue(field(NoteField::RenewedSubmission),
                                static_cast<qint32>(kMarkEpoch.secsTo(out.writtenAt)), &e)
                && rs->update(&e);
            if (written) {
                result.status = NoteWrite::Written;
                result.note = out;
                result.error.clear();
            } else {
                rs->cancelUpdate();
                if (!result.error)
                    result.error = DbError::make(DbErr::DiskError);
            }
        }
    }
    rs.reset();
    db->close();
    busy = false;
    return result;
}

InUseMark NotesDatabase::markInUse(int number, bool inUse)
{
    InUseMark other;
    if (readOnly || !ensureSession())
        return other;
    std::unique_ptr<Database> db = dbSession->openDatabase(databaseFile, true, false, connectString);
    if (!db)
        return other;
    std::unique_ptr<Cursor> rs = seekNote(*db, number, true, nullptr);
    if (!rs)
        return other;
    const QDateTime now = clock->now();
    const bool locked = rs->value(field(NoteField::Locked)).toBool();
    const QString by = textOf(rs->value(field(NoteField::LockedBy)));
    const qint64 sinceSecs = rs->value(field(NoteField::LockedSince)).toLongLong();
    const QDateTime since = kMarkEpoch.addSecs(sinceSecs);
    const bool mine = by == userName;
    const bool fresh = locked && !by.isEmpty() && freshMark(rs->value(field(NoteField::Signature)), sinceSecs, now);
    bool written = true;
    if (fresh && !mine) {
        // Another user's window has it: their mark stays, and this user learns of it.
        other.by = by;
        other.since = since.toLocalTime();
    } else if (inUse) {
        const auto at = static_cast<qint32>(kMarkEpoch.secsTo(now));
        written = rs->edit() && rs->setValue(field(NoteField::Locked), true)
                  && rs->setValue(field(NoteField::LockedBy), userName.left(kTextFieldSize))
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
    return other;
}

QList<Note> NotesDatabase::readAllNotes(DbError *error)
{
    QList<Note> notes;
    if (!ensureSession())
        return notes;
    std::unique_ptr<Database> db = dbSession->openDatabase(databaseFile, false, true, connectString, error);
    if (!db)
        return notes;
    std::unique_ptr<Cursor> rs = db->openCursor(notesTable, Db::Access::ReadOnly, error);
    if (!rs)
        return notes;
    const bool inTransaction = m_engine.beginTrans();
    const int count = std::min(rs->recordCount(), kMaxFolders);
    for (int n = 0; n < count; ++n) {
        notes.append(noteFrom(*rs));
        if (!rs->moveNext())
            break;
    }
    if (inTransaction)
        static_cast<void>(m_engine.commitTrans());
    return notes;
}
