/*
 * Shows messages and yes/no questions, keeps the help file path, and gives the caption height in
 * twips. One process-wide hook, once set, takes every message and question in place of a
 * QMessageBox, so tests can answer them. The style and answer codes are passed through as the hook
 * expects.
 */
#include "modWindowFunctions.h"

#include "HelpViewer.h"
#include "Twips.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

namespace {
constexpr int kStyleCritical = 16;
constexpr int kStyleInformation = 64;
constexpr int kStyleYesNoQuestion = 36;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

MessageHook &messageHook()
{
    static MessageHook hook;
    return hook;
}

QString &helpFile()
{
    static QString path;
    return path;
}
}

void ShowMessage(const QString &text, bool isError)
{
    const int style = isError ? kStyleCritical : kStyleInformation;
    // Once a hook is set, no box is shown. Its return value is dropped here but returned by
    // AskYesNo.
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
    // The title is the fixed text "MessageBox", not the application name used by ShowMessage.
    QMessageBox box(QMessageBox::Question, QStringLiteral("MessageBox"), text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Closing the box any way other than Yes answers kAnswerNo.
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
    // The style's title bar height in pixels is converted with the vertical twips-per-pixel factor
    // and rounded half to even.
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
    // Centres the frame, not just the client area, on the full screen geometry.
    window->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

