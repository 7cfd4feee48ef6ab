/*
 * Tests that PrintModule::load accepts only the print module found beside the program, refusing a
 * missing file, a file that is no library and a real but unrelated library, each with a reason.
 * The accepted module's call table then opens a device from a request, reports its state, changes
 * it and closes it.
 */
#include "platform/gui/PrintModule.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPagedPaintDevice>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

QString libraryOf(const void *symbol)
{
    Dl_info info{};
    // dladdr names the shared object that holds the symbol; an empty string means it could not be
    // found.
    return ::dladdr(symbol, &info) && info.dli_fname ? QFile::decodeName(info.dli_fname) : QString();
}

TEST(PrintModule, OnlyTheModuleBesideTheProgramIsTaken)
{
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath(QStringLiteral("quillbox-print.so"));
    TestEnvironment::writeFile(notALibrary, "not a library\n");
    // The library that provides dlopen is a real shared object that is not the print module.
    const QString foreign = libraryOf(reinterpret_cast<const void *>(&::dlopen));
    ASSERT_FALSE(foreign.isEmpty());
    const struct
    {
        const char *name;
        QString path;
    } refused[] = {
        {"missing", dir.filePath(QStringLiteral("missing.so"))},
        {"not a library", notALibrary},
        {"another library", foreign},
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(row.name);
        const PrintModule::Loaded loaded = PrintModule::load(row.path);
        EXPECT_FALSE(loaded.module);
        EXPECT_FALSE(loaded.why.isEmpty());
    }

    const PrintModule::Loaded loaded = PrintModule::load(PrintModule::besideProgram());
    ASSERT_TRUE(loaded.module) << loaded.why.toStdString();
    // A device made from plain values has them.
    const PrintModuleCalls &calls = loaded.module->calls();
    PrintDeviceRequest request;
    request.outputFile = dir.filePath(QStringLiteral("out.pdf"));
    request.withLayout = true;
    request.pageLayout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF());
    request.colorMode = 1;
    request.copies = 3;
    QPagedPaintDevice *device = calls.openDevice(request);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(device->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(calls.deviceState(device).colorMode, 1);
    EXPECT_EQ(calls.deviceState(device).copies, 3);
    calls.setColorMode(device, 2);
    EXPECT_EQ(calls.deviceState(device).colorMode, 2);
    // The device made by the module is handed back through closeDevice rather than deleted here.
    calls.closeDevice(device);
}

} // namespace
