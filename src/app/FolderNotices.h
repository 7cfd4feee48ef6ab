#pragma once

#include "notesdb/RecoveryStore.h"
#include "util/ProgramServices.h"
#include "util/UserFolders.h"

#include <QList>
#include <QString>

// Tells, in one message each, what was passed over and why: recovery copies
// set aside, folders for recovery copies that were not used, and the folders
// beside a shared notes file that are not used. Nothing is said once the
// program is ending.
class FolderNotices
{
public:
    explicit FolderNotices(ProgramServices &services) : m_services(services) {}

    void tellSetAside(const QList<RecoveryStore::Aside> &aside) const;
    // The odd folders the store met since it was last asked.
    void tellOddFolders(RecoveryStore &store) const;
    void tellOddFoldersBeside(const QString &notesFile) const;

private:
    QString asideLine(const RecoveryStore::Aside &aside) const;
    QString oddFolderWhy(FolderState state) const;

    ProgramServices &m_services;
};
