#pragma once

#include "util/MessageId.h"
#include "app/Backups.h"
#include "platform/core/ProfileFile.h"

#include <QDate>
#include <QObject>
#include <QString>

class Clock;
class NotesDatabase;
class NotesHost;
class QWidget;
struct DbError;

// The wall's backups: the day's first before a write, Back Up Now, and
// Restore from a Backup with its choice of backup. A copy runs while the
// window keeps painting; quitting stops it, and the window closes after it.
class BackupCommands : public QObject
{
    Q_OBJECT
public:
    BackupCommands(NotesDatabase &notes, Clock &clock, NotesHost &host, QWidget *window);

    Backups &backups() { return m_backups; }
    // "Backups" of the options file: how many are kept.
    void loadSettings(const ProfileFile::Snapshot &options, const QString &notesFile, const QString &dataFolder);
    // True while a copy of the notes file runs.
    bool running() const { return m_running; }
    // Stops a running copy; the window closes once it has stopped (closeWanted).
    void stopForClose() { m_closeAfter = true; }
    // Stops a running copy, and says nothing more: the program is ending.
    void stopForTermination() { m_terminating = true; }

    // The day's first backup, before a write; a failure is told once a day.
    void daily();
    void backUpNowAsked();
    // The backup the user picks, empty for none.
    QString chooseBackup();
    // Whether backup may replace the notes file: a sound copy of this very file, nobody else on it (else told why).
    bool mayRestore(const QString &backup);
    // Keeps the notes as they are, then replaces the file with backup; false (told why) when either fails.
    bool restore(const QString &backup);

    // The text for id where the notes are: on a server, one that speaks of no notes file.
    static MessageId wordedFor(bool onServer, MessageId id);

signals:
    void closeWanted();
    // The notes file was replaced: what shows it reads it again.
    void restored();

private:
    bool backUp(QString *made, QString *reason, const QString &spared = {});
    // "The notes file could not be restored" naming the backup and what is wrong with it.
    QString backupFailure(const QString &backup, int systemError) const;
    bool refused(const QStringList &holders);
    QString failure(const DbError &error) const;
    QString text(MessageId id) const;
    MessageId worded(MessageId id) const;
    // A system error in the user's words.
    QString reason(int error) const;

    NotesDatabase &m_notes;
    Clock &m_clock;
    NotesHost &m_host;
    QWidget *m_window;
    Backups m_backups;
    bool m_running = false;
    bool m_closeAfter = false;
    bool m_terminating = false;
    QDate m_dailyFailureShown;
};
