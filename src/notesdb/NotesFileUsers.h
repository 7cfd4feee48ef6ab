#pragma once

#include "platform/core/ProcessIdentity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Who has a notes file open. Every running Quillbox keeps a mark in a hidden
// folder beside the file (".NAME.users"), refreshed while it runs, so that a
// restore can wait for every user, not only those with a note open. A mark
// carries its program's identity; whether it is stale, isStale says. The same folder records
// the last restore, so the others can say who replaced the file and when.
class NotesFileUsers
{
public:
    static constexpr int kStaleSeconds = 5 * 60;
    static constexpr int kRefreshMs = 60 * 1000;

    struct Restore
    {
        QString by;
        QDateTime when;  // UTC
        QString from;    // the backup restored
        QString kept;    // the backup of the file as it was just before
        bool isSet() const { return when.isValid(); }
    };

    NotesFileUsers() = default;
    ~NotesFileUsers() { withdraw(); }
    NotesFileUsers(const NotesFileUsers &) = delete;
    NotesFileUsers &operator=(const NotesFileUsers &) = delete;

    static QString folderFor(const QString &notesFile);

    // This program's mark on notesFile, made by refresh().
    void start(const QString &notesFile, const QString &user);
    QString notesFile() const { return m_notesFile; }
    // Writes the mark with now as its time; false when it cannot be written.
    bool refresh(const QDateTime &now);
    void withdraw();

    // The login names behind fresh marks other than this program's.
    QStringList others(const QDateTime &now) const;

    // The note this program shows (0 for none), carried in its mark.
    void setOpenNote(int number, const QDateTime &now);
    int openNote() const { return m_openNote; }
    struct OtherReader
    {
        QString user;
        QDateTime since;  // UTC
    };
    // Other programs whose mark says they show note number.
    QList<OtherReader> othersOnNote(int number, const QDateTime &now) const;

    void recordRestore(const QString &user, const QDateTime &now, const QString &from = {},
                       const QString &kept = {}) const;
    Restore lastRestore() const;
    // The time of the last restore this user was told of; each user keeps their own.
    QDateTime restoreTold() const;
    void setRestoreTold(const QDateTime &when) const;

    // The one rule for marks left by a program that died, for the marks here
    // and for a note's in-use mark in its record. Evidence first: a mark made
    // on this machine by a process that no longer runs (its pid gone or taken
    // by a program started later, or the machine rebooted since) is stale at
    // once. Otherwise, and for another machine's marks, its age decides: not
    // refreshed for staleSeconds, or dated more than that ahead (another
    // machine's clock).
    static bool isStale(const ProcessIdentity &owner, const QDateTime &dated, const QDateTime &now, int staleSeconds);

private:
    // The marks folder may be read and written: no link, no folder anyone may write in.
    bool soundFolder() const;
    // The fresh marks of other programs, with the note each shows.
    QList<OtherReader> freshMarks(const QDateTime &now, QList<int> *notes) const;

    QString m_notesFile;
    QString m_folder;
    QString m_user;
    QString m_markName;
    ProcessIdentity m_me;
    bool m_marked = false;
    int m_openNote = 0;
    QDateTime m_openSince;
};
