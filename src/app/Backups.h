#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

struct DbError;
class NotesDatabase;

// Copies of the notes file in backups/ of the data folder, named
// quillbox-YYYY-MM-DD-HHMMSS.MDB: made before the first write of each day and
// on request, the newest Keep of them kept.
class Backups
{
public:
    static constexpr int kDefaultKeep = 10;

    struct Entry
    {
        QString path;
        QDateTime made;
        qint64 size = 0;
        int notesWithText = 0;
    };

    explicit Backups(NotesDatabase &notes) : m_notes(notes) {}

    void SetFolder(const QString &dataFolder);
    QString Folder() const { return m_folder; }
    // How many to keep; 0 turns backups off.
    int Keep = kDefaultKeep;

    // The sound backups, newest first (a damaged one is never counted).
    QList<Entry> List() const;
    // Makes a backup now; between runs between the steps of the copy. The
    // new backup must pass SQLite's integrity check before an older one goes.
    bool BackUpNow(const std::function<void()> &between, DbError *error, QString *made = nullptr);
    // True when backups are on and none was made today.
    bool Due() const;

    static QDateTime TimeOf(const QString &fileName);

private:
    QStringList files() const;  // backup files by name, newest first
    void rotate();

    NotesDatabase &m_notes;
    QString m_folder;
};
