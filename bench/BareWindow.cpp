// The floors for start-up: a bare Qt main window of the same size, no work
// before it is shown, and (with --label) the same window showing one line of
// text, which costs a font as Quillbox's first frame does. The start-up script
// measures both in the same run as Quillbox.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool label = app.arguments().contains(QStringLiteral("--label"));
    QMainWindow window;
    window.setWindowTitle(label ? QStringLiteral("LabelQt") : QStringLiteral("BareQt"));
    if (label)
        window.setCentralWidget(new QLabel(QStringLiteral("No. 1")));
    window.resize(632, 454);
    window.show();
    return app.exec();
}
