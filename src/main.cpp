#include "DBEngine.h"
#include "TerminationSignals.h"
#include "Version.h"
#include "frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Caught before start-up does any work: a session that ends or a kill,
    // even during a start-up message, closes the ordinary way.
    TerminationSignals termination;
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(QuillboxVersion::Major)
                                            .arg(QuillboxVersion::Minor)
                                            .arg(QuillboxVersion::Revision));
    // Named as PNG, so no image plug-in is probed for it.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/quillbox.png"), "PNG")));

    DBEngine engine;
    frmMain mainWindow(engine);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow,
                     &frmMain::RequestTermination);
    QObject::connect(&mainWindow, &frmMain::terminationDone, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!mainWindow.Form_Load())
        return 0;
    mainWindow.ShowStartupWindow();
    return app.exec();
}
