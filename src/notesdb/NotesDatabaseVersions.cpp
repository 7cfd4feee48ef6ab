// Notes as the finished copies of the notes file (its backups) hold them.
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "notesdb/NotesDatabase.h"

std::unique_ptr<Database> NotesDatabase::openCopy(const QString &copy, DbError *error)
{
    if (!ensureSession()) {
        DbError::report(error, DbOutcome::ObjectClosed);
        return nullptr;
    }
    // Never locked, never written: other users list, restore and rotate the same copies.
    // Copies are files, also a server's.
    std::unique_ptr<Database> db = m_engine.session().openCopy(copy, copyConnect(), error);
    // Its own catalogue, not definitions other opens share: a copy may be read beside the window.
    if (db)
        db->readDefinitionsFresh();
    return db;
}

NoteRead NotesDatabase::readNoteFromCopy(const QString &copy, int number)
{
    NoteRead read;
    std::unique_ptr<Database> db = openCopy(copy, &read.error);
    return db ? readNoteIn(*db, number) : read;
}

QList<Note> NotesDatabase::readAllFromCopy(const QString &copy, DbError *error)
{
    std::unique_ptr<Database> db = openCopy(copy, error);
    std::unique_ptr<Cursor> rs = db ? db->openCursor(m_settings.tableName, Db::Access::ReadOnly, error) : nullptr;
    return rs ? notesIn(*rs) : QList<Note>();
}
