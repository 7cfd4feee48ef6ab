#include "NotesDatabase.h"

#include "DBEngine.h"
#include "Database.h"
#include "DbTypes.h"
#include "FileLock.h"
#include "FileSystem.h"
#include "NoteField.h"
#include "NotesFileUsers.h"
#include "NotesHost.h"
#include "Recordset.h"
#include "Workspace.h"
#include "modCommonFunctions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <QFileInfo>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

struct FieldSpec
{
    int type;
    int size;
    int zeroLength;  // -1 not a text field, 0 not allowed, 1 allowed
    int attributes;
};

constexpr int kKey = Db::FixedField | Db::AutoIncrField;
constexpr int kUpd = Db::UpdatableField;

// Fields 1..30 of the notes table, in the order they are created.
constexpr FieldSpec kNotesFields[kNoteFieldCount] = {
    {Db::Long, 4, -1, kKey},    {Db::Text, 255, 0, kUpd},   {Db::Text, 255, 1, kUpd},  {Db::Text, 255, 1, kUpd},
    {Db::Text, 255, 1, kUpd},   {Db::Integer, 2, -1, kUpd}, {Db::Text, 255, 1, kUpd},  {Db::Memo, 0, 1, kUpd},
    {Db::Long, 4, -1, kUpd},    {Db::Text, 255, 1, kUpd},   {Db::Long, 4, -1, kUpd},   {Db::Long, 4, -1, kUpd},
    {Db::Text, 255, 1, kUpd},   {Db::Single, 4, -1, kUpd},  {Db::Integer, 2, -1, kUpd}, {Db::Long, 4, -1, kUpd},
    {Db::Long, 4, -1, kUpd},    {Db::Long, 4, -1, kUpd},    {Db::Text, 255, 1, kUpd},  {Db::Long, 4, -1, kUpd},
    {Db::Boolean, 1, -1, kUpd}, {Db::Boolean, 1, -1, kUpd}, {Db::Text, 255, 1, kUpd},  {Db::Long, 4, -1, kUpd},
    {Db::Integer, 2, -1, kUpd}, {Db::Long, 4, -1, kUpd},    {Db::Long, 4, -1, kUpd},   {Db::Text, 255, 1, kUpd},
    {Db::Long, 4, -1, kUpd},    {Db::Double, 8, -1, kUpd},
};

// Resource numbers of the messages shown here.
constexpr int kTextError = 1;
constexpr int kTextWriteProtected = 7;
constexpr int kTextNoSpace = 9;
constexpr int kTextCouldNotCreate = 10;
constexpr int kTextInUse = 11;
constexpr int kTextNumber = 12;
constexpr int kTextNotANotesFile = 19;
constexpr int kTextNoPermission = 20;
constexpr int kTextDamaged = 29;
constexpr int kTextMissingFields = 30;

// The file a new database is built in before it is renamed into place, so a
// notes file exists either whole or not at all.
QString buildingName(const QString &path)
{
    return path + QStringLiteral(".part");
}

void removeBuilding(const QString &building)
{
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    QFile::remove(FileLock::lockFileFor(building));
}

constexpr qint64 kSystemWindowBackground = -2147483643;  // 0x80000005
constexpr qint64 kSystemWindowText = -2147483640;        // 0x80000008
constexpr qint64 kLargestColour = 0xFFFFFF;
constexpr double kLargestFontSize = 2048;
constexpr int kMaxUserPasswordRounds = 3;

// Blanks only, as the stored texts have always been trimmed.
QString trimBlanks(const QString &s)
{
    qsizetype start = 0, end = s.size();
    while (start < end && s.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.mid(start, end - start);
}

QString trimTrailingBlanks(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.left(end);
}

// A colour read from a record, or -1 when it is null, a system colour or out of range.
qint64 storedColour(const QVariant &v)
{
    if (!v.isValid())
        return -1;
    bool ok = false;
    const qint64 c = v.toLongLong(&ok);
    return ok && c >= 0 && c <= kLargestColour ? c : -1;
}

// A colour value as the 32-bit number a Long field holds (system colours are negative there).
qint32 asLong(qint64 colour)
{
    return static_cast<qint32>(static_cast<quint32>(colour));
}

QString textOf(const QVariant &v)
{
    return v.isValid() ? v.toString() : QString();
}

// In-use marks count seconds from here: a Long field holds them until 2068.
const QDateTime kMarkEpoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

// A mark dated ahead (another machine's clock) is stale after the same time as an old one.
bool freshMark(const QDateTime &since, const QDateTime &now)
{
    return std::abs(since.secsTo(now)) < NotesDatabase::kStaleMarkSeconds;
}

// "1" followed by four digits of 0 and 1; anything else means "no stored style".
bool validStyleCode(const QString &code)
{
    if (code.size() != 5 || code.front() != QLatin1Char('1'))
        return false;
    for (const QChar c : code)
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return false;
    return true;
}
}

