// The printing module (quillbox-print.so): Qt's print support behind the
// plain calls of platform/gui/PrintModule.h, so that only a print or a
// printer setup maps it.
#include "platform/gui/PrintModule.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Every device these calls receive is expected to be one that openDevice made, which is a
// QPrinter.
QPrinter *printerOf(QPagedPaintDevice *device)
{
    return static_cast<QPrinter *>(device);
}

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

QPagedPaintDevice *openDevice(const PrintDeviceRequest &request)
{
    // The device uses the printer's resolution rather than the screen's; the caller owns it until
    // closeDevice.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    // An output file wins over a printer name and makes PDF output; with neither, the printer
    // stays the default one.
    if (!request.outputFile.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(request.outputFile);
    } else if (!request.printerName.isEmpty()) {
        printer->setPrinterName(request.printerName);
    }
    if (request.withLayout) {
        printer->setPageLayout(request.pageLayout);
        // Colour mode 1 means grey scale and any other value colour; deviceState reports back 1 or
        // 2 in the same scheme.
        printer->setColorMode(request.colorMode == 1 ? QPrinter::GrayScale : QPrinter::Color);
        // The integer is cast straight to Qt's enum: 0 none, 1 auto, 2 long side, 3 short side.
        printer->setDuplex(static_cast<QPrinter::DuplexMode>(request.duplex));
        printer->setCopyCount(request.copies);
    }
    if (!request.documentName.isEmpty())
        printer->setDocName(request.documentName);
    return printer;
}

void closeDevice(QPagedPaintDevice *device)
{
    delete printerOf(device);
}

PrintDeviceState deviceState(const QPagedPaintDevice *device)
{
    const auto *printer = static_cast<const QPrinter *>(device);
    PrintDeviceState state;
    state.colorMode = printer->colorMode() == QPrinter::GrayScale ? 1 : 2;
    state.duplex = static_cast<int>(printer->duplex());
    state.copies = printer->copyCount();
    return state;
}

void setColorMode(QPagedPaintDevice *device, int mode)
{
    printerOf(device)->setColorMode(mode == 1 ? QPrinter::GrayScale : QPrinter::Color);
}

void setDuplex(QPagedPaintDevice *device, int duplex)
{
    printerOf(device)->setDuplex(static_cast<QPrinter::DuplexMode>(duplex));
}

// The entries follow the field order of PrintModuleCalls, led by the version.
constexpr PrintModuleCalls kCalls{kPrintModuleVersion, &printerNames, &defaultPrinterName, &openDevice,
                                  &closeDevice, &deviceState, &setColorMode, &setDuplex};

} // namespace

// C linkage and default visibility let the loader find this by name; the table is static, so the
// pointer stays valid while the module is mapped.
extern "C" __attribute__((visibility("default"))) const PrintModuleCalls *quillbox_print_calls()
{
    return &kCalls;
}
