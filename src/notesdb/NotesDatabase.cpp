#include "notesdb/NotesDatabase.h"

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DbTypes.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "notesdb/NoteField.h"
#include "notesdb/NotesFileUsers.h"
#include "notesdb/NotesHost.h"
#include "notesdb/NotesIdentity.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "util/Clock.h"
#include "util/FileChecks.h"
#include "util/LineEnds.h"
#include "util/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace {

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

NotesDatabase::NotesDatabase(NotesHost &host, Engine &engine) : m_host(host), m_engine(engine) {}

QString NotesDatabase::text(int number, const QString &english) const
{
    return m_host.getResourceString(number, english);
}

QString NotesDatabase::field(NoteField f) const
{
    return noteFieldName(static_cast<int>(f));
}

void NotesDatabase::showOpenFailure(const QString &path, const DbError &error, bool isError)
{
    // Name what the engine found, so nobody goes looking for another user when the file is damaged.
    switch (error.number) {
    case DbErr::UnrecognisedFormat:
        m_host.showMessage(path + kCrLf + text(kTextNotANotesFile, QStringLiteral("is not a notes file or is damaged!")),
                           isError, kTextNotANotesFile);
        break;
    case DbErr::ObjectNotFound:
        m_host.showMessage(path + kCrLf
                               + text(kTextMissingFields, QStringLiteral("is not a notes file: its notes table or some of "
                                                                         "its fields are missing.")),
                           isError, kTextMissingFields);
        break;
    case DbErr::DiskError:
        m_host.showMessage(path + kCrLf
                               + text(kTextDamaged, QStringLiteral("is damaged; Quillbox has left it as it is.")),
                           isError, kTextDamaged);
        break;
    case DbErr::CannotOpen:
    case DbErr::ReadOnly:
        m_host.showMessage(path + kCrLf + text(kTextNoPermission, QStringLiteral("could not be opened: no permission!")),
                           isError, kTextNoPermission);
        break;
    default:
        m_host.showMessage(path + kCrLf + text(kTextInUse, QStringLiteral("is already in use!")).trimmed(), isError,
                           kTextInUse);
        break;
    }
}

bool NotesDatabase::ensureSession()
{
    if (!dbSession)
        dbSession = m_engine.sessions(0);
    return dbSession != nullptr;
}

void NotesDatabase::closeSession()
{
    if (dbSession) {
        dbSession->close();
        dbSession = nullptr;
    }
}

qint32 NotesDatabase::initialBackColor(int p)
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

int NotesDatabase::fontStyleCode(bool bold, bool italic, bool underline, bool strikethru)
{
    return 10000 + (bold ? 1000 : 0) + (italic ? 100 : 0) + (underline ? 10 : 0) + (strikethru ? 1 : 0);
}

// ---------------------------------------------------------------- creation

void NotesDatabase::createDatabase(const QString &path)
{
    // No drive letters here: messages name the file's folder instead.
    const QString folder = QFileInfo(path).absolutePath();
    if (isWriteProtected(path)) {
        m_host.showMessage(folder + QLatin1Char(' ') + text(kTextWriteProtected, QStringLiteral("is write-protected!")),
                           false, kTextWriteProtected);
        return;
    }
    if (!enoughDiskSpace(path, 80000)) {
        m_host.showMessage(text(kTextNoSpace, QStringLiteral("Not enough free disk space at the destination!")), true,
                           kTextNoSpace);
        return;
    }
    busy = true;
    if (ensureSession()) {
        // The whole file is built in one transaction under another name and
        // renamed into place: a crash leaves no half-made notes file behind.
        const QString building = buildingName(path);
        if (!FileLock::isHeldExclusively(building))
            removeBuilding(building);
        bool made = false;
        DbError error;
        if (dbSession->beginTrans(&error)) {
            std::unique_ptr<Database> db =
                dbSession->createDatabase(building, QString::fromLatin1(Db::LangGeneral), Db::Version30, &error);
            made = db && createNotesTable(*db) && createTableList(*db);
            if (made) {
                // Errors here are passed over as before: a note row, the list entry or a property less is no reason to fail.
                fillNotesTable(*db);
                addTableListEntry(*db, QString());
                setDatabaseProperties(*db);
                made = setDatabasePassword(*db);
            }
            made = made ? dbSession->commitTrans(0, &error) : !dbSession->rollback();
            if (db)
                db->close();
        }
        made = made && QFile::rename(building, path);
        if (made) {
            FileSystem::syncFolder(folder);
            m_engine.idle(Db::FreeLocks);
        } else if (error.number != DbErr::FileInUse) {
            // Not while another start is building it.
            removeBuilding(building);
        }
        QFile::remove(FileLock::lockFileFor(building));
        if (!made)
            m_host.showMessage(path + kCrLf + text(kTextCouldNotCreate, QStringLiteral("could not be created!")), true,
                               kTextCouldNotCreate);
    }
    busy = false;
}

