#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPagedPaintDevice;

// Printing's system part (Qt's print support, the printers' drivers) lives in
// a module of its own beside the program, loaded on the first print or
// printer setup: a start never maps it. Values cross in both directions.

// What a print device is made from.
struct PrintDeviceRequest
{
    QString printerName;  // empty: the system's default printer
    QString outputFile;   // a PDF file instead of a printer
    QString documentName;
    bool withLayout = false;  // false: the printer's own paper, orientation and settings
    QPageLayout pageLayout;
    int colorMode = 2;  // 1 monochrome, 2 colour
    int duplex = 0;
    int copies = 1;
};

// What a device was set to.
struct PrintDeviceState
{
    int colorMode = 2;
    int duplex = 0;
    int copies = 1;
};

// The module's calls. A device it makes is freed by closeDevice.
struct PrintModuleCalls
{
    int version;
    QStringList (*printerNames)();
    QString (*defaultPrinterName)();
    QPagedPaintDevice *(*openDevice)(const PrintDeviceRequest &request);
    void (*closeDevice)(QPagedPaintDevice *device);
    PrintDeviceState (*deviceState)(const QPagedPaintDevice *device);
    void (*setColorMode)(QPagedPaintDevice *device, int mode);
    void (*setDuplex)(QPagedPaintDevice *device, int duplex);
};

// Raised whenever the calls or the values above change: a module of another
// build is refused rather than called with the wrong layout.
inline constexpr int kPrintModuleVersion = 1;
inline constexpr char kPrintModuleEntry[] = "quillbox_print_calls";
inline constexpr char kPrintModuleFileName[] = "quillbox-print.so";

// A loaded module; copies share the handle, and the last one lets it go (it
// stays mapped for the run: Qt's printer plugins keep pointers into it).
class PrintModule
{
public:
    struct Loaded;
    // The module at path, or why it could not be loaded.
    [[nodiscard]] static Loaded load(const QString &path);
    // The module beside the program.
    static QString besideProgram();

    const PrintModuleCalls &calls() const { return *m_calls; }
    bool systemHasPrinters() const { return !m_calls->printerNames().isEmpty(); }

private:
    std::shared_ptr<void> m_handle;
    const PrintModuleCalls *m_calls = nullptr;
};

struct PrintModule::Loaded
{
    std::optional<PrintModule> module;  // empty when it could not be loaded
    QString why;                          // the dynamic linker's words, or the file that is no such module
};
