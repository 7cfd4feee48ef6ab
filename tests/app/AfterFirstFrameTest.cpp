#include "app/AfterFirstFrame.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// A window that counts its paints, and work that notes how many it had seen.
class Counted : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QWidget::event(e);
    }
};

struct Watched
{
    Counted window;
    AfterFirstFrame after{nullptr, &window};
    QList<int> ranAfterPaints;  // the window's paints when each piece of work ran

    void queue() { after.then([this] { ranAfterPaints << window.paints; }); }
    bool waitFor(qsizetype runs, int deadlineMs = 5000)
    {
        QElapsedTimer waited;
        waited.start();
        while (ranAfterPaints.size() < runs && waited.elapsed() < deadlineMs)
            QTest::qWait(10);
        return ranAfterPaints.size() >= runs;
    }
};

TEST(AfterFirstFrame, WorkWaitsForTheFirstPaintEvenWhenTheWindowIsShownLate)
{
    Watched w;
    w.queue();
    // The event loop turns a while before the window is mapped, as under a window manager.
    QTest::qWait(200);
    EXPECT_TRUE(w.ranAfterPaints.isEmpty()) << "work ran before the window was drawn";
    w.window.show();
    ASSERT_TRUE(w.waitFor(1));
    EXPECT_GE(w.ranAfterPaints.at(0), 1);
    // Once drawn, later work runs at the next turn.
    w.queue();
    ASSERT_TRUE(w.waitFor(2, 500));
}

TEST(AfterFirstFrame, WorkWaitsForTheRepaintsAskedForJustAfterTheFirstPaint)
{
    // As the window manager's activation asks for a folder's focus frame just
    // after the first paint: that repaint is drawn before the work runs.
    Watched w;
    Counted focusFramed(&w.window);
    struct AfterFirstPaint : QObject
    {
        Counted *framed = nullptr;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && framed) {
                QTimer::singleShot(0, framed, [f = framed] { f->update(); });
                framed = nullptr;
            }
            return false;
        }
    } activation;
    activation.framed = &focusFramed;
    w.window.installEventFilter(&activation);
    int repaintsSeen = -1;
    w.after.then([&] { repaintsSeen = focusFramed.paints; });
    w.window.resize(200, 100);
    focusFramed.setGeometry(10, 10, 50, 30);
    w.window.show();
    QElapsedTimer waited;
    waited.start();
    while (repaintsSeen < 0 && waited.elapsed() < 5000)
        QTest::qWait(10);
    ASSERT_GE(repaintsSeen, 0) << "the work never ran";
    EXPECT_EQ(repaintsSeen, 2) << "the work ran before the repaint asked for after the first paint";
}

TEST(AfterFirstFrame, AWindowNeverDrawnGetsItsWorkAMomentLater)
{
    Watched w;
    w.queue();
    w.queue();
    ASSERT_TRUE(w.waitFor(2, AfterFirstFrame::kLatestMs + 4000));
    EXPECT_EQ(w.ranAfterPaints, (QList<int>{0, 0}));
}

TEST(AfterFirstFrame, WorkRunNowDoesNotRunAgainAtThePaint)
{
    Watched w;
    w.queue();
    w.after.runNow();
    EXPECT_EQ(w.ranAfterPaints, QList<int>{0});
    w.window.show();
    QElapsedTimer waited;
    waited.start();
    while (w.window.paints == 0 && waited.elapsed() < 5000)
        QTest::qWait(10);
    ASSERT_GE(w.window.paints, 1);
    QTest::qWait(AfterFirstFrame::kLatestMs + 100);
    EXPECT_EQ(w.ranAfterPaints, QList<int>{0});
}

}