NotesDatabase::NotesDatabase(NotesHost &host, DBEngine &engine) : m_host(host), m_engine(engine) {}

QString NotesDatabase::text(int number, const QString &english) const
{
    return m_host.GetResourceString(number, english);
}

QString NotesDatabase::field(NoteField f) const
{
    return m_host.FieldName(static_cast<int>(f));
}

void NotesDatabase::showOpenFailure(const QString &path, const DbError &error, bool isError)
{
    // Name what the engine found, so nobody goes looking for another user when the file is damaged.
    switch (error.number) {
    case DbErr::UnrecognisedFormat:
        m_host.ShowMessage(path + kCrLf + text(kTextNotANotesFile, QStringLiteral("is not a notes file or is damaged!")),
                           isError, kTextNotANotesFile);
        break;
    case DbErr::ObjectNotFound:
        m_host.ShowMessage(path + kCrLf
                               + text(kTextMissingFields, QStringLiteral("is not a notes file: its notes table or some of "
                                                                         "its fields are missing.")),
                           isError, kTextMissingFields);
        break;
    case DbErr::DiskError:
        m_host.ShowMessage(path + kCrLf
                               + text(kTextDamaged, QStringLiteral("is damaged; Quillbox has left it as it is.")),
                           isError, kTextDamaged);
        break;
    case DbErr::CannotOpen:
    case DbErr::ReadOnly:
        m_host.ShowMessage(path + kCrLf + text(kTextNoPermission, QStringLiteral("could not be opened: no permission!")),
                           isError, kTextNoPermission);
        break;
    default:
        m_host.ShowMessage(path + kCrLf + text(kTextInUse, QStringLiteral("is already in use!")).trimmed(), isError,
                           kTextInUse);
        break;
    }
}

bool NotesDatabase::ensureWorkspace()
{
    if (!DBWorkspace)
        DBWorkspace = m_engine.Workspaces(0);
    return DBWorkspace != nullptr;
}

void NotesDatabase::CloseWorkspace()
{
    if (DBWorkspace) {
        DBWorkspace->Close();
        DBWorkspace = nullptr;
    }
}

qint32 NotesDatabase::InitialBackColor(int p)
{
    auto in = [p](int from, int to) { return p >= from && p <= to; };
    if (in(3, 5) || p == 72)
        return 64;
    if (in(6, 9) || in(82, 86))
        return 128;
    if (p == 13)
        return 2039583;
    if (p == 14 || in(75, 80))
        return 8421504;
    if (in(18, 20) || in(48, 58))
        return 4194368;
    if (in(24, 27) || in(61, 65))
        return 6062643;
    if (in(28, 31) || in(45, 46))
        return 32;
    if (in(34, 36))
        return 4194304;
    if (in(39, 41) || in(69, 71))
        return 4210688;
    return 4210752;
}

int NotesDatabase::FontStyleCode(bool bold, bool italic, bool underline, bool strikethru)
{
    return 10000 + (bold ? 1000 : 0) + (italic ? 100 : 0) + (underline ? 10 : 0) + (strikethru ? 1 : 0);
}

// ---------------------------------------------------------------- creation

void NotesDatabase::CreateDatabase(const QString &path)
{
    // No drive letters here: messages name the file's folder instead.
    const QString folder = QFileInfo(path).absolutePath();
    if (IsWriteProtected(path)) {
        m_host.ShowMessage(folder + QLatin1Char(' ') + text(kTextWriteProtected, QStringLiteral("is write-protected!")),
                           false, kTextWriteProtected);
        return;
    }
    if (!EnoughDiskSpace(path, 80000)) {
        m_host.ShowMessage(text(kTextNoSpace, QStringLiteral("Not enough free disk space at the destination!")), true,
                           kTextNoSpace);
        return;
    }
    Busy = true;
    if (ensureWorkspace()) {
        // The whole file is built in one transaction under another name and
        // renamed into place: a crash leaves no half-made notes file behind.
        const QString building = buildingName(path);
        if (!FileLock::isHeldExclusively(building))
            removeBuilding(building);
        bool made = false;
        DbError error;
        if (DBWorkspace->BeginTrans(&error)) {
            std::unique_ptr<Database> db =
                DBWorkspace->CreateDatabase(building, QString::fromLatin1(Db::LangGeneral), Db::Version30, &error);
            made = db && CreateNotesTable(*db) && CreateTableList(*db);
            if (made) {
                // Errors here are passed over as before: a note row, the list entry or a property less is no reason to fail.
                FillNotesTable(*db);
                AddTableListEntry(*db, QString());
                SetDatabaseProperties(*db);
                made = SetDatabasePassword(*db);
            }
            made = made ? DBWorkspace->CommitTrans(0, &error) : !DBWorkspace->Rollback();
            if (db)
                db->Close();
        }
        made = made && QFile::rename(building, path);
        if (made) {
            FileSystem::syncFolder(folder);
            m_engine.Idle(Db::FreeLocks);
        } else if (error.number != DbErr::FileInUse) {
            // Not while another start is building it.
            removeBuilding(building);
        }
        QFile::remove(FileLock::lockFileFor(building));
        if (!made)
            m_host.ShowMessage(path + kCrLf + text(kTextCouldNotCreate, QStringLiteral("could not be created!")), true,
                               kTextCouldNotCreate);
    }
    Busy = false;
}