bool NotesDatabase::appendTable(Database &db, const TableDef &table)
{
    DbError error;
    if (db.appendTableDef(table, &error))
        return true;
    m_host.showMessage(text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ") + QString::number(error.number)
                           + kCrLf + table.name + QLatin1Char(' ')
                           + text(kTextCouldNotCreate, QStringLiteral("could not be created!")) + kCrLf + error.description,
                       true, kTextCouldNotCreate);
    return false;
}

namespace {
Index primaryIndex(const QString &name, const QString &fieldName)
{
    Index index = TableDef::createIndex(name);
    index.createField(fieldName);
    index.unique = true;
    index.primary = true;
    return index;
}
}

bool NotesDatabase::createNotesTable(Database &db)
{
    TableDef table;
    table.name = notesTable;
    for (int n = 1; n <= kNoteFieldCount; ++n) {
        const FieldSpec &shape = kNotesFields[n - 1];
        Field f = TableDef::createField(noteFieldName(n), shape.type, shape.size);
        f.attributes = shape.attributes;
        if (shape.zeroLength >= 0)
            f.allowZeroLength = shape.zeroLength == 1;
        table.appendField(f);
    }
    table.appendIndex(primaryIndex(notesTable + QStringLiteral("_Index"), field(NoteField::Number)));
    Index byId = TableDef::createIndex(notesTable + QStringLiteral("_Index") + QString::number(2));
    byId.createField(field(NoteField::ID));
    byId.unique = true;
    table.appendIndex(byId);
    return appendTable(db, table);
}

bool NotesDatabase::createTableList(Database &db)
{
    TableDef table;
    table.name = QStringLiteral("TableList");
    Field id = TableDef::createField(QStringLiteral("ID"), Db::Long, 4);
    id.attributes = kKey;
    table.appendField(id);
    for (const QString &name : {QStringLiteral("Tablename"), QStringLiteral("Description")}) {
        Field f = TableDef::createField(name, Db::Text, 255);
        f.attributes = kUpd;
        f.allowZeroLength = true;
        table.appendField(f);
    }
    table.appendIndex(primaryIndex(QStringLiteral("TableList_Index"), QStringLiteral("ID")));
    return appendTable(db, table);
}

bool NotesDatabase::fillNotesTable(Database &db)
{
    const QString number = text(kTextNumber, QStringLiteral("No."));
    std::unique_ptr<Cursor> rs = db.openCursor(notesTable);
    if (!rs)
        return false;
    const int today = todayNumber();
    bool all = true;
    for (int p = 1; p <= kMaxFolders; ++p) {
        const bool added = rs->addNew() && rs->setValue(field(NoteField::ID), createGuidString())
                           && rs->setValue(field(NoteField::Order), p)
                           && rs->setValue(field(NoteField::Created), today)
                           && rs->setValue(field(NoteField::Title), number + QLatin1Char(' ') + QString::number(p))
                           && rs->setValue(field(NoteField::BackColor), initialBackColor(p))
                           && rs->setValue(field(NoteField::ForeColor), 0)
                           && rs->setValue(field(NoteField::FontBackColor), kSystemWindowBackground)
                           && rs->setValue(field(NoteField::FontForeColor), kSystemWindowText) && rs->update();
        if (!added) {
            rs->cancelUpdate();
            all = false;
        }
        m_host.stillWorking();
    }
    return all;
}

