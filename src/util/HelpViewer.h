#pragma once

#include "util/FileChecks.h"

#include <QString>
#include <QTextBrowser>

// The program's help window: one browser window over the shipped help page.
class HelpViewer : public QTextBrowser
{
    Q_OBJECT
public:
    HelpViewer();
    // A help page (or a picture in it) is never larger than this: F1 shows
    // the page at once, and a larger file is named instead of shown.
    static constexpr qint64 kMostBytes = 1 << 20;
    // Shows the file and brings the window forward; a fresh window opens over the window help was asked from.
    // text translates what is said instead of a page that cannot be shown.
    void showFile(const QString &path, const QString &title, bool fresh, const TextLookup &text = {});
    QVariant loadResource(int type, const QUrl &name) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitScreen();
};
