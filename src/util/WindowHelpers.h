#pragma once


#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Helpers for windows and messages.

void showMessage(const QString &text, bool isError);
// A question answered by one of its own buttons: the index of the one chosen.
// Enter takes defaultChoice, Escape the last one.
int askChoice(const QString &text, const QStringList &choices, int defaultChoice);
void setHelpFile(const QString &path);
QString helpFile();
void showHelp();
// The language whose help page ShowHelp prefers, and the help window's caption.
void setHelpLanguage(const QString &languageId, const QString &title);
void centerForm(QWidget *window);

// Unloads the window (its close events run, it is destroyed) and clears the reference.
template <class Window>
void unloadAndRelease(Window *&window)
{
    if (window) {
        QPointer<QWidget> guard(window);
        window->close();
        delete guard.data();
    }
    window = nullptr;
}

template <class Window>
void unloadAndRelease(QPointer<Window> &window)
{
    Window *raw = window.data();
    unloadAndRelease(raw);
    window.clear();
}

// Test seam: when set, messages and questions go here instead of a modal box.
// AskYesNo gets the hook's answer (6 yes, 7 no); AskChoice (style 32) gets it as the index chosen.
using MessageHook = std::function<int(const QString &text, int style)>;
void setMessageHook(MessageHook hook);