bool NotesDatabase::addTableListEntry(Database &db, const QString &description)
{
    std::unique_ptr<Cursor> rs = db.openCursor(QStringLiteral("TableList"));
    if (!rs || !rs->addNew() || !rs->setValue(QStringLiteral("Tablename"), notesTable))
        return false;
    if (!description.isEmpty() && !rs->setValue(QStringLiteral("Description"), description))
        return false;
    return rs->update();
}

void NotesDatabase::setDatabaseProperties(Database &db)
{
    // A property that cannot be added is skipped.
    for (const auto &[name, value] : newFileProperties())
        static_cast<void>(db.appendProperty(Database::createProperty(name, Db::Text, value)));
}

bool NotesDatabase::setDatabasePassword(Database &db)
{
    return db.newPassword(QString(), databasePassword());
}

// ---------------------------------------------------------------- opening

bool NotesDatabase::openDatabaseFile(const QString &path)
{
    bool result = false;
    readOnly = false;
    if (!fileExists(path)) {
        createDatabase(path);
        databaseFile = path;
        // A creation that failed has said so; reading would only say it again.
        result = fileExists(path);
        // The new file has the configured password.
        if (result && connectString.isEmpty())
            connectString = configuredConnect();
    } else if (isFileAvailable(path)) {
        // The lock file is ours; the notes file's permissions are its owner's.
        const QString lockFile = FileLock::lockFileFor(path);
        const bool lockExisted = QFileInfo::exists(lockFile);
        setFileAttributes(lockFile, 32);
        result = checkDatabase(path, notesTable);
        if (result) {
            // The real file: every user of it, through whatever link, shares one lock file
            // and one folder of backups, and a restore never replaces a link.
            const QString real = QFileInfo(path).canonicalFilePath();
            databaseFile = real.isEmpty() ? path : real;
            // Its permissions decide, even for a user the system would let write anyway.
            readOnly = !QFileInfo(path).isWritable() || (FileSystem::permissions(path) & 0222) == 0;
        } else if (!lockExisted && !FileLock::isHeldExclusively(path)) {
            // Nothing of ours is left beside a file that is not ours.
            QFile::remove(lockFile);
        }
    } else if (FileLock::isHeldExclusively(path)) {
        m_host.showMessage(path + QLatin1Char(' ') + text(kTextInUse, QStringLiteral("is already in use!")).trimmed(),
                           false, kTextInUse);
    } else {
        showOpenFailure(path, DbError::make(DbErr::CannotOpen, path), false);
    }
    return result;
}

QString NotesDatabase::databasePassword() const
{
    return configuredPassword.isEmpty() ? builtInDatabasePassword() : configuredPassword;
}

QString NotesDatabase::configuredConnect() const
{
    const QString password = databasePassword();
    return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
}

