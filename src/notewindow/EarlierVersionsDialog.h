#pragma once

#include "util/MessageId.h"
#include "notesdb/Note.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// One note as a backup of the notes file holds it.
struct NoteVersion
{
    QDateTime made;  // when the backup was made
    QString backup;  // the backup's path
    Note note;
};

// Lists a note as each backup holds it (when the backup was made, who last
// changed the note there, the first line of its text), shows the chosen
// one's text read-only and hands back the one to take. It opens at once:
// the versions arrive while it shows, read beside the window.
class EarlierVersionsDialog : public QDialog
{
    Q_OBJECT
public:
    using Texts = std::function<QString(MessageId id)>;

    EarlierVersionsDialog(const QString &noteTitle, const Texts &texts, QWidget *parent = nullptr);

    // Takes the versions, newest first, as they are read.
    void addVersion(const NoteVersion &version);
    // Every backup was read; problem says why none could be, when none could.
    void allRead(const QString &problem = {});
    // The row to choose once it comes (the backup a restore kept); the newest otherwise.
    void preferBackup(const QString &backup) { m_preferred = backup; }
    // A read-only notes file: versions are shown, none is taken.
    void setTakeAllowed(bool allowed);

    int count() const { return static_cast<int>(m_versions.size()); }
    // The version chosen, null for none.
    const NoteVersion *chosen() const;
    bool reading() const { return m_reading; }

    // The parts, for tests.
    QTreeWidget *list() const { return m_list; }
    QPlainTextEdit *textView() const { return m_text; }
    QPushButton *takeButton() const { return m_take; }
    QLabel *statusLine() const { return m_status; }

    // The first line with text of the short text or, without one, of the body.
    static QString firstLine(const Note &note);

private:
    void showChosen();

    Texts m_texts;
    QList<NoteVersion> m_versions;
    QString m_preferred;
    bool m_reading = true;
    bool m_takeAllowed = true;
    QTreeWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_shortText = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_take = nullptr;
};
