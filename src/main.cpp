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
    return app.exec();
}
