#include "NotesDatabase.h"

#include "DBEngine.h"
#include "Database.h"
#include "DbTypes.h"
#include "FileLock.h"
#include "FileSystem.h"
#include "NoteField.h"
#include "NoteView.h"
#include "NotesHost.h"
#include "Recordset.h"
#include "Workspace.h"
#include "modCommonFunctions.h"

#include <QFile>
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
constexpr int kTextCouldNotRead = 8;
constexpr int kTextNoSpace = 9;
constexpr int kTextCouldNotCreate = 10;
constexpr int kTextInUse = 11;
constexpr int kTextNumber = 12;
constexpr int kTextNotANotesFile = 19;
constexpr int kTextNoPermission = 20;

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

// "1" followed by four digits of 0 and 1; anything else means "leave the style as it is".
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
    case DbErr::CannotOpen:
    case DbErr::ReadOnly:
        m_host.ShowMessage(path + kCrLf + text(kTextNoPermission, QStringLiteral("could not be opened: no permission!")),
                           isError, kTextNoPermission);
        break;
    default:
        m_host.ShowMessage(path + kCrLf + text(kTextInUse, QStringLiteral("is always used!")).trimmed(), isError,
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
        m_host.ShowMessage(folder + QLatin1Char(' ') + text(kTextWriteProtected, QStringLiteral("is writeprotected!")),
                           false, kTextWriteProtected);
        return;
    }
    if (!EnoughDiskSpace(path, 80000)) {
        m_host.ShowMessage(text(kTextNoSpace, QStringLiteral("Not enough free diskspace at destination drive!")), true,
                           kTextNoSpace);
        return;
    }
    m_host.SetBusyPointer(true);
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
            m_host.ShowMessage(path + kCrLf + text(kTextCouldNotCreate, QStringLiteral("could not created!")), true,
                               kTextCouldNotCreate);
    }
    Busy = false;
    m_host.SetBusyPointer(false);
}

