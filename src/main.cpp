#include "TerminationSignals.h"
#include "Version.h"
#include "frmMain.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(QuillboxVersion::Major)
                                            .arg(QuillboxVersion::Minor)
                                            .arg(QuillboxVersion::Revision));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillbox.png")));

    frmMain mainWindow;
    if (!mainWindow.Form_Load())
        return 0;
    mainWindow.ShowStartupWindow();
    // A session that ends, or a kill, closes the window so the note and placement are saved.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow, &QWidget::close);
    return app.exec();
}