bool NotesDatabase::appendTable(Database &db, const TableDef &table)
{
    DbError error;
    if (db.AppendTableDef(table, &error))
        return true;
    m_host.ShowMessage(text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ") + QString::number(error.number)
                           + kCrLf + table.Name + QLatin1Char(' ')
                           + text(kTextCouldNotCreate, QStringLiteral("could not be created!")) + kCrLf + error.description,
                       true, kTextCouldNotCreate);
    return false;
}

namespace {
Index primaryIndex(const QString &name, const QString &fieldName)
{
    Index index = TableDef::CreateIndex(name);
    index.CreateField(fieldName);
    index.Unique = true;
    index.Primary = true;
    return index;
}
}

bool NotesDatabase::CreateNotesTable(Database &db)
{
    TableDef table;
    table.Name = NotesTable;
    for (int n = 1; n <= kNoteFieldCount; ++n) {
        const FieldSpec &shape = kNotesFields[n - 1];
        Field f = TableDef::CreateField(m_host.FieldName(n), shape.type, shape.size);
        f.Attributes = shape.attributes;
        if (shape.zeroLength >= 0)
            f.AllowZeroLength = shape.zeroLength == 1;
        table.AppendField(f);
    }
    table.AppendIndex(primaryIndex(NotesTable + QStringLiteral("_Index"), field(NoteField::Number)));
    Index byId = TableDef::CreateIndex(NotesTable + QStringLiteral("_Index") + QString::number(2));
    byId.CreateField(field(NoteField::ID));
    byId.Unique = true;
    table.AppendIndex(byId);
    return appendTable(db, table);
}

bool NotesDatabase::CreateTableList(Database &db)
{
    TableDef table;
    table.Name = QStringLiteral("TableList");
    Field id = TableDef::CreateField(QStringLiteral("ID"), Db::Long, 4);
    id.Attributes = kKey;
    table.AppendField(id);
    for (const QString &name : {QStringLiteral("Tablename"), QStringLiteral("Description")}) {
        Field f = TableDef::CreateField(name, Db::Text, 255);
        f.Attributes = kUpd;
        f.AllowZeroLength = true;
        table.AppendField(f);
    }
    table.AppendIndex(primaryIndex(QStringLiteral("TableList_Index"), QStringLiteral("ID")));
    return appendTable(db, table);
}

bool NotesDatabase::FillNotesTable(Database &db)
{
    const QString number = text(kTextNumber, QStringLiteral("No."));
    std::unique_ptr<Recordset> rs = db.OpenRecordset(NotesTable);
    if (!rs)
        return false;
    const int today = TodayNumber();
    bool all = true;
    for (int p = 1; p <= kMaxFolders; ++p) {
        const bool added = rs->AddNew() && rs->SetValue(field(NoteField::ID), CreateGUIDString())
                           && rs->SetValue(field(NoteField::Order), p)
                           && rs->SetValue(field(NoteField::Created), today)
                           && rs->SetValue(field(NoteField::Title), number + QLatin1Char(' ') + QString::number(p))
                           && rs->SetValue(field(NoteField::BackColor), InitialBackColor(p))
                           && rs->SetValue(field(NoteField::ForeColor), 0)
                           && rs->SetValue(field(NoteField::FontBackColor), kSystemWindowBackground)
                           && rs->SetValue(field(NoteField::FontForeColor), kSystemWindowText) && rs->Update();
        if (!added) {
            rs->CancelUpdate();
            all = false;
        }
        m_host.StillWorking();
    }
    return all;
}

bool NotesDatabase::AddTableListEntry(Database &db, const QString &description)
{
    std::unique_ptr<Recordset> rs = db.OpenRecordset(QStringLiteral("TableList"));
    if (!rs || !rs->AddNew() || !rs->SetValue(QStringLiteral("Tablename"), NotesTable))
        return false;
    if (!description.isEmpty() && !rs->SetValue(QStringLiteral("Description"), description))
        return false;
    return rs->Update();
}

void NotesDatabase::SetDatabaseProperties(Database &db)
{
    // A property that cannot be added is skipped.
    for (const auto &[name, value] : m_host.DatabaseProperties())
        static_cast<void>(db.AppendProperty(Database::CreateProperty(name, Db::Text, value)));
}

bool NotesDatabase::SetDatabasePassword(Database &db)
{
    return db.NewPassword(QString(), m_host.DatabasePassword());
}

