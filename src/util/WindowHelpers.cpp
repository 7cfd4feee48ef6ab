#include "util/WindowHelpers.h"

#include "platform/gui/Twips.h"
#include "util/HelpViewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
constexpr int kStyleCritical = 16;
constexpr int kStyleInformation = 64;
constexpr int kStyleQuestion = 32;

MessageHook &messageHook()
{
    static MessageHook hook;
    return hook;
}

QString &helpFilePath()
{
    static QString path;
    return path;
}

QString &helpLanguage()
{
    static QString id;
    return id;
}

QString &helpTitle()
{
    static QString title;
    return title;
}
}

void showMessage(const QString &text, bool isError)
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

int askChoice(const QString &text, const QStringList &choices, int defaultChoice)
{
    if (messageHook())
        return messageHook()(text, kStyleQuestion);
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QList<QAbstractButton *> buttons;
    for (const QString &choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.value(defaultChoice, buttons.first())));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen >= 0 ? static_cast<int>(chosen) : static_cast<int>(choices.size()) - 1;
}

void setMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void setHelpFile(const QString &path)
{
    helpFilePath() = path;
}

QString helpFile()
{
    return helpFilePath();
}

void showHelp()
{
    // The page of the active language when there is one: quillbox.html gives quillbox.1031.html.
    QString path = helpFilePath();
    if (!helpLanguage().isEmpty() && path.endsWith(QLatin1String(".html"))) {
        const QString translated = path.left(path.size() - 5) + QLatin1Char('.') + helpLanguage() + QStringLiteral(".html");
        if (QFileInfo(translated).isReadable())
            path = translated;
    }
    HelpViewer::showFile(path, helpTitle());
}

void setHelpLanguage(const QString &languageId, const QString &title)
{
    helpLanguage() = languageId;
    helpTitle() = title;
}

void centerForm(QWidget *window)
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

