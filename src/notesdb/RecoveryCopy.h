#pragma once

#include "notesdb/Note.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>

// The hashes of the texts of the stored note a window edits, worked out at
// most once for every copy of one open, by whichever thread first needs
// them: the recovery thread, never the window's for a big note.
class BaseHashes
{
public:
    explicit BaseHashes(const Note &base) : m_base(base) {}
    struct Values
    {
        QByteArray title, shortText, body;
    };
    const Values &values() const;
    // True while base holds the very texts these were made from (shared, not
    // compared): a note read anew needs hashes of its own.
    [[nodiscard]] bool isFor(const Note &base) const;

private:
    Note m_base;
    mutable std::once_flag m_once;
    mutable Values m_values;
};

// A note as a note window holds it, changed and not yet in the notes file,
// with what it was edited from: kept in recovery/ of the data folder so that
// a crash or a power cut loses nothing typed. One file per notes file and
// note: a line "QUILLBOX-RECOVERY 1", a line of JSON with every field but the
// body, then the body as UTF-8 with LF line ends.
struct RecoveryCopy
{
    static constexpr int kVersion = 1;

    QString notesFile;  // the real path of the notes file
    QString identity;   // its "GUID"
    QDateTime changedAt;
    Note mine;  // every field the window can change; the body with LF line ends

    // The stored note it was edited from: who wrote it and when, the look,
    // and a hash of each text (a text still stored as it was is the base).
    Note base;  // the look and LastModified, LastModifiedBy, WrittenAt; no texts
    QByteArray baseTitleHash, baseShortTextHash, baseBodyHash;

    std::shared_ptr<const BaseHashes> pendingHashes;  // in place of the three until encoded
    // mine.body is still as the text editor holds it; makePlain() makes it LF text.
    bool bodyAsHeld = false;
    void makePlain();

    QString path;  // where it was read from
    qint64 size = 0;

    // A copy of mine, edited from base, for the notes file and identity.
    static RecoveryCopy of(const QString &notesFile, const QString &identity, const Note &mine, const Note &base,
                           const QDateTime &now);
    // The same with the base's hashes worked out when the copy is encoded.
    static RecoveryCopy of(const QString &notesFile, const QString &identity, const Note &mine,
                           const std::shared_ptr<const BaseHashes> &base, const Note &baseNote, const QDateTime &now);
    static QByteArray hashOf(const QString &text);

    QByteArray encode() const;
    // False (with why) for a cut or damaged copy, or one from a newer Quillbox.
    static bool decode(const QByteArray &bytes, RecoveryCopy *copy, QString *why);

    // The name of the copy of one note of one notes file.
    static QString fileName(const QString &notesFile, int number);
    QString fileName() const { return fileName(notesFile, mine.number); }

    // The recovered note as the notes file keeps it (CR LF line ends).
    Note recovered() const;
    // What a restore writes against: the stored note's text where it is still
    // the one the copy was edited from; where it is not, a text nothing equals,
    // so another user's change meanwhile is never overwritten silently.
    Note baseAgainst(const Note &stored) const;
    // True when mine says nothing the stored note does not say already.
    bool sameAs(const Note &stored) const;
};