// ---------------------------------------------------------------- opening

bool NotesDatabase::OpenDatabaseFile(const QString &path)
{
    bool result = false;
    ReadOnly = false;
    if (!FileExists(path)) {
        CreateDatabase(path);
        DatabaseFile = path;
        // A creation that failed has said so; reading would only say it again.
        result = FileExists(path);
        // The new file has the configured password.
        if (result && ConnectString.isEmpty())
            ConnectString = configuredConnect();
    } else if (IsFileAvailable(path)) {
        // The lock file is ours; the notes file's permissions are its owner's.
        const QString lockFile = FileLock::lockFileFor(path);
        const bool lockExisted = QFileInfo::exists(lockFile);
        SetFileAttributes(lockFile, 32);
        result = CheckDatabase(path, NotesTable);
        if (result) {
            // The real file: every user of it, through whatever link, shares one lock file
            // and one folder of backups, and a restore never replaces a link.
            const QString real = QFileInfo(path).canonicalFilePath();
            DatabaseFile = real.isEmpty() ? path : real;
            // Its permissions decide, even for a user the system would let write anyway.
            ReadOnly = !QFileInfo(path).isWritable() || (FileSystem::permissions(path) & 0222) == 0;
        } else if (!lockExisted && !FileLock::isHeldExclusively(path)) {
            // Nothing of ours is left beside a file that is not ours.
            QFile::remove(lockFile);
        }
    } else if (FileLock::isHeldExclusively(path)) {
        m_host.ShowMessage(path + QLatin1Char(' ') + text(kTextInUse, QStringLiteral("is already in use!")).trimmed(),
                           false, kTextInUse);
    } else {
        showOpenFailure(path, DbError::make(DbErr::CannotOpen, path), false);
    }
    return result;
}

QString NotesDatabase::configuredConnect() const
{
    const QString password = m_host.DatabasePassword();
    return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
}

