#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

struct DbError;
class NotesDatabase;

// Copies of one notes file, named quillbox-YYYY-MM-DD-HHMMSS.MDB: made before
// the first write of each day and on request, the newest Keep of them kept.
// They live in backups/ beside the notes file, where every user of a shared
// file finds them, or, when that folder cannot be used, in a folder of that
// file's own in the user's data folder; a notes server's in a folder of the
// user's data folder named for the server's database. Only a copy of this very file that
// passes every check an open makes counts as a backup.
class Backups
{
public:
    static constexpr int kDefaultKeep = 10;
    // More than anyone keeps by hand; a larger number in the options file is taken as this.
    static constexpr int kMostKept = 100000;
    // A half-written copy is kept out of sight under a name like this until it is whole.
    static constexpr const char *kPartSuffix = ".part";

    struct Entry
    {
        QString path;
        QDateTime made;
        qint64 size = 0;
        int notesWithText = 0;
    };

    explicit Backups(NotesDatabase &notes) : m_notes(notes) {}

    // Chooses the folder for the open notes file (its real path).
    void setNotesFile(const QString &notesFile, const QString &dataFolder);
    // backups/ beside the notes file, where every user of a shared file finds them.
    static QString folderBeside(const QString &notesFile);
    QString folder() const { return m_folder; }
    // How many to keep; 0 turns backups off.
    int keep = kDefaultKeep;

    // The backups of the open notes file, newest first. A folder that cannot
    // be read gives its errno in *unreadable.
    QList<Entry> list(int *unreadable = nullptr) const;
    // Makes a backup now; between runs between the steps of the copy and ends
    // it by returning false. The new backup must pass SQLite's integrity check
    // before an older one goes; neither it nor spared (the backup a restore
    // is about to bring back) is ever removed by the rotation.
    bool backUpNow(const std::function<bool()> &between, DbError *error, QString *made = nullptr,
                   const QString &spared = {});
    // True when backups are on and no backup was made on now's day.
    bool due(const QDateTime &now) const;
    // Removes half-written copies whose writer is gone, and nothing else; each
    // file removed is named in the log. The number of copies removed.
    int clearLeftovers();

    static QDateTime timeOf(const QString &fileName);

private:
    QStringList files() const;  // backup files by name, newest first
    bool isBackup(const QString &path) const;
    void rotate(const QStringList &spared);

    NotesDatabase &m_notes;
    QString m_folder;
    bool m_private = false;  // in the data folder, this user's alone (else beside the notes file, shared)
};
