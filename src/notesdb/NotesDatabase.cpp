#include "NotesDatabase.h"

#include "DBEngine.h"
#include "Database.h"
#include "DbTypes.h"
#include "NoteView.h"
#include "NotesHost.h"
#include "Recordset.h"
#include "Workspace.h"
#include "modCommonFunctions.h"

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

// Fields 1..30 of the notes table, in the order they are created.
constexpr FieldSpec kNotesFields[30] = {
    {Db::Long, 4, -1, 17},    {Db::Text, 255, 0, 32},   {Db::Text, 255, 1, 32},  {Db::Text, 255, 1, 32},
    {Db::Text, 255, 1, 32},   {Db::Integer, 2, -1, 32}, {Db::Text, 255, 1, 32},  {Db::Memo, 0, 1, 32},
    {Db::Long, 4, -1, 32},    {Db::Text, 255, 1, 32},   {Db::Long, 4, -1, 32},   {Db::Long, 4, -1, 32},
    {Db::Text, 255, 1, 32},   {Db::Single, 4, -1, 32},  {Db::Integer, 2, -1, 32}, {Db::Long, 4, -1, 32},
    {Db::Long, 4, -1, 32},    {Db::Long, 4, -1, 32},    {Db::Text, 255, 1, 32},  {Db::Long, 4, -1, 32},
    {Db::Boolean, 1, -1, 32}, {Db::Boolean, 1, -1, 32}, {Db::Text, 255, 1, 32},  {Db::Long, 4, -1, 32},
    {Db::Integer, 2, -1, 32}, {Db::Long, 4, -1, 32},    {Db::Long, 4, -1, 32},   {Db::Text, 255, 1, 32},
    {Db::Long, 4, -1, 32},    {Db::Double, 8, -1, 32},
};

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
        ShowMessage(folder + QLatin1Char(' ') + text(7, QStringLiteral("is writeprotected!")), false);
        return;
    }
    if (!EnoughDiskSpace(path, 80000)) {
        ShowMessage(text(9, QStringLiteral("Not enough free diskspace at destination drive!")), true);
        return;
    }
    m_host.SetBusyPointer(true);
    Busy = true;
    if (ensureWorkspace()) {
        DbError error;
        std::unique_ptr<Database> db =
            DBWorkspace->CreateDatabase(path, QString::fromLatin1(Db::LangGeneral), Db::Version30, &error);
        if (!db) {
            ShowMessage(path + kCrLf + text(10, QStringLiteral("could not created!")), true);
        } else {
            DBWorkspace->BeginTrans();
            CreateNotesTable(*db);
            CreateTableList(*db);
            FillNotesTable(*db);
            AddTableListEntry(*db, QString());
            m_host.SetDatabaseProperties(*db);
            DBWorkspace->CommitTrans();
            db->Close();
            SetDatabasePassword(path, *DBWorkspace);
            m_engine.Idle(Db::FreeLocks);
        }
    }
    Busy = false;
    m_host.SetBusyPointer(false);
}

namespace {
bool appendTable(Database &db, const TableDef &table, const std::function<QString(int, const QString &)> &text)
{
    DbError error;
    if (db.AppendTableDef(table, &error))
        return true;
    ShowMessage(text(1, QStringLiteral("Error")) + QStringLiteral(": ") + QString::number(error.number) + kCrLf
                    + table.Name + QLatin1Char(' ') + text(10, QStringLiteral("could not created!")) + kCrLf
                    + error.description,
                true);
    return false;
}

Index primaryIndex(const QString &name, const QString &field)
{
    Index index = TableDef::CreateIndex(name);
    index.CreateField(field);
    index.Unique = true;
    index.Primary = true;
    return index;
}
}

bool NotesDatabase::CreateNotesTable(Database &db)
{
    TableDef table;
    table.Name = NotesTable;
    for (int n = 1; n <= 30; ++n) {
        const FieldSpec &shape = kNotesFields[n - 1];
        Field field = TableDef::CreateField(m_host.FieldName(n), shape.type, shape.size);
        field.Attributes = shape.attributes;
        if (shape.zeroLength >= 0)
            field.AllowZeroLength = shape.zeroLength == 1;
        table.AppendField(field);
    }
    table.AppendIndex(primaryIndex(NotesTable + QStringLiteral("_Index"), m_host.FieldName(1)));
    Index byId = TableDef::CreateIndex(NotesTable + QStringLiteral("_Index") + QString::number(2));
    byId.CreateField(m_host.FieldName(2));
    byId.Unique = true;
    table.AppendIndex(byId);
    return appendTable(db, table, [this](int n, const QString &e) { return text(n, e); });
}

