#pragma once

#include <QLabel>
#include <QWidget>

#include <array>

// The title window shown while the program starts. Loading it also settles
// that only one instance runs per user.
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBands = 70;

    explicit SplashWindow(QWidget *parent = nullptr);

    // Claims the single instance for mainWindow and makes the title window
    // ready. When another instance runs it is asked to come to the front,
    // handed commandLine (a notes file it names), and this returns false.
    bool load(QWidget *mainWindow, const QString &commandLine = QString());
    // Shows the window while something takes longer than a moment (a new
    // notes file being built); a quick start never flashes it.
    void showWhileWaiting();

    // The name the running instance answers to.
    static QString instanceKey();

    // Blue of band k (1..70): 128 - 2 (k - 1), black once that would go below 0.
    static int bandBlue(int band);

    // Made when the window is first shown.
    std::array<QLabel *, 3> titleLabels{};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildLabels();
};
