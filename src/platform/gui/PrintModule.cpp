#include "platform/gui/PrintModule.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

PrintModule::Loaded PrintModule::load(const QString &path)
{
    Loaded result;
    // Never unloaded: the printer plugins Qt loads for it stay registered for the run.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char *why = ::dlerror();
        result.why = why ? QString::fromLocal8Bit(why) : path;
        return result;
    }
    std::shared_ptr<void> owned(handle, [](void *h) { ::dlclose(h); });
    using Entry = const PrintModuleCalls *(*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kPrintModuleEntry));
    const PrintModuleCalls *calls = entry ? entry() : nullptr;
    if (!calls || calls->version != kPrintModuleVersion) {
        result.why = path;  // the file found in its place, named under the user's own message
        return result;
    }
    PrintModule module;
    module.m_handle = std::move(owned);
    module.m_calls = calls;
    result.module = std::move(module);
    return result;
}

QString PrintModule::besideProgram()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kPrintModuleFileName);
}