bool NotesDatabase::hasNoteFields(Database &db, const QString &tableName, DbError *error)
{
    const QList<TableDef> tables = db.TableDefs(error);
    for (const TableDef &table : tables) {
        if (table.Attributes != 0 || table.Name.compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        for (int n = 1; n <= kNoteFieldCount; ++n) {
            const QString name = m_host.FieldName(n);
            const bool found = std::any_of(table.Fields.cbegin(), table.Fields.cend(), [&](const Field &f) {
                return f.Name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!found)
                return DbError::report(error, DbErr::ObjectNotFound, name);
        }
        return true;
    }
    return DbError::report(error, DbErr::ObjectNotFound, tableName);
}

bool NotesDatabase::CheckDatabase(const QString &path, const QString &tableName)
{
    // The first open tries the configured password straight away: most files
    // have it, and no dialog needs building for it.
    QString connect = ConnectString.isEmpty() ? configuredConnect() : ConnectString;
    int attempts = ConnectString.isEmpty() ? 1 : 0;
    if (!ensureWorkspace())
        return false;
    std::unique_ptr<Database> db;
    DbError openError;
    for (;;) {
        openError.clear();
        db = DBWorkspace->OpenDatabase(path, false, true, connect, &openError);
        if (db || openError.number != DbErr::InvalidPassword)
            break;
        connect = m_host.PasswordQuery(attempts);
        if (connect.isEmpty())
            break;
        ++attempts;
    }
    if (!db) {
        showOpenFailure(path, openError, true);
        return false;
    }
    if (!connect.isEmpty())
        ConnectString = connect;

    // A file of some other program, or a damaged one, says what is wrong
    // instead of showing an empty wall or empty notes.
    DbError error;
    // What this file's own catalogue says, not what an earlier open of the same schema read.
    db->ReadDefinitionsFresh();
    bool result = hasNoteFields(*db, tableName, &error);
    if (result && !db->QuickCheck(&error)) {
        result = false;
        if (error.number == DbErr::UnrecognisedFormat)
            error = DbError::make(DbErr::DiskError);
    } else if (!result && error.number == DbErr::UnrecognisedFormat) {
        error = DbError::make(DbErr::DiskError);
    }
    db->Close();
    if (!result)
        showOpenFailure(path, error, true);
    return result;
}

// ---------------------------------------------------------------- records

QList<NoteFolder> NotesDatabase::ReadFolders()
{
    QList<NoteFolder> folders;
    QString connect = ConnectString.isEmpty() ? configuredConnect() : ConnectString;
    int attempts = ConnectString.isEmpty() ? 1 : 0;
    if (!ensureWorkspace())
        return folders;
    std::unique_ptr<Database> db;
    for (;;) {
        DbError error;
        db = DBWorkspace->OpenDatabase(DatabaseFile, false, true, connect, &error);
        if (db)
            break;
        switch (error.number) {
        case DbErr::InvalidPassword:
            // Round 0 is the configured password; then the user is asked at most three times.
            if (attempts > kMaxUserPasswordRounds)
                return folders;
            connect = m_host.PasswordQuery(attempts);
            if (connect.isEmpty())
                return folders;
            ++attempts;
            continue;
        case DbErr::ObjectNotFound:
            return folders;
        case DbErr::FileInUse:
        case DbErr::UnrecognisedFormat:
        case DbErr::CannotOpen:
        case DbErr::ReadOnly:
            showOpenFailure(DatabaseFile, error, true);
            return folders;
        default:
            m_host.ShowMessage(DatabaseFile + kCrLf + text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ")
                                   + error.description,
                               true, kTextError);
            return folders;
        }
    }
    if (!connect.isEmpty())
        ConnectString = connect;

    DbError error;
    std::unique_ptr<Recordset> rs = db->OpenRecordset(NotesTable, Db::OpenTable, Db::ReadOnly, &error);
    if (!rs) {
        if (error.number != DbErr::ObjectNotFound)
            m_host.ShowMessage(DatabaseFile + kCrLf + text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ")
                                   + error.description,
                               true, kTextError);
        return folders;
    }
    // One read transaction: every folder from the same version of the file.
    const bool inTransaction = m_engine.BeginTrans();
    const int count = std::min(rs->RecordCount(), kMaxFolders);
    for (int n = 0; n < count; ++n) {
        NoteFolder folder;
        folder.Number = static_cast<int>(rs->Value(field(NoteField::Number)).toLongLong());
        folder.Title = textOf(rs->Value(field(NoteField::Title)));
        folder.ToolTip = textOf(rs->Value(field(NoteField::Tooltip)));
        if (folder.ToolTip.isEmpty())
            folder.ToolTip = folder.Title;
        folder.BackColor = storedColour(rs->Value(field(NoteField::BackColor)));
        folder.ForeColor = storedColour(rs->Value(field(NoteField::ForeColor)));
        folders.append(folder);
        if (!rs->MoveNext())
            break;
    }
    if (inTransaction)
        static_cast<void>(m_engine.CommitTrans());
    return folders;
}

std::unique_ptr<Recordset> NotesDatabase::seekNote(Database &db, int number, bool writable, DbError *error)
{
    std::unique_ptr<Recordset> rs =
        db.OpenRecordset(NotesTable, Db::OpenTable, writable ? 0 : Db::ReadOnly, error);
    if (!rs || !rs->SetIndex(NotesTable + QStringLiteral("_Index"), error)
        || !rs->Seek(QStringLiteral("="), number, error))
        return nullptr;
    if (rs->NoMatch()) {
        DbError::report(error, DbErr::NoCurrentRecord);
        return nullptr;
    }
    return rs;
}

Note NotesDatabase::noteFrom(Recordset &rs)
{
    Note note;
    note.Number = static_cast<int>(rs.Value(field(NoteField::Number)).toLongLong());
    note.Title = textOf(rs.Value(field(NoteField::Title)));
    note.ShortText = textOf(rs.Value(field(NoteField::Note)));
    note.Body = textOf(rs.Value(field(NoteField::Memo)));
    const QString fontName = textOf(rs.Value(field(NoteField::Fontname)));
    if (!fontName.isEmpty())
        note.FontName = fontName;
    const double fontSize = rs.Value(field(NoteField::Fontsize)).toDouble();
    if (fontSize > 0 && fontSize <= kLargestFontSize)
        note.FontSize = fontSize;
    const QString style = QString::number(rs.Value(field(NoteField::Fontattribute)).toInt());
    if (validStyleCode(style)) {
        note.Bold = style.at(1) == QLatin1Char('1');
        note.Italic = style.at(2) == QLatin1Char('1');
        note.Underline = style.at(3) == QLatin1Char('1');
        note.Strikethru = style.at(4) == QLatin1Char('1');
    }
    if (const qint64 back = storedColour(rs.Value(field(NoteField::FontBackColor))); back >= 0)
        note.BackColor = back;
    if (const qint64 fore = storedColour(rs.Value(field(NoteField::FontForeColor))); fore >= 0)
        note.ForeColor = fore;
    note.LastModified = rs.Value(field(NoteField::LastModified)).toInt();
    note.LastModifiedBy = textOf(rs.Value(field(NoteField::LastModifiedBy)));
    // LastModified holds the day only; the moment of the write goes in a reserved field.
    if (const qint64 at = rs.Value(field(NoteField::RenewedSubmission)).toLongLong(); at > 0)
        note.WrittenAt = kMarkEpoch.addSecs(at);
    return note;
}

NoteRead NotesDatabase::ReadNote(int number)
{
    NoteRead read;
    if (!ensureWorkspace()) {
        read.error = DbError::make(DbErr::ObjectClosed);
        return read;
    }
    std::unique_ptr<Database> db = DBWorkspace->OpenDatabase(DatabaseFile, false, true, ConnectString, &read.error);
    if (!db)
        return read;
    std::unique_ptr<Recordset> rs = seekNote(*db, number, false, &read.error);
    if (!rs)
        return read;
    read.note = noteFrom(*rs);
    read.ok = true;
    read.error.clear();
    return read;
}

Note NotesDatabase::Normalised(const Note &note)
{
    // Text fields hold 255 characters: a longer title or short text is cut
    // rather than failing the whole update and losing the body with it.
    Note n = note;
    n.Title = trimBlanks(note.Title).left(kTextFieldSize);
    n.ShortText = trimBlanks(note.ShortText).left(kTextFieldSize);
    n.Body = trimTrailingBlanks(note.Body);
    n.FontName = note.FontName.left(kTextFieldSize);
    return n;
}

namespace {
// Three-way merge of one field: a side that left it as it was takes the other's.
template <typename T> T merged(const T &mine, const T &base, const T &stored, bool &clash)
{
    if (mine == base || mine == stored)
        return stored;
    if (stored != base)
        clash = true;
    return mine;
}
}

NoteWrite NotesDatabase::WriteNote(const Note &edited, const Note &editedBase)
{
    NoteWrite result;
    if (ReadOnly) {
        result.error = DbError::make(DbErr::ReadOnly);
        result.error.systemError = EACCES;
        return result;
    }
    const Note mine = Normalised(edited);
    const Note base = Normalised(editedBase);
    std::unique_ptr<Database> db;
    if (ensureWorkspace())
        db = DBWorkspace->OpenDatabase(DatabaseFile, true, false, ConnectString, &result.error);
    if (!db) {
        if (!result.error)
            result.error = DbError::make(DbErr::ObjectClosed);
        return result;
    }
    Busy = true;
    std::unique_ptr<Recordset> rs = seekNote(*db, mine.Number, true, &result.error);
    if (rs) {
        const Note stored = noteFrom(*rs);
        Note out = stored;
        bool clash = false;
        out.Title = merged(mine.Title, base.Title, stored.Title, clash);
        out.ShortText = merged(mine.ShortText, base.ShortText, stored.ShortText, clash);
        out.Body = merged(mine.Body, base.Body, stored.Body, clash);
        // The look cannot be kept twice: this user's choice wins.
        bool lookClash = false;
        out.FontName = merged(mine.FontName, base.FontName, stored.FontName, lookClash);
        out.FontSize = merged(mine.FontSize, base.FontSize, stored.FontSize, lookClash);
        out.Bold = merged(mine.Bold, base.Bold, stored.Bold, lookClash);
        out.Italic = merged(mine.Italic, base.Italic, stored.Italic, lookClash);
        out.Underline = merged(mine.Underline, base.Underline, stored.Underline, lookClash);
        out.Strikethru = merged(mine.Strikethru, base.Strikethru, stored.Strikethru, lookClash);
        out.BackColor = merged(mine.BackColor, base.BackColor, stored.BackColor, lookClash);
        out.ForeColor = merged(mine.ForeColor, base.ForeColor, stored.ForeColor, lookClash);
        if (clash) {
            result.status = NoteWrite::Conflict;
            result.note = stored;
        } else {
            out.LastModified = TodayNumber();
            out.LastModifiedBy = UserName.left(kTextFieldSize);
            out.WrittenAt = CurrentDateTime().toUTC();
            // Every value must take, or nothing is written and the caller keeps the note.
            DbError &e = result.error;
            const bool written =
                rs->Edit(&e) && rs->SetValue(field(NoteField::Title), out.Title, &e)
                && rs->SetValue(field(NoteField::Note), out.ShortText, &e)
                && rs->SetValue(field(NoteField::Tooltip), out.ShortText, &e)
                && rs->SetValue(field(NoteField::Memo), out.Body, &e)
                && rs->SetValue(field(NoteField::Fontname), out.FontName, &e)
                && rs->SetValue(field(NoteField::Fontsize), out.FontSize, &e)
                && rs->SetValue(field(NoteField::Fontattribute),
                                FontStyleCode(out.Bold, out.Italic, out.Underline, out.Strikethru), &e)
                && rs->SetValue(field(NoteField::FontBackColor), asLong(out.BackColor), &e)
                && rs->SetValue(field(NoteField::FontForeColor), asLong(out.ForeColor), &e)
                && rs->SetValue(field(NoteField::LastModified), out.LastModified, &e)
                && rs->SetValue(field(NoteField::LastModifiedBy), out.LastModifiedBy, &e)
                && rs->SetValue(field(NoteField::RenewedSubmission),
                                static_cast<qint32>(kMarkEpoch.secsTo(out.WrittenAt)), &e)
                && rs->Update(&e);
            if (written) {
                result.status = NoteWrite::Written;
                result.note = out;
                result.error.clear();
            } else {
                rs->CancelUpdate();
                if (!result.error)
                    result.error = DbError::make(DbErr::DiskError);
            }
        }
    }
    rs.reset();
    db->Close();
    Busy = false;
    return result;
}

InUseMark NotesDatabase::MarkInUse(int number, bool inUse)
{
    InUseMark other;
    if (ReadOnly || !ensureWorkspace())
        return other;
    std::unique_ptr<Database> db = DBWorkspace->OpenDatabase(DatabaseFile, true, false, ConnectString);
    if (!db)
        return other;
    std::unique_ptr<Recordset> rs = seekNote(*db, number, true, nullptr);
    if (!rs)
        return other;
    const QDateTime now = CurrentDateTime();
    const bool locked = rs->Value(field(NoteField::Locked)).toBool();
    const QString by = textOf(rs->Value(field(NoteField::LockedBy)));
    const QDateTime since = kMarkEpoch.addSecs(rs->Value(field(NoteField::LockedSince)).toLongLong());
    const bool mine = by == UserName;
    const bool fresh = locked && !by.isEmpty() && freshMark(since, now);
    bool written = true;
    if (fresh && !mine) {
        // Another user's window has it: their mark stays, and this user learns of it.
        other.By = by;
        other.Since = since.toLocalTime();
    } else if (inUse) {
        written = rs->Edit() && rs->SetValue(field(NoteField::Locked), true)
                  && rs->SetValue(field(NoteField::LockedBy), UserName.left(kTextFieldSize))
                  && rs->SetValue(field(NoteField::LockedSince), static_cast<qint32>(kMarkEpoch.secsTo(now)))
                  && rs->Update();
    } else if (locked && mine) {
        written = rs->Edit() && rs->SetValue(field(NoteField::Locked), false)
                  && rs->SetValue(field(NoteField::LockedBy), QString()) && rs->Update();
    }
    // A mark is a courtesy to other users: failing to set it loses nothing.
    if (!written)
        rs->CancelUpdate();
    return other;
}

QList<Note> NotesDatabase::ReadAllNotes(DbError *error)
{
    QList<Note> notes;
    if (!ensureWorkspace())
        return notes;
    std::unique_ptr<Database> db = DBWorkspace->OpenDatabase(DatabaseFile, false, true, ConnectString, error);
    if (!db)
        return notes;
    std::unique_ptr<Recordset> rs = db->OpenRecordset(NotesTable, Db::OpenTable, Db::ReadOnly, error);
    if (!rs)
        return notes;
    const bool inTransaction = m_engine.BeginTrans();
    const int count = std::min(rs->RecordCount(), kMaxFolders);
    for (int n = 0; n < count; ++n) {
        notes.append(noteFrom(*rs));
        if (!rs->MoveNext())
            break;
    }
    if (inTransaction)
        static_cast<void>(m_engine.CommitTrans());
    return notes;
}

bool NotesDatabase::BackupTo(const QString &target, const std::function<bool()> &between, DbError *error)
{
    if (!ensureWorkspace())
        return DbError::report(error, DbErr::ObjectClosed);
    std::unique_ptr<Database> db = DBWorkspace->OpenDatabase(DatabaseFile, false, true, ConnectString, error);
    return db && db->BackupTo(target, between, error);
}

CopyFacts NotesDatabase::InspectCopy(const QString &file)
{
    CopyFacts facts;
    if (!ensureWorkspace())
        return facts;
    const QString lockFile = FileLock::lockFileFor(file);
    const bool lockExisted = QFileInfo::exists(lockFile);
    {
        std::unique_ptr<Database> db = DBWorkspace->OpenDatabase(file, false, true, ConnectString);
        if (db) {
            db->ReadDefinitionsFresh();
            if (hasNoteFields(*db, NotesTable, nullptr) && db->QuickCheck()) {
                if (std::unique_ptr<Recordset> rs = seekNote(*db, 1, false, nullptr)) {
                    rs = db->OpenRecordset(NotesTable, Db::OpenTable, Db::ReadOnly);
                    const int count = rs ? rs->RecordCount() : 0;
                    for (int n = 0; rs && n < count; ++n) {
                        const Note note = noteFrom(*rs);
                        if (!note.ShortText.isEmpty() || !note.Body.isEmpty())
                            ++facts.notesWithText;
                        if (!rs->MoveNext())
                            break;
                    }
                    facts.sound = rs != nullptr;
                }
            }
            if (facts.sound) {
                for (const Property &p : db->Properties())
                    if (p.Name.compare(QStringLiteral("GUID"), Qt::CaseInsensitive) == 0)
                        facts.identity = p.Value.toString();
                facts.copiedFrom = db->CopiedFrom();
            }
        }
    }
    // A look at a copy leaves nothing beside it.
    if (!lockExisted && !FileLock::isHeldExclusively(file))
        QFile::remove(lockFile);
    return facts;
}

QString NotesDatabase::FileIdentity()
{
    if (!ensureWorkspace())
        return {};
    std::unique_ptr<Database> db = DBWorkspace->OpenDatabase(DatabaseFile, false, true, ConnectString);
    if (!db)
        return {};
    for (const Property &p : db->Properties())
        if (p.Name.compare(QStringLiteral("GUID"), Qt::CaseInsensitive) == 0)
            return p.Value.toString();
    return {};
}

bool NotesDatabase::IsCopyOfThisFile(const CopyFacts &facts)
{
    if (!facts.sound)
        return false;
    const QString identity = FileIdentity();
    if (!identity.isEmpty() && !facts.identity.isEmpty() && identity != facts.identity)
        return false;
    // A copy of the file under another name (same identity) is another file.
    const QString real = QFileInfo(DatabaseFile).canonicalFilePath();
    return facts.copiedFrom.isEmpty()
           || QFileInfo(facts.copiedFrom).fileName() == QFileInfo(real.isEmpty() ? DatabaseFile : real).fileName();
}

QStringList NotesDatabase::usersWithANoteOpen()
{
    QStringList users;
    std::unique_ptr<Database> db = DBWorkspace->OpenDatabase(DatabaseFile, false, true, ConnectString);
    std::unique_ptr<Recordset> rs = db ? db->OpenRecordset(NotesTable, Db::OpenTable, Db::ReadOnly) : nullptr;
    if (!rs)
        return users;
    const QDateTime now = CurrentDateTime();
    const int count = rs->RecordCount();
    for (int n = 0; n < count; ++n) {
        const QString by = textOf(rs->Value(field(NoteField::LockedBy)));
        const QDateTime since = kMarkEpoch.addSecs(rs->Value(field(NoteField::LockedSince)).toLongLong());
        if (rs->Value(field(NoteField::Locked)).toBool() && !by.isEmpty() && by != UserName && freshMark(since, now)
            && !users.contains(by))
            users << by;
        if (!rs->MoveNext())
            break;
    }
    return users;
}

bool NotesDatabase::RestoreFrom(const QString &source, DbError *error, QStringList *holders)
{
    if (ReadOnly)
        return DbError::report(error, DbErr::ReadOnly);
    if (!ensureWorkspace())
        return DbError::report(error, DbErr::ObjectClosed);
    if (!IsCopyOfThisFile(InspectCopy(source)))
        return DbError::report(error, DbErr::UnrecognisedFormat, source);
    // Everyone who has the file open, with a note or without, must have left it.
    QStringList others = Users ? Users->others(CurrentDateTime()) : QStringList();
    for (const QString &user : usersWithANoteOpen())
        if (!others.contains(user))
            others << user;
    if (!others.isEmpty()) {
        if (holders)
            *holders = others;
        return DbError::report(error, DbErr::FileInUse, DatabaseFile);
    }
    // The real file is replaced: a symlink to it stays a symlink.
    const QString real = QFileInfo(DatabaseFile).canonicalFilePath();
    if (real.isEmpty())
        return DbError::report(error, DbErr::FileNotFound, DatabaseFile);
    // Held exclusively for the whole replacement: nobody reads or writes meanwhile.
    FileLock lock;
    if (!lock.acquire(DatabaseFile, FileLock::Mode::Exclusive, m_engine.LockTimeout()))
        return DbError::report(error, DbErr::FileInUse, DatabaseFile);
    // A journal left by a writer that died belongs to the old file, not to the new one.
    if (QFileInfo::exists(real + QStringLiteral("-journal")))
        return DbError::report(error, DbErr::FileInUse, DatabaseFile);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return DbError::report(error, DbErr::CannotOpen, source);
    // Built beside the notes file and renamed over it, with the old file's permissions:
    // the old file or the new one, never half of either.
    const int written = FileSystem::replaceFile(real, in.readAll());
    if (written != 0) {
        DbError e = DbError::make(DbErr::DiskError);
        e.systemError = written;
        return DbError::report(error, e);
    }
    FileSystem::syncFolder(QFileInfo(real).absolutePath());
    if (Users)
        Users->recordRestore(UserName, CurrentDateTime());
    return true;
}

int NotesDatabase::ClearRestoreLeftovers()
{
    // A restore killed part-way leaves its half-built replacement ("NAME.XXXXXX")
    // beside the file. Only while nobody holds the file can none be in the making.
    const QString real = QFileInfo(DatabaseFile).canonicalFilePath();
    if (real.isEmpty() || ReadOnly)
        return 0;
    FileLock lock;
    if (!lock.acquire(DatabaseFile, FileLock::Mode::Exclusive, 0))
        return 0;
    const QFileInfo info(real);
    int removed = 0;
    const QRegularExpression leftover(QStringLiteral("^") + QRegularExpression::escape(info.fileName())
                                      + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    for (const QString &name : info.dir().entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files))
        if (leftover.match(name).hasMatch() && QFile::remove(info.dir().filePath(name)))
            ++removed;
    return removed;
}