bool NotesDatabase::hasNoteFields(Database &db, const QString &tableName, DbError *error)
{
    const QList<TableDef> tables = db.tableDefs(error);
    for (const TableDef &table : tables) {
        if (table.attributes != 0 || table.name.compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        for (int n = 1; n <= kNoteFieldCount; ++n) {
            const QString name = noteFieldName(n);
            const bool found = std::any_of(table.fields.cbegin(), table.fields.cend(), [&](const Field &f) {
                return f.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!found)
                return DbError::report(error, DbErr::ObjectNotFound, name);
        }
        return true;
    }
    return DbError::report(error, DbErr::ObjectNotFound, tableName);
}

bool NotesDatabase::checkDatabase(const QString &path, const QString &tableName)
{
    // The first open tries the configured password straight away: most files
    // have it, and no dialog needs building for it.
    QString connect = connectString.isEmpty() ? configuredConnect() : connectString;
    int attempts = connectString.isEmpty() ? 1 : 0;
    if (!ensureSession())
        return false;
    std::unique_ptr<Database> db;
    DbError openError;
    for (;;) {
        openError.clear();
        db = dbSession->openDatabase(path, false, true, connect, &openError);
        if (db || openError.number != DbErr::InvalidPassword)
            break;
        connect = m_host.passwordQuery(attempts);
        if (connect.isEmpty())
            break;
        ++attempts;
    }
    if (!db) {
        showOpenFailure(path, openError, true);
        return false;
    }
    if (!connect.isEmpty())
        connectString = connect;

    // A file of some other program, or a damaged one, says what is wrong
    // instead of showing an empty wall or empty notes.
    DbError error;
    // What this file's own catalogue says, not what an earlier open of the same schema read.
    db->readDefinitionsFresh();
    bool result = hasNoteFields(*db, tableName, &error);
    if (result && !db->quickCheck(&error)) {
        result = false;
        if (error.number == DbErr::UnrecognisedFormat)
            error = DbError::make(DbErr::DiskError);
    } else if (!result && error.number == DbErr::UnrecognisedFormat) {
        error = DbError::make(DbErr::DiskError);
    }
    db->close();
    if (!result)
        showOpenFailure(path, error, true);
    return result;
}

// ---------------------------------------------------------------- records

QList<NoteFolder> NotesDatabase::readFolders()
{
    QList<NoteFolder> folders;
    QString connect = connectString.isEmpty() ? configuredConnect() : connectString;
    int attempts = connectString.isEmpty() ? 1 : 0;
    if (!ensureSession())
        return folders;
    std::unique_ptr<Database> db;
    for (;;) {
        DbError error;
        db = dbSession->openDatabase(databaseFile, false, true, connect, &error);
        if (db)
            break;
        switch (error.number) {
        case DbErr::InvalidPassword:
            // Round 0 is the configured password; then the user is asked at most three times.
            if (attempts > kMaxUserPasswordRounds)
                return folders;
            connect = m_host.passwordQuery(attempts);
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
            showOpenFailure(databaseFile, error, true);
            return folders;
        default:
            m_host.showMessage(databaseFile + kCrLf + text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ")
                                   + error.description,
                               true, kTextError);
            return folders;
        }
    }
    if (!connect.isEmpty())
        connectString = connect;

    DbError error;
    std::unique_ptr<Cursor> rs = db->openCursor(notesTable, Db::OpenTable, Db::ReadOnly, &error);
    if (!rs) {
        if (error.number != DbErr::ObjectNotFound)
            m_host.showMessage(databaseFile + kCrLf + text(kTextError, QStringLiteral("Error")) + QStringLiteral(": ")
                                   + error.description,
                               true, kTextError);
        return folders;
    }
    // One read transaction: every folder from the same version of the file.
    const bool inTransaction = m_engine.beginTrans();
    const int count = std::min(rs->recordCount(), kMaxFolders);
    for (int n = 0; n < count; ++n) {
        NoteFolder folder;
        folder.number = static_cast<int>(rs->value(field(NoteField::Number)).toLongLong());
        folder.title = textOf(rs->value(field(NoteField::Title)));
        folder.toolTip = textOf(rs->value(field(NoteField::Tooltip)));
        if (folder.toolTip.isEmpty())
            folder.toolTip = folder.title;
        folder.backColor = storedColour(rs->value(field(NoteField::BackColor)));
        folder.foreColor = storedColour(rs->value(field(NoteField::ForeColor)));
        folders.append(folder);
        if (!rs->moveNext())
            break;
    }
    if (inTransaction)
        static_cast<void>(m_engine.commitTrans());
    return folders;
}

std::unique_ptr<Cursor> NotesDatabase::seekNote(Database &db, int number, bool writable, DbError *error)
{
    std::unique_ptr<Cursor> rs =
        db.openCursor(notesTable, Db::OpenTable, writable ? 0 : Db::ReadOnly, error);
    if (!rs || !rs->setIndex(notesTable + QStringLiteral("_Index"), error)
        || !rs->seek(QStringLiteral("="), number, error))
        return nullptr;
    if (rs->noMatch()) {
        DbError::report(error, DbErr::NoCurrentRecord);
        return nullptr;
    }
    return rs;
}

Note NotesDatabase::noteFrom(Cursor &rs)
{
    Note note;
    note.number = static_cast<int>(rs.value(field(NoteField::Number)).toLongLong());
    note.title = textOf(rs.value(field(NoteField::Title)));
    note.shortText = textOf(rs.value(field(NoteField::Note)));
    note.body = textOf(rs.value(field(NoteField::Memo)));
    const QString fontName = textOf(rs.value(field(NoteField::Fontname)));
    if (!fontName.isEmpty())
        note.fontName = fontName;
    const double fontSize = rs.value(field(NoteField::Fontsize)).toDouble();
    if (fontSize > 0 && fontSize <= kLargestFontSize)
        note.fontSize = fontSize;
    const QString style = QString::number(rs.value(field(NoteField::Fontattribute)).toInt());
    if (validStyleCode(style)) {
        note.bold = style.at(1) == QLatin1Char('1');
        note.italic = style.at(2) == QLatin1Char('1');
        note.underline = style.at(3) == QLatin1Char('1');
        note.strikethru = style.at(4) == QLatin1Char('1');
    }
    if (const qint64 back = storedColour(rs.value(field(NoteField::FontBackColor))); back >= 0)
        note.backColor = back;
    if (const qint64 fore = storedColour(rs.value(field(NoteField::FontForeColor))); fore >= 0)
        note.foreColor = fore;
    note.lastModified = rs.value(field(NoteField::LastModified)).toInt();
    note.lastModifiedBy = textOf(rs.value(field(NoteField::LastModifiedBy)));
    // LastModified holds the day only; the moment of the write goes in a reserved field.
    if (const qint64 at = rs.value(field(NoteField::RenewedSubmission)).toLongLong(); at > 0)
        note.writtenAt = kMarkEpoch.addSecs(at);
    return note;
}

NoteRead NotesDatabase::readNote(int number)
{
    NoteRead read;
    if (!ensureSession()) {
        read.error = DbError::make(DbErr::ObjectClosed);
        return read;
    }
    std::unique_ptr<Database> db = dbSession->openDatabase(databaseFile, false, true, connectString, &read.error);
    if (!db)
        return read;
    std::unique_ptr<Cursor> rs = seekNote(*db, number, false, &read.error);
    if (!rs)
        return read;
    read.note = noteFrom(*rs);
    read.ok = true;
    read.error.clear();
    return read;
}

Note NotesDatabase::normalised(const Note &note)
{
    // Text fields hold 255 characters: a longer title or short text is cut
    // rather than failing the whole update and losing the body with it.
    Note n = note;
    n.title = trimBlanks(note.title).left(kTextFieldSize);
    n.shortText = trimBlanks(note.shortText).left(kTextFieldSize);
    n.body = trimTrailingBlanks(note.body);
    n.fontName = note.fontName.left(kTextFieldSize);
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

NoteWrite NotesDatabase::writeNote(const Note &edited, const Note &editedBase)
{
    NoteWrite result;
    if (readOnly) {
        result.error = DbError::make(DbErr::ReadOnly);
        result.error.systemError = EACCES;
        return result;
    }
    const Note mine = normalised(edited);
    const Note base = normalised(editedBase);
    std::unique_ptr<Database> db;
    if (ensureSession())
        db = dbSession->openDatabase(databaseFile, true, false, connectString, &result.error);
    if (!db) {
        if (!result.error)
            result.error = DbError::make(DbErr::ObjectClosed);
        return result;
    }
    busy = true;
    std::unique_ptr<Cursor> rs = seekNote(*db, mine.number, true, &result.error);
    if (rs) {
        const Note stored = noteFrom(*rs);
        Note out = stored;
        bool clash = false;
        out.title = merged(mine.title, base.title, stored.title, clash);
        out.shortText = merged(mine.shortText, base.shortText, stored.shortText, clash);
        out.body = merged(mine.body, base.body, stored.body, clash);
        // The look cannot be kept twice: this user's choice wins.
        bool lookClash = false;
        out.fontName = merged(mine.fontName, base.fontName, stored.fontName, lookClash);
        out.fontSize = merged(mine.fontSize, base.fontSize, stored.fontSize, lookClash);
        out.bold = merged(mine.bold, base.bold, stored.bold, lookClash);
        out.italic = merged(mine.italic, base.italic, stored.italic, lookClash);
        out.underline = merged(mine.underline, base.underline, stored.underline, lookClash);
        out.strikethru = merged(mine.strikethru, base.strikethru, stored.strikethru, lookClash);
        out.backColor = merged(mine.backColor, base.backColor, stored.backColor, lookClash);
        out.foreColor = merged(mine.foreColor, base.foreColor, stored.foreColor, lookClash);
        if (clash) {
            result.status = NoteWrite::Conflict;
            result.note = stored;
        } else {
            out.lastModified = todayNumber();
            out.lastModifiedBy = userName.left(kTextFieldSize);
            out.writtenAt = currentDateTime().toUTC();
            // Every value must take, or nothing is written and the caller keeps the note.
            DbError &e = result.error;
            const bool written =
                rs->edit(&e) && rs->setValue(field(NoteField::Title), out.title, &e)
                && rs->setValue(field(NoteField::Note), out.shortText, &e)
                && rs->setValue(field(NoteField::Tooltip), out.shortText, &e)
                && rs->setValue(field(NoteField::Memo), out.body, &e)
                && rs->setValue(field(NoteField::Fontname), out.fontName, &e)
                && rs->setValue(field(NoteField::Fontsize), out.fontSize, &e)
                && rs->setValue(field(NoteField::Fontattribute),
                                fontStyleCode(out.bold, out.italic, out.underline, out.strikethru), &e)
                && rs->setValue(field(NoteField::FontBackColor), asLong(out.backColor), &e)
                && rs->setValue(field(NoteField::FontForeColor), asLong(out.foreColor), &e)
                && rs->setValue(field(NoteField::LastModified), out.lastModified, &e)
                && rs->setValue(field(NoteField::LastModifiedBy), out.lastModifiedBy, &e)
                && rs->setValue(field(NoteField::RenewedSubmission),
                                static_cast<qint32>(kMarkEpoch.secsTo(out.writtenAt)), &e)
                && rs->update(&e);
            if (written) {
                result.status = NoteWrite::Written;
                result.note = out;
                result.error.clear();
            } else {
                rs->cancelUpdate();
                if (!result.error)
                    result.error = DbError::make(DbErr::DiskError);
            }
        }
    }
    rs.reset();
    db->close();
    busy = false;
    return result;
}

InUseMark NotesDatabase::markInUse(int number, bool inUse)
{
    InUseMark other;
    if (readOnly || !ensureSession())
        return other;
    std::unique_ptr<Database> db = dbSession->openDatabase(databaseFile, true, false, connectString);
    if (!db)
        return other;
    std::unique_ptr<Cursor> rs = seekNote(*db, number, true, nullptr);
    if (!rs)
        return other;
    const QDateTime now = currentDateTime();
    const bool locked = rs->value(field(NoteField::Locked)).toBool();
    const QString by = textOf(rs->value(field(NoteField::LockedBy)));
    const QDateTime since = kMarkEpoch.addSecs(rs->value(field(NoteField::LockedSince)).toLongLong());
    const bool mine = by == userName;
    const bool fresh = locked && !by.isEmpty() && freshMark(since, now);
    bool written = true;
    if (fresh && !mine) {
        // Another user's window has it: their mark stays, and this user learns of it.
        other.by = by;
        other.since = since.toLocalTime();
    } else if (inUse) {
        written = rs->edit() && rs->setValue(field(NoteField::Locked), true)
                  && rs->setValue(field(NoteField::LockedBy), userName.left(kTextFieldSize))
                  && rs->setValue(field(NoteField::LockedSince), static_cast<qint32>(kMarkEpoch.secsTo(now)))
                  && rs->update();
    } else if (locked && mine) {
        written = rs->edit() && rs->setValue(field(NoteField::Locked), false)
                  && rs->setValue(field(NoteField::LockedBy), QString()) && rs->update();
    }
    // A mark is a courtesy to other users: failing to set it loses nothing.
    if (!written)
        rs->cancelUpdate();
    return other;
}

QList<Note> NotesDatabase::readAllNotes(DbError *error)
{
    QList<Note> notes;
    if (!ensureSession())
        return notes;
    std::unique_ptr<Database> db = dbSession->openDatabase(databaseFile, false, true, connectString, error);
    if (!db)
        return notes;
    std::unique_ptr<Cursor> rs = db->openCursor(notesTable, Db::OpenTable, Db::ReadOnly, error);
    if (!rs)
        return notes;
    const bool inTransaction = m_engine.beginTrans();
    const int count = std::min(rs->recordCount(), kMaxFolders);
    for (int n = 0; n < count; ++n) {
        notes.append(noteFrom(*rs));
        if (!rs->moveNext())
            break;
    }
    if (inTransaction)
        static_cast<void>(m_engine.commitTrans());
    return notes;
}

bool NotesDatabase::backupTo(const QString &target, const std::function<bool()> &between, DbError *error)
{
    if (!ensureSession())
        return DbError::report(error, DbErr::ObjectClosed);
    std::unique_ptr<Database> db = dbSession->openDatabase(databaseFile, false, true, connectString, error);
    return db && db->backupTo(target, between, error);
}

CopyFacts NotesDatabase::inspectCopy(const QString &file)
{
    CopyFacts facts;
    if (!ensureSession())
        return facts;
    const QString lockFile = FileLock::lockFileFor(file);
    const bool lockExisted = QFileInfo::exists(lockFile);
    {
        std::unique_ptr<Database> db = dbSession->openDatabase(file, false, true, connectString);
        if (db) {
            db->readDefinitionsFresh();
            if (hasNoteFields(*db, notesTable, nullptr) && db->quickCheck()) {
                if (std::unique_ptr<Cursor> rs = seekNote(*db, 1, false, nullptr)) {
                    rs = db->openCursor(notesTable, Db::OpenTable, Db::ReadOnly);
                    const int count = rs ? rs->recordCount() : 0;
                    for (int n = 0; rs && n < count; ++n) {
                        const Note note = noteFrom(*rs);
                        if (!note.shortText.isEmpty() || !note.body.isEmpty())
                            ++facts.notesWithText;
                        if (!rs->moveNext())
                            break;
                    }
                    facts.sound = rs != nullptr;
                }
            }
            if (facts.sound) {
                for (const Property &p : db->properties())
                    if (p.name.compare(QStringLiteral("GUID"), Qt::CaseInsensitive) == 0)
                        facts.identity = p.value.toString();
                facts.copiedFrom = db->copiedFrom();
            }
        }
    }
    // A look at a copy leaves nothing beside it.
    if (!lockExisted && !FileLock::isHeldExclusively(file))
        QFile::remove(lockFile);
    return facts;
}

QString NotesDatabase::fileIdentity()
{
    if (!ensureSession())
        return {};
    std::unique_ptr<Database> db = dbSession->openDatabase(databaseFile, false, true, connectString);
    if (!db)
        return {};
    for (const Property &p : db->properties())
        if (p.name.compare(QStringLiteral("GUID"), Qt::CaseInsensitive) == 0)
            return p.value.toString();
    return {};
}

bool NotesDatabase::isCopyOfThisFile(const CopyFacts &facts)
{
    if (!facts.sound)
        return false;
    const QString identity = fileIdentity();
    if (!identity.isEmpty() && !facts.identity.isEmpty() && identity != facts.identity)
        return false;
    // A copy of the file under another name (same identity) is another file.
    const QString real = QFileInfo(databaseFile).canonicalFilePath();
    return facts.copiedFrom.isEmpty()
           || QFileInfo(facts.copiedFrom).fileName() == QFileInfo(real.isEmpty() ? databaseFile : real).fileName();
}

QStringList NotesDatabase::usersWithANoteOpen()
{
    QStringList holders;
    std::unique_ptr<Database> db = dbSession->openDatabase(databaseFile, false, true, connectString);
    std::unique_ptr<Cursor> rs = db ? db->openCursor(notesTable, Db::OpenTable, Db::ReadOnly) : nullptr;
    if (!rs)
        return holders;
    const QDateTime now = currentDateTime();
    const int count = rs->recordCount();
    for (int n = 0; n < count; ++n) {
        const QString by = textOf(rs->value(field(NoteField::LockedBy)));
        const QDateTime since = kMarkEpoch.addSecs(rs->value(field(NoteField::LockedSince)).toLongLong());
        if (rs->value(field(NoteField::Locked)).toBool() && !by.isEmpty() && by != userName && freshMark(since, now)
            && !holders.contains(by))
            holders << by;
        if (!rs->moveNext())
            break;
    }
    return holders;
}

bool NotesDatabase::restoreFrom(const QString &source, DbError *error, QStringList *holders)
{
    if (readOnly)
        return DbError::report(error, DbErr::ReadOnly);
    if (!ensureSession())
        return DbError::report(error, DbErr::ObjectClosed);
    if (!isCopyOfThisFile(inspectCopy(source)))
        return DbError::report(error, DbErr::UnrecognisedFormat, source);
    // Everyone who has the file open, with a note or without, must have left it.
    QStringList others = users ? users->others(currentDateTime()) : QStringList();
    for (const QString &user : usersWithANoteOpen())
        if (!others.contains(user))
            others << user;
    if (!others.isEmpty()) {
        if (holders)
            *holders = others;
        return DbError::report(error, DbErr::FileInUse, databaseFile);
    }
    // The real file is replaced: a symlink to it stays a symlink.
    const QString real = QFileInfo(databaseFile).canonicalFilePath();
    if (real.isEmpty())
        return DbError::report(error, DbErr::FileNotFound, databaseFile);
    // Held exclusively for the whole replacement: nobody reads or writes meanwhile.
    FileLock lock;
    if (!lock.acquire(databaseFile, FileLock::Mode::Exclusive, m_engine.lockTimeout()))
        return DbError::report(error, DbErr::FileInUse, databaseFile);
    // A journal left by a writer that died belongs to the old file, not to the new one.
    if (QFileInfo::exists(real + QStringLiteral("-journal")))
        return DbError::report(error, DbErr::FileInUse, databaseFile);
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
    if (users)
        users->recordRestore(userName, currentDateTime());
    return true;
}

int NotesDatabase::clearRestoreLeftovers()
{
    // A restore killed part-way leaves its half-built replacement ("NAME.XXXXXX")
    // beside the file. Only while nobody holds the file can none be in the making.
    const QString real = QFileInfo(databaseFile).canonicalFilePath();
    if (real.isEmpty() || readOnly)
        return 0;
    FileLock lock;
    if (!lock.acquire(databaseFile, FileLock::Mode::Exclusive, 0))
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
