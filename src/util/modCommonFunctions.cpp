#include "modCommonFunctions.h"

#include "FileLock.h"
#include "FileSystem.h"
#include "ProfileFile.h"
#include "SettingsStore.h"
#include "Twips.h"
#include "HelpViewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QUuid>

namespace {
constexpr int kProfileBuffer = 2048;
constexpr int kStyleCritical = 16;
constexpr int kStyleInformation = 64;
constexpr int kStyleYesNoQuestion = 36;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kWriteProbeAttempts = 4;

MessageHook &messageHook()
{
    static MessageHook hook;
    return hook;
}

QDateTime &fixedDateTime()
{
    static QDateTime when;
    return when;
}

QString &helpFile()
{
    static QString path;
    return path;
}


bool &useRegistrySwitch()
{
    static bool on = false;
    return on;
}
}

bool UseRegistry()
{
    return useRegistrySwitch();
}

void SetUseRegistry(bool on)
{
    useRegistrySwitch() = on;
}

QString ReadProfileString(const QString &section, const QString &key, const QString &defaultValue,
                          const QString &iniFile, bool useRegistry)
{
    if (useRegistry)
        return SettingsStore::read(section, key, defaultValue);
    return ProfileFile::readString(iniFile, section, key, defaultValue, kProfileBuffer);
}

void WriteProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &iniFile, bool useRegistry)
{
    if (useRegistry)
        SettingsStore::write(section, key, value);
    else
        ProfileFile::writeString(iniFile, section, key, value);
}

double Val(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool point = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128)
            ++i;
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            ++i;
        } else
            break;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

QDateTime CurrentDateTime()
{
    return fixedDateTime().isValid() ? fixedDateTime() : QDateTime::currentDateTime();
}

void SetFixedDateTime(const QDateTime &when)
{
    fixedDateTime() = when;
}

QString TodayText()
{
    return CurrentDateTime().date().toString(QStringLiteral("dd'.'MM'.'yyyy"));
}

int TodayNumber()
{
    const QString s = TodayText();
    if (s.isEmpty())
        return 0;
    return (s.right(4) + s.mid(3, 2) + s.left(2)).toInt();
}

QString CreateGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QStringList found = folder.entryList(QStringList(info.fileName()),
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : found)
        if (!QFileInfo(folder.filePath(name)).isDir())
            return true;
    return false;
}

bool IsFileAvailable(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    return !FileLock::isHeldExclusively(path);
}

bool SetFileAttributes(const QString &path, int attributes)
{
    return FileSystem::setAttributes(path, attributes);
}

bool IsWriteProtected(const QString &path)
{
    QString p = path;
    if (p.isEmpty())
        return false;
    if (!p.endsWith(QLatin1Char('/'))) {
        const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
        p = slash >= 0 ? p.left(slash + 1) : QString();
    } else {
        p = p.trimmed();
    }
    const QString probe = p + QString(3, QChar(0x00FF));
    for (int attempt = 1; attempt <= kWriteProbeAttempts; ++attempt) {
        const int error = FileSystem::makeDirectory(probe);
        if (error == 0) {
            FileSystem::removeDirectory(probe);
            return false;
        }
        if (!FileSystem::isAccessError(error))
            return false;
    }
    return true;
}

bool EnoughDiskSpace(const QString &path, qint64 bytesNeeded)
{
    // A network path ("//server/share") is not asked, as before.
    if (path.startsWith(QLatin1String("//")))
        return true;
    const double available = FileSystem::freeBytes(path);
    return available >= 0 && available >= static_cast<double>(bytesNeeded);
}

QString FileLengthText(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {};
    return QString::number(info.size());
}

void ShowMessage(const QString &text, bool isError)
{
    const int style = isError ? kStyleCritical : kStyleInformation;
    if (messageHook()) {
        messageHook()(text, style);
        return;
    }
    QMessageBox box(isError ? QMessageBox::Critical : QMessageBox::Information,
                    QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

int AskYesNo(const QString &text)
{
    if (messageHook())
        return messageHook()(text, kStyleYesNoQuestion);
    QMessageBox box(QMessageBox::Question, QStringLiteral("MessageBox"), text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    return box.exec() == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
}

void SetMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void SetHelpFile(const QString &path)
{
    helpFile() = path;
}

QString HelpFile()
{
    return helpFile();
}

void ShowHelp()
{
    HelpViewer::showFile(helpFile());
}

int CaptionHeight()
{
    const int pixels = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return Twips::roundHalfEven(pixels * Twips::perPixelY());
}

void CenterForm(QWidget *window)
{
    if (!window)
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect outer = window->frameGeometry();
    window->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

void WaitSeconds(int seconds)
{
    // Sleeps instead of spinning: the wait is the same, the processor stays free.
    if (seconds > 0)
        QThread::sleep(static_cast<unsigned long>(seconds));
}

// Text here is Unicode throughout; there is no separate OEM code page to convert to.
QString OemToAnsi(const QString &text)
{
    return text;
}

QString AnsiToOem(const QString &text)
{
    return text;
}

bool IsMonthFirstDateOrder()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    return month >= 0 && day >= 0 && month < day;
}
