#include "app/AfterFirstFrame.h"

#include "platform/core/ProcessMemory.h"

#include <QCoreApplication>
#include <QEvent>

AfterFirstFrame::AfterFirstFrame(QObject *parent, QWidget *drawn) : QObject(parent), m_drawnWidget(drawn)
{
    m_latest.setSingleShot(true);
    m_latest.setInterval(kLatestMs);
    connect(&m_latest, &QTimer::timeout, this, &AfterFirstFrame::runNow);
    drawn->installEventFilter(this);
}

void AfterFirstFrame::then(std::function<void()> work)
{
    m_waiting.push_back(std::move(work));
    if (m_drawn)
        QTimer::singleShot(0, this, &AfterFirstFrame::runNow);
    else if (!m_latest.isActive())
        m_latest.start();
}

void AfterFirstFrame::runNow()
{
    m_latest.stop();
    // Work may queue more work: that runs at the next turn, not inside this one.
    std::vector<std::function<void()>> work;
    work.swap(m_waiting);
    for (const std::function<void()> &step : work)
        step();
    // What the start allocated for a moment and freed goes back to the system.
    if (!work.empty())
        ProcessMemory::returnFreePages();
}

bool AfterFirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_drawn && watched == m_drawnWidget && event->type() == QEvent::Paint) {
        m_drawn = true;
        m_drawnWidget->removeEventFilter(this);
        // Queued behind the paint, so the frame is drawn and flushed before the work
        // begins, and then behind what the events of that turn asked to repaint.
        QTimer::singleShot(0, this, [this] {
            QCoreApplication::postEvent(this, new QEvent(kRunBehindRepaints), Qt::LowEventPriority);
        });
    }
    return QObject::eventFilter(watched, event);
}

bool AfterFirstFrame::event(QEvent *event)
{
    if (event->type() != kRunBehindRepaints)
        return QObject::event(event);
    runNow();
    return true;
}
