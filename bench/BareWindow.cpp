// The floor for start-up: a bare Qt main window of the same size, no work
// before it is shown. The start-up script measures it in the same run as Quillbox.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("BareQt"));
    window.resize(632, 454);
    window.show();
    return app.exec();
}
