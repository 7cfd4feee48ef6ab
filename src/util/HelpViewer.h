#pragma once

#include <QString>
#include <QTextBrowser>

// The program's help window: one browser window over the shipped help page.
class HelpViewer : public QTextBrowser
{
    Q_OBJECT
public:
    HelpViewer();
    // Shows the file and brings the window forward; a fresh window opens over the window help was asked from.
    void showFile(const QString &path, const QString &title, bool fresh);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitScreen();
};
