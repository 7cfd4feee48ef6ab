#pragma once

#include <QString>
#include <QTextBrowser>

// The program's help window: one browser window over the shipped help page.
class HelpViewer : public QTextBrowser
{
    Q_OBJECT
public:
    // Shows (creating on first use) the help window on the file and brings it forward.
    static HelpViewer *showFile(const QString &path, const QString &title = QString());
    static HelpViewer *instance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    HelpViewer();
    void fitScreen();
};
