#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// General helpers shared by every window. None of them raises: a failing
// step yields the neutral result (empty text, false, 0).

// Settings go to the per-user settings store instead of the settings file when on.
// Fixed at start-up from the options file.
bool UseRegistry();
void SetUseRegistry(bool on);

// Settings: the profile file, or with useRegistry the per-user settings store.
QString ReadProfileString(const QString &section, const QString &key, const QString &defaultValue,
                          const QString &iniFile, bool useRegistry);
void WriteProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &iniFile, bool useRegistry);

// The number at the start of a text, as the options are read: "-1" gives -1,
// "2abc" gives 2, letters only or empty give 0.
double Val(const QString &text);

// Dates and identifiers. The clock can be fixed for tests; an invalid value frees it.
QDateTime CurrentDateTime();
void SetFixedDateTime(const QDateTime &when);
QString TodayText();
int TodayNumber();
QString CreateGUIDString();

// File system checks
bool FileExists(const QString &path);
bool IsFileAvailable(const QString &path);
bool SetFileAttributes(const QString &path, int attributes);
bool IsWriteProtected(const QString &path);
bool EnoughDiskSpace(const QString &path, qint64 bytesNeeded);
QString FileLengthText(const QString &path);

// Windows and messages
void ShowMessage(const QString &text, bool isError);
int AskYesNo(const QString &text);
void SetHelpFile(const QString &path);
QString HelpFile();
void ShowHelp();
int CaptionHeight();
void CenterForm(QWidget *window);

// Unloads the window (its close events run, it is destroyed) and clears the reference.
template <class Window>
void UnloadAndRelease(Window *&window)
{
    if (window) {
        QPointer<QWidget> guard(window);
        window->close();
        delete guard.data();
    }
    window = nullptr;
}

template <class Window>
void UnloadAndRelease(QPointer<Window> &window)
{
    Window *raw = window.data();
    UnloadAndRelease(raw);
    window.clear();
}

// Helpers kept for completeness.
void WaitSeconds(int seconds);
QString OemToAnsi(const QString &text);
QString AnsiToOem(const QString &text);
bool IsMonthFirstDateOrder();

// Test seam: when set, messages and questions go here instead of a modal box.
// AskYesNo gets the hook's answer (6 yes, 7 no).
using MessageHook = std::function<int(const QString &text, int style)>;
void SetMessageHook(MessageHook hook);