bool NotesDatabase::appendTable(Database &db, const TableDef &table)
{
    DbError error;
    if (db.AppendTableDef(table, &error))
        return true;
    m_host.ShowMessage(text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ") + QString::number(error.number)
                           + kCrLf + table.Name + QLatin1Char(' ')
                           + text(kTextCouldNotCreate, QStringLiteral("could not created!")) + kCrLf + error.description,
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
    if (!FileExists(path)) {
        CreateDatabase(path);
        DatabaseFile = path;
        // A creation that failed has said so; reading would only say it again.
        result = FileExists(path);
    } else if (IsFileAvailable(path)) {
        SetFileAttributes(FileLock::lockFileFor(path), 32);
        SetFileAttributes(path, 32);
        result = CheckDatabase(path, NotesTable);
        if (result)
            DatabaseFile = path;
    } else if (FileLock::isHeldExclusively(path)) {
        m_host.ShowMessage(path + QLatin1Char(' ') + text(kTextInUse, QStringLiteral("is always used!")).trimmed(),
                           false, kTextInUse);
    } else {
        showOpenFailure(path, DbError::make(DbErr::CannotOpen, path), false);
    }
    if (result)
        ReadFolders();
    return result;
}

QString NotesDatabase::configuredConnect() const
{
    const QString password = m_host.DatabasePassword();
    return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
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

    DbError error;
    const QList<TableDef> tables = db->TableDefs(&error);
    bool result = false;
    if (!error) {
        const bool inTransaction = DBWorkspace->BeginTrans();
        for (const TableDef &table : tables) {
            if (table.Attributes == 0 && table.Name.compare(tableName, Qt::CaseInsensitive) == 0) {
                result = true;
                break;
            }
        }
        if (inTransaction && !DBWorkspace->CommitTrans(0, &error))
            result = false;
    }
    db->Close();
    if (error)
        m_host.ShowMessage(QLatin1Char(' ') + QString::number(error.number), false, 0);
    // A database of some other program: say so instead of showing an empty wall.
    if (!result)
        m_host.ShowMessage(path + kCrLf + text(kTextCouldNotRead, QStringLiteral("could not readed!")), true,
                           kTextCouldNotRead);
    return result;
}

// ---------------------------------------------------------------- records

void NotesDatabase::ReadFolders()
{
    QString connect = ConnectString.isEmpty() ? configuredConnect() : ConnectString;
    int attempts = ConnectString.isEmpty() ? 1 : 0;
    if (!ensureWorkspace())
        return;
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
                return;
            connect = m_host.PasswordQuery(attempts);
            if (connect.isEmpty())
                return;
            ++attempts;
            continue;
        case DbErr::ObjectNotFound:
            return;
        case DbErr::FileInUse:
        case DbErr::UnrecognisedFormat:
        case DbErr::CannotOpen:
        case DbErr::ReadOnly:
            showOpenFailure(DatabaseFile, error, true);
            return;
        default:
            m_host.ShowMessage(DatabaseFile + kCrLf + text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ")
                                   + error.description + QLatin1Char(' ') + QString::number(error.number),
                               true, kTextError);
            return;
        }
    }
    if (!connect.isEmpty())
        ConnectString = connect;

    DbError error;
    std::unique_ptr<Recordset> rs = db->OpenRecordset(NotesTable, Db::OpenTable, Db::ReadOnly, &error);
    if (!rs) {
        if (error.number != DbErr::ObjectNotFound)
            m_host.ShowMessage(DatabaseFile + kCrLf + text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ")
                                   + error.description + QLatin1Char(' ') + QString::number(error.number),
                               true, kTextError);
        return;
    }
    // One read transaction: every folder from the same version of the file.
    const bool inTransaction = m_engine.BeginTrans();
    const int count = std::min(rs->RecordCount(), kMaxFolders);
    for (int n = 0; n < count; ++n) {
        if (n > 0 && n >= m_host.FolderCount())
            m_host.LoadFolder(n);
        FolderState folder = m_host.Folder(n);
        folder.FontName = QStringLiteral("MS Serif");
        folder.FontSize = 7;
        folder.CaptionAreaLeft = 85;
        folder.CaptionAreaTop = 85;
        folder.CaptionAreaWidth = folder.Width - 85;
        folder.CaptionAreaHeight = 1610 - 85;
        folder.CaptionAreaVisible = true;
        folder.CaptionAreaActivated = true;
        folder.Visible = true;
        folder.Caption = textOf(rs->Value(field(NoteField::Title)));
        folder.ToolTipText = textOf(rs->Value(field(NoteField::Tooltip)));
        if (folder.ToolTipText.isEmpty())
            folder.ToolTipText = folder.Caption;
        const QVariant back = rs->Value(field(NoteField::BackColor));
        if (storedColour(back) >= 0)
            folder.BackColor = storedColour(back);
        const QVariant fore = rs->Value(field(NoteField::ForeColor));
        if (storedColour(fore) >= 0)
            folder.ForeColor = storedColour(fore);
        folder.Tag = QString::number(rs->Value(field(NoteField::Number)).toLongLong());
        m_host.SetFolder(n, folder);
        if (!rs->MoveNext())
            break;
    }
    if (inTransaction)
        static_cast<void>(m_engine.CommitTrans());
}

void NotesDatabase::ReadFileInfo(int number)
{
    if (!ensureWorkspace())
        return;
    std::unique_ptr<Database> db = DBWorkspace->OpenDatabase(DatabaseFile, false, true, ConnectString);
    if (!db)
        return;
    std::unique_ptr<Recordset> rs = db->OpenRecordset(NotesTable, Db::OpenTable, Db::ReadOnly);
    if (!rs || !rs->SetIndex(NotesTable + QStringLiteral("_Index"))
        || !rs->Seek(QStringLiteral("="), QString::number(number)) || rs->NoMatch())
        return;

    const QString title = textOf(rs->Value(field(NoteField::Title)));
    const QString note = textOf(rs->Value(field(NoteField::Note)));
    const QString memo = textOf(rs->Value(field(NoteField::Memo)));
    const QString fontName = textOf(rs->Value(field(NoteField::Fontname)));
    const double fontSize = rs->Value(field(NoteField::Fontsize)).toDouble();
    const int styleCode = rs->Value(field(NoteField::Fontattribute)).toInt();
    const QString style = styleCode > 0 ? QString::number(styleCode) : QString();
    const qint64 textBack = storedColour(rs->Value(field(NoteField::FontBackColor)));
    const qint64 textFore = storedColour(rs->Value(field(NoteField::FontForeColor)));
    // Let go of the file before the note window may write its previous note.
    rs.reset();
    db.reset();

    NoteView *view = m_host.LoadNoteWindow();
    if (!view)
        return;
    m_host.TranslateNoteWindow();
    view->SetRecordSetID(QString::number(number));
    view->SetCaption(title);
    for (int i = 0; i < 2; ++i) {
        NoteTextState state = view->TxtInfo(i);
        state.Text = i == 0 ? note : memo;
        state.Tag = QString();
        if (!fontName.isEmpty())
            state.FontName = fontName;
        if (fontSize > 0 && fontSize <= kLargestFontSize)
            state.FontSize = fontSize;
        if (textBack > -1)
            state.BackColor = textBack;
        if (textFore > -1)
            state.ForeColor = textFore;
        if (validStyleCode(style)) {
            state.FontBold = style.at(1) == QLatin1Char('1');
            state.FontItalic = style.at(2) == QLatin1Char('1');
            state.FontUnderline = style.at(3) == QLatin1Char('1');
            state.FontStrikethru = style.at(4) == QLatin1Char('1');
        }
        view->SetTxtInfo(i, state);
    }
}

