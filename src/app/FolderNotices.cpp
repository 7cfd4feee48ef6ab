/*
 * Builds three warning messages, with one line per item in the form "path (why; where)". asideLine
 * and oddFolderWhy turn a fault or a folder state into localized text. The three tell methods
 * gather their lines and show them in one message flagged true. Each tell method says nothing
 * while the program is ending or when there is nothing to report.
 */
#include "app/FolderNotices.h"

#include "app/Backups.h"
#include "notesdb/NotesFileUsers.h"
#include "util/SystemText.h"

#include <QDir>
#include <QFileInfo>

QString FolderNotices::asideLine(const RecoveryStore::Aside &aside) const
{
    QString why;
    // Each recovery fault has its own reason text; only TooLarge and Unreadable add data from the
    // entry.
    switch (aside.fault) {
    case RecoveryStore::Fault::Damaged:
        why = m_services.text(MessageId::DamagedOrCutShort);
        break;
    case RecoveryStore::Fault::NotAFile:
        why = m_services.text(MessageId::NotAFile);
        break;
    case RecoveryStore::Fault::TooLarge:
        // The size is formatted with the user's locale in traditional units, to one decimal place.
        why = m_services.text(MessageId::LargerThanANote)
                  .arg(m_services.locale().formattedDataSize(aside.size, 1, QLocale::DataSizeTraditionalFormat));
        break;
    case RecoveryStore::Fault::Unreadable:
        // The stored error number is turned into the system's text for that error.
        why = systemErrorText(aside.error, [this](MessageId id) { return m_services.text(id); });
        break;
    case RecoveryStore::Fault::NoSuchNote:
        why = m_services.text(MessageId::NoSuchNote);
        break;
    case RecoveryStore::Fault::NotOpened:
        why = m_services.text(MessageId::NoteCouldNotBeOpened);
        break;
    }
    // An empty movedTo means the copy could not be moved. Otherwise the new place is shown
    // relative to the copy's old folder: a path of rec/a moved to rec/aside/a shows "aside/a".
    const QString where = aside.movedTo.isEmpty()
                              ? m_services.text(MessageId::CouldNotBeMoved)
                              : m_services.text(MessageId::NowAt)
                                    .arg(QFileInfo(aside.path).dir().relativeFilePath(aside.movedTo));
    return aside.path + QStringLiteral(" (") + why + QStringLiteral("; ") + where + QLatin1Char(')');
}

void FolderNotices::tellSetAside(const QList<RecoveryStore::Aside> &aside) const
{
    // An empty list yields no message at all.
    if (aside.isEmpty() || m_services.ending())
        return;
    QStringList lines;
    for (const RecoveryStore::Aside &a : aside)
        lines << asideLine(a);
    m_services.messages().show(m_services.text(MessageId::RecoveryCopiesSetAside),
                    true, lines);
}

QString FolderNotices::oddFolderWhy(FolderState state) const
{
    // Link, OtherOwner and OpenToOthers get their own text; any other state falls through to
    // NotAFolder.
    return state == FolderState::Link         ? m_services.text(MessageId::ItIsALink)
           : state == FolderState::OtherOwner ? m_services.text(MessageId::BelongsToAnotherUser)
           : state == FolderState::OpenToOthers
               ? m_services.text(MessageId::OthersMayAddFiles)
               : m_services.text(MessageId::NotAFolder);
}

void FolderNotices::tellOddFoldersBeside(const QString &notesFile) const
{
    if (m_services.ending())
        return;
    // Shared by the file's users, these are passed over when anyone may write in them
    // (or they are links): said once at the start, with what the user goes without.
    const struct
    {
        QString path;
        QString without;
    } beside[] = {
        {NotesFileUsers::folderFor(notesFile),
         m_services.text(MessageId::OthersNotTold)},
        {Backups::folderBeside(notesFile),
         m_services.text(MessageId::BackupsToDataFolder)},
    };
    QStringList lines;
    for (const auto &folder : beside) {
        const FolderState state = sharedFolderState(folder.path);
        // Usable and Missing folders are not reported; every other state yields one line.
        if (state != FolderState::Usable && state != FolderState::Missing)
            lines << folder.path + QStringLiteral(" (") + oddFolderWhy(state) + QStringLiteral("; ") + folder.without
                         + QLatin1Char(')');
    }
    // When both folders are fine, nothing is shown.
    if (lines.isEmpty())
        return;
    m_services.messages().show(m_services.text(MessageId::FoldersBesideNotUsed),
                    true, lines);
}

void FolderNotices::tellOddFolders(RecoveryStore &store) const
{
    // The ending check comes before takeOddFolders, so while the program ends the store's list is
    // not taken.
    if (m_services.ending())
        return;
    const QList<RecoveryStore::OddFolder> odd = store.takeOddFolders();
    if (odd.isEmpty())
        return;
    QStringList lines;
    for (const RecoveryStore::OddFolder &f : odd) {
        const QString why = oddFolderWhy(f.state);
        const QString where = f.movedTo.isEmpty()
                                  ? m_services.text(MessageId::CouldNotBeMoved)
                                  : m_services.text(MessageId::NowAt).arg(f.movedTo);
        lines << f.path + QStringLiteral(" (") + why + QStringLiteral("; ") + where + QLatin1Char(')');
    }
    m_services.messages().show(m_services.text(MessageId::RecoveryFoldersNotUsed),
                    true, lines);
}
