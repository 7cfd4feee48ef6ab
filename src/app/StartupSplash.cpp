/*
 * Holds the title window for one start: load makes it, and stillWorking shows it with the wait
 * cursor once 300 ms have passed and later keeps it painted. close, which the destructor also
 * runs, removes it.
 */
#include "app/StartupSplash.h"

#include "dialogs/SplashWindow.h"
#include "util/WindowHelpers.h"

#include <QApplication>

StartupSplash::~StartupSplash()
{
    close();
}

bool StartupSplash::load(QWidget *mainWindow, const QString &commandLine)
{
    m_window = new SplashWindow;
    if (m_window->load(mainWindow, commandLine))
        return true;
    close();
    return false;
}

void StartupSplash::stillWorking(qint64 msSinceStart)
{
    // The title window and the busy pointer cover a wait, not a quick start.
    constexpr qint64 kMomentMs = 300;
    if (!m_window)
        return;
    if (!m_shown) {
        if (msSinceStart < kMomentMs)
            return;
        m_shown = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_window->showWhileWaiting();
        return;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void StartupSplash::close()
{
    unloadAndRelease(m_window);
    // Only a shown window set the override cursor, so only then is it restored, which keeps the
    // two calls paired.
    if (m_shown) {
        m_shown = false;
        QApplication::restoreOverrideCursor();
    }
}