bool NotesDatabase::CreateTableList(Database &db)
{
    TableDef table;
    table.Name = QStringLiteral("TableList");
    Field id = TableDef::CreateField(QStringLiteral("ID"), Db::Long, 4);
    id.Attributes = 17;
    table.AppendField(id);
    for (const QString &name : {QStringLiteral("Tablename"), QStringLiteral("Description")}) {
        Field field = TableDef::CreateField(name, Db::Text, 255);
        field.Attributes = 32;
        field.AllowZeroLength = true;
        table.AppendField(field);
    }
    table.AppendIndex(primaryIndex(QStringLiteral("TableList_Index"), QStringLiteral("ID")));
    return appendTable(db, table, [this](int n, const QString &e) { return text(n, e); });
}

void NotesDatabase::FillNotesTable(Database &db)
{
    const QString number = text(12, QStringLiteral("No."));
    std::unique_ptr<Recordset> rs = db.OpenRecordset(NotesTable);
    if (!rs)
        return;
    const int today = TodayNumber();
    for (int p = 1; p <= kMaxFolders; ++p) {
        rs->AddNew();
        rs->SetValue(m_host.FieldName(2), CreateGUIDString());
        rs->SetValue(m_host.FieldName(9), p);
        rs->SetValue(m_host.FieldName(26), today);
        rs->SetValue(m_host.FieldName(4), number + QLatin1Char(' ') + QString::number(p));
        rs->SetValue(m_host.FieldName(11), InitialBackColor(p));
        rs->SetValue(m_host.FieldName(12), 0);
        rs->SetValue(m_host.FieldName(16), kSystemWindowBackground);
        rs->SetValue(m_host.FieldName(17), kSystemWindowText);
        rs->Update();
    }
}

void NotesDatabase::AddTableListEntry(Database &db, const QString &description)
{
    std::unique_ptr<Recordset> rs = db.OpenRecordset(QStringLiteral("TableList"));
    if (!rs)
        return;
    rs->AddNew();
    rs->SetValue(QStringLiteral("Tablename"), NotesTable);
    if (!description.isEmpty())
        rs->SetValue(QStringLiteral("Description"), description);
    rs->Update();
}

void NotesDatabase::SetDatabasePassword(const QString &path, Workspace &workspace)
{
    std::unique_ptr<Database> db = workspace.OpenDatabase(path, true, false, QString());
    if (db)
        db->NewPassword(QString(), m_host.DatabasePassword());
}

// ---------------------------------------------------------------- opening

bool NotesDatabase::OpenDatabaseFile(const QString &path)
{
    bool result = false;
    if (!FileExists(path)) {
        CreateDatabase(path);
        DatabaseFile = path;
        result = true;
    } else if (IsFileAvailable(path)) {
        if (path.contains(QLatin1String(".MDB")) && path.size() >= 3) {
            QString lockFile = path;
            lockFile[lockFile.size() - 3] = QLatin1Char('L');
            SetFileAttributes(lockFile, 32);
        }
        SetFileAttributes(path, 32);
        result = CheckDatabase(path, NotesTable);
        if (result)
            DatabaseFile = path;
    } else {
        ShowMessage(path + QLatin1Char(' ') + text(11, QStringLiteral("is always used!")).trimmed(), false);
    }
    if (result)
        ReadFolders();
    return result;
}

bool NotesDatabase::CheckDatabase(const QString &path, const QString &tableName)
{
    QString connect = ConnectString;
    int attempts = 0;
    if (!ensureWorkspace())
        return false;
    std::unique_ptr<Database> db;
    for (;;) {
        DbError error;
        db = DBWorkspace->OpenDatabase(path, false, true, connect, &error);
        if (db || error.number != DbErr::InvalidPassword)
            break;
        connect = m_host.PasswordQuery(attempts);
        if (connect.isEmpty())
            break;
        ++attempts;
    }
    if (!db) {
        ShowMessage(path + kCrLf + text(11, QStringLiteral("is always used!")).trimmed(), true);
        return false;
    }
    if (!connect.isEmpty())
        ConnectString = connect;

    DbError error;
    const QList<TableDef> tables = db->TableDefs(&error);
    bool result = false;
    if (!error) {
        DBWorkspace->BeginTrans();
        for (const TableDef &table : tables) {
            if (table.Attributes == 0 && table.Name.compare(tableName, Qt::CaseInsensitive) == 0) {
                result = true;
                break;
            }
        }
        DBWorkspace->CommitTrans(0);
    }
    db->Close();
    if (error)
        ShowMessage(QLatin1Char(' ') + QString::number(error.number), false);
    // A database of some other program: say so instead of showing an empty wall.
    if (!result)
        ShowMessage(path + kCrLf + text(8, QStringLiteral("could not readed!")), true);
    return result;
}

