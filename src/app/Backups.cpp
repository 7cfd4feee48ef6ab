#include "Backups.h"

#include "FileSystem.h"
#include "NotesDatabase.h"
#include "modCommonFunctions.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kPrefix = QStringLiteral("quillbox-");
const QString kStamp = QStringLiteral("yyyy-MM-dd-HHmmss");
const QString kSuffix = QStringLiteral(".MDB");
}

void Backups::SetFolder(const QString &dataFolder)
{
    m_folder = dataFolder + QStringLiteral("/backups");
}

QDateTime Backups::TimeOf(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    if (!name.startsWith(kPrefix) || !name.endsWith(kSuffix))
        return {};
    return QDateTime::fromString(name.mid(kPrefix.size(), kStamp.size()), kStamp);
}

QStringList Backups::files() const
{
    QStringList names;
    const QStringList found =
        QDir(m_folder).entryList({kPrefix + QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : found)
        if (TimeOf(name).isValid())
            names << QDir(m_folder).filePath(name);
    return names;
}

QList<Backups::Entry> Backups::List() const
{
    QList<Entry> entries;
    for (const QString &path : files()) {
        const int withText = m_notes.NotesWithText(path);
        if (withText < 0)
            continue;
        entries.append({path, TimeOf(path), QFileInfo(path).size(), withText});
    }
    return entries;
}

bool Backups::Due() const
{
    if (Keep <= 0)
        return false;
    const QStringList existing = files();
    return existing.isEmpty() || TimeOf(existing.first()).date() < CurrentDateTime().date();
}

bool Backups::BackUpNow(const std::function<void()> &between, DbError *error, QString *made)
{
    if (!FileSystem::folderExists(m_folder))
        FileSystem::makeDirectory(m_folder, 0700);
    QDateTime when = CurrentDateTime();
    QString target;
    // Two backups within one second get the next second's name.
    do {
        target = QDir(m_folder).filePath(kPrefix + when.toString(kStamp) + kSuffix);
        when = when.addSecs(1);
    } while (QFileInfo::exists(target));
    if (!m_notes.BackupTo(target, between, error))
        return false;
    if (made)
        *made = target;
    rotate();
    return true;
}

void Backups::rotate()
{
    if (Keep <= 0)
        return;
    // Only sound backups count; older ones beyond the number kept go.
    int sound = 0;
    for (const QString &path : files()) {
        if (m_notes.NotesWithText(path) < 0)
            continue;
        if (++sound > Keep)
            QFile::remove(path);
    }
}
