#include "app/MainWindow.h"
#include "app/NotesTransfer.h"
#include "app/StartupFiles.h"
#include "engine/Engine.h"
#include "generated/Version.h"
#include "notesdb/NotesServerConnecting.h"
#include "platform/core/ProcessMemory.h"
#include "platform/core/TerminationSignals.h"
#include "platform/gui/FontDatabaseFilling.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QScopeGuard>

#include <clocale>
#include <optional>

int main(int argc, char *argv[])
{
    ProcessMemory::useOneHeap();
    // Import and Export from the command line need no screen.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<NotesTransfer::Request> transfer = NotesTransfer::fromArguments(arguments)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
        Engine engine;
        return NotesTransfer::run(*transfer, engine);
    }
    // The user's locale before any thread of the start begins (fontconfig reads
    // its configuration by it, a server's client library words its lines in it),
    // not under them as the toolkit's start sets it: the toolkit's later setting
    // of the same locale keeps each part's data and name.
    std::setlocale(LC_ALL, "");
    // Begun first: filling the font database takes longer than the rest of
    // the start before the first paint, which would otherwise wait for it.
    FontDatabaseFilling fonts;
    // The options file is read once, here: a notes server it or the command line
    // names is connected to while the toolkit and the window start. A file's
    // start does nothing more than read the options file earlier.
    const QString programFile = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    ProfileFile::Snapshot options(StartupFiles::optionsFileOf(programFile));
    std::optional<NotesServerConnecting> connecting;
    if (const QString server = StartupFiles::serverNamed(arguments.join(QLatin1Char(' ')).trimmed(), options);
        !server.isEmpty())
        connecting.emplace(server);

    QApplication app(argc, argv);
    fonts.applicationStarted();
    // The toolkit's font database must be filled before the application takes it down.
    const auto fontsFilledFirst = qScopeGuard([&fonts] { fonts.finish(); });
    // Caught before start-up does any work: a session that ends or a kill,
    // even during a start-up message, closes the ordinary way.
    TerminationSignals termination;
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(QuillboxVersion::kMajor)
                                            .arg(QuillboxVersion::kMinor)
                                            .arg(QuillboxVersion::kRevision));
    // The window icon as plain pixels: nothing to decode and no image plug-in to look for.
    // (resources/quillbox.png scaled to 64 x 64, 8 bits per channel, RGBA; see the README.)
    const QByteArray iconPixels = QResource(QStringLiteral(":/quillbox-64.rgba")).uncompressedData();
    if (iconPixels.size() == 64 * 64 * 4)
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(
            QImage(reinterpret_cast<const uchar *>(iconPixels.constData()), 64, 64, QImage::Format_RGBA8888))));

    Engine engine;
    StartupEnvironment environment = StartupEnvironment::fromApplication();
    environment.optionsRead = std::move(options);
    environment.serverConnecting = connecting ? &*connecting : nullptr;
    MainWindow mainWindow(engine, std::move(environment));
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow,
                     &MainWindow::requestTermination);
    QObject::connect(&mainWindow, &MainWindow::terminationDone, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!mainWindow.start())
        return 0;
    mainWindow.showStartupWindow();
    return app.exec();
}
