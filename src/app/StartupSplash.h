#pragma once

#include <QPointer>
#include <QString>

class QWidget;
class SplashWindow;

// The title window over a slow start: made as the start begins, shown with the busy pointer only once
// the start has taken a moment, and gone (the pointer given back) when the start ends.
class StartupSplash
{
public:
    StartupSplash() = default;
    ~StartupSplash();
    StartupSplash(const StartupSplash &) = delete;
    StartupSplash &operator=(const StartupSplash &) = delete;

    // False when another Quillbox took the start (the named notes go to it).
    [[nodiscard]] bool load(QWidget *mainWindow, const QString &commandLine);
    // Called while the start works: shows the window after a moment, then keeps it painted.
    void stillWorking(qint64 msSinceStart);
    void close();

private:
    QPointer<SplashWindow> m_window;
    bool m_shown = false;
};
