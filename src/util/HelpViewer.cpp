#include "HelpViewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {
QPointer<HelpViewer> &theViewer()
{
    static QPointer<HelpViewer> viewer;
    return viewer;
}
}

HelpViewer::HelpViewer()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setOpenExternalLinks(true);
    resize(640, 560);
}

HelpViewer *HelpViewer::instance()
{
    return theViewer();
}

HelpViewer *HelpViewer::showFile(const QString &path, const QString &title)
{
    QWidget *from = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    const bool fresh = !theViewer();
    if (fresh)
        theViewer() = new HelpViewer;
    HelpViewer *viewer = theViewer();
    viewer->setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    if (QFileInfo(path).isReadable()) {
        viewer->setSource(QUrl::fromLocalFile(path));
    } else {
        viewer->setPlainText(QStringLiteral("The help file %1 could not be found.").arg(path));
    }
    // A new help window opens over the window it was asked from.
    if (fresh && from && from != viewer) {
        QRect placed = viewer->frameGeometry();
        placed.moveCenter(from->frameGeometry().center());
        viewer->move(placed.topLeft());
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}
