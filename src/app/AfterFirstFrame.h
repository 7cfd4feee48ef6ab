#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// Work the first frame does not show waits until that frame is drawn: the
// first paint of a widget every first frame shows queues it (a window covered
// by its children gets no paint of its own), so a start puts the wall on the
// screen before it scans, checks or listens. A widget that is never painted
// (its window shown elsewhere, or not at all) gets it a moment later all the
// same; once it has been drawn, work runs at the event loop's next turn. The
// first frame's work also waits for the repaints asked for by then (the focus
// frame the window manager's activation brings comes just after the first
// paint): they are part of the frame the user sees.
// Once work has run, the heap's free pages go back to the system.
class AfterFirstFrame : public QObject
{
public:
    // How long work waits for a first paint at most.
    static constexpr int kLatestMs = 1000;

    AfterFirstFrame(QObject *parent, QWidget *drawn);

    // Runs work after the first frame, in the order given.
    void then(std::function<void()> work);
    // Runs what waits now: for whoever needs it done before going on.
    void runNow();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Posted at a low priority: behind the repaints (also low) asked for before it.
    static constexpr QEvent::Type kRunBehindRepaints = QEvent::User;

    QPointer<QWidget> m_drawnWidget;
    std::vector<std::function<void()>> m_waiting;
    QTimer m_latest;
    bool m_drawn = false;
};