bool NotesDatabase::WriteFileInfo(int number)
{
    NoteView *view = m_host.NoteWindow();
    auto pointers = [&](bool busy) {
        m_host.SetBusyPointer(busy);
        if (view)
            view->SetBusyPointer(busy);
    };
    pointers(true);
    std::unique_ptr<Database> db;
    if (ensureWorkspace())
        db = DBWorkspace->OpenDatabase(DatabaseFile, true, false, ConnectString);
    if (!db) {
        pointers(false);
        return false;
    }
    Busy = true;

    bool result = false;
    QString title, toolTip;
    std::unique_ptr<Recordset> rs = db->OpenRecordset(NotesTable, Db::OpenTable);
    if (rs && rs->SetIndex(NotesTable + QStringLiteral("_Index")) && rs->Seek(QStringLiteral("="), QString::number(number))
        && !rs->NoMatch() && view) {
        // Text fields hold 255 characters: a longer title or short text is cut
        // rather than failing the whole update and losing the body with it.
        title = trimBlanks(view->Caption()).left(kTextFieldSize);
        const NoteTextState shortText = view->TxtInfo(0);
        const NoteTextState body = view->TxtInfo(1);
        const QString note = trimBlanks(shortText.Text).left(kTextFieldSize);
        toolTip = note;
        // Every value must take, or nothing is written and the caller keeps the note.
        result = rs->Edit() && rs->SetValue(field(NoteField::Title), title)
                 && rs->SetValue(field(NoteField::Note), note) && rs->SetValue(field(NoteField::Tooltip), toolTip)
                 && rs->SetValue(field(NoteField::Memo), trimTrailingBlanks(body.Text))
                 && rs->SetValue(field(NoteField::Fontname), body.FontName)
                 && rs->SetValue(field(NoteField::Fontsize), body.FontSize)
                 && rs->SetValue(field(NoteField::Fontattribute),
                                 FontStyleCode(body.FontBold, body.FontItalic, body.FontUnderline, body.FontStrikethru))
                 && rs->SetValue(field(NoteField::FontBackColor), asLong(body.BackColor))
                 && rs->SetValue(field(NoteField::FontForeColor), asLong(body.ForeColor))
                 && rs->SetValue(field(NoteField::LastModified), TodayNumber()) && rs->Update();
        if (!result)
            rs->CancelUpdate();
    }
    rs.reset();
    db->Close();

    const int active = m_host.ActiveFolder();
    if (active >= 0 && active < m_host.FolderCount()) {
        FolderState folder = m_host.Folder(active);
        folder.Caption = title;
        folder.ToolTipText = toolTip;
        m_host.SetFolder(active, folder);
    }
    Busy = false;
    pointers(false);
    return result;
}

bool NotesDatabase::SaveChangedNote()
{
    NoteView *view = m_host.NoteWindow();
    if (!view || !view->DataHasChanged() || view->RecordSetID().isEmpty())
        return false;
    return WriteFileInfo(view->RecordSetID().toInt());
}
