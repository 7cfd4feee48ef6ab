#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>


// Helpers for windows: centring one, and unloading one for good.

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