// ---------------------------------------------------------------- records

void NotesDatabase::ReadFolders()
{
    QString connect = ConnectString;
    int attempts = 0;
    if (!ensureWorkspace())
        return;
    std::unique_ptr<Database> db;
    for (;;) {
        DbError error;
        db = DBWorkspace->OpenDatabase(DatabaseFile, false, true, connect, &error);
        if (db)
            break;
        switch (error.number) {
        case 0:
            ShowMessage(DatabaseFile + kCrLf + text(8, QStringLiteral("could not readed!")), false);
            m_host.UnloadMainWindow();
            return;
        case DbErr::InvalidPassword:
            // Round 0 is the configured password; then the user is asked at most three times.
            if (attempts > kMaxUserPasswordRounds)
                return;
            connect = m_host.PasswordQuery(attempts);
            if (connect.isEmpty())
                return;
            ++attempts;
            continue;
        case 7:
        case DbErr::ObjectNotFound:
            return;
        default:
            ShowMessage(DatabaseFile + kCrLf + text(1, QStringLiteral("Error")) + QStringLiteral(": ")
                            + error.description + QLatin1Char(' ') + QString::number(error.number),
                        true);
            return;
        }
    }
    if (!connect.isEmpty())
        ConnectString = connect;

    DbError error;
    std::unique_ptr<Recordset> rs = db->OpenRecordset(NotesTable, Db::OpenTable, Db::ReadOnly, &error);
    if (!rs) {
        if (error.number != DbErr::ObjectNotFound)
            ShowMessage(DatabaseFile + kCrLf + text(1, QStringLiteral("Error")) + QStringLiteral(": ")
                            + error.description + QLatin1Char(' ') + QString::number(error.number),
                        true);
        return;
    }
    m_engine.BeginTrans();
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
        folder.Caption = textOf(rs->Value(m_host.FieldName(4)));
        folder.ToolTipText = textOf(rs->Value(m_host.FieldName(10)));
        if (folder.ToolTipText.isEmpty())
            folder.ToolTipText = folder.Caption;
        const QVariant back = rs->Value(m_host.FieldName(11));
        if (storedColour(back) >= 0)
            folder.BackColor = storedColour(back);
        const QVariant fore = rs->Value(m_host.FieldName(12));
        if (storedColour(fore) >= 0)
            folder.ForeColor = storedColour(fore);
        folder.Tag = QString::number(rs->Value(m_host.FieldName(1)).toLongLong());
        m_host.SetFolder(n, folder);
        rs->MoveNext();
    }
    m_engine.CommitTrans();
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

    const QString title = textOf(rs->Value(m_host.FieldName(4)));
    const QString note = textOf(rs->Value(m_host.FieldName(7)));
    const QString memo = textOf(rs->Value(m_host.FieldName(8)));
    const QString fontName = textOf(rs->Value(m_host.FieldName(13)));
    const double fontSize = rs->Value(m_host.FieldName(14)).toDouble();
    const int styleCode = rs->Value(m_host.FieldName(15)).toInt();
    const QString style = styleCode > 0 ? QString::number(styleCode) : QString();
    const qint64 textBack = storedColour(rs->Value(m_host.FieldName(16)));
    const qint64 textFore = storedColour(rs->Value(m_host.FieldName(17)));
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
        if (rs->Edit()) {
            rs->SetValue(m_host.FieldName(4), title);
            rs->SetValue(m_host.FieldName(7), note);
            rs->SetValue(m_host.FieldName(10), toolTip);
            rs->SetValue(m_host.FieldName(8), trimTrailingBlanks(body.Text));
            rs->SetValue(m_host.FieldName(13), body.FontName);
            rs->SetValue(m_host.FieldName(14), body.FontSize);
            rs->SetValue(m_host.FieldName(15),
                         FontStyleCode(body.FontBold, body.FontItalic, body.FontUnderline, body.FontStrikethru));
            rs->SetValue(m_host.FieldName(16), asLong(body.BackColor));
            rs->SetValue(m_host.FieldName(17), asLong(body.ForeColor));
            rs->SetValue(m_host.FieldName(27), TodayNumber());
            result = rs->Update();
        }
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
