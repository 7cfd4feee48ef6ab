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

HelpViewer *HelpViewer::showFile(const QString &path)
{
    if (!theViewer())
        theViewer() = new HelpViewer;
    HelpViewer *viewer = theViewer();
    viewer->setWindowTitle(QApplication::applicationName());
    if (QFileInfo(path).isReadable()) {
        viewer->setSource(QUrl::fromLocalFile(path));
    } else {
        viewer->setPlainText(QStringLiteral("The help file %1 could not be found.").arg(path));
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}
