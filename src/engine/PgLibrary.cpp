#include "engine/PgLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace {

// Stands in for a function of a library that is not there: nothing done, null or zero back.
template <typename Result, typename... Args>
Result nothing(Args...)
{
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

template <typename Result, typename... Args>
void fillAbsent(Result (*&entry)(Args...))
{
    entry = &nothing<Result, Args...>;
}

PgLibrary load()
{
    PgLibrary library;
    // The name the run-time package installs (libpq5); the development link is not needed.
    void *handle = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        library.loaded = true;
#define QB_PG_RESOLVE(name)                                                                                           \
    library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                       \
    if (!library.name)                                                                                                 \
        library.loaded = false;
        QB_PG_FUNCTIONS(QB_PG_RESOLVE)
#undef QB_PG_RESOLVE
    }
    if (!library.loaded) {
        const char *why = ::dlerror();
        library.loadError = why ? QString::fromLocal8Bit(why) : QStringLiteral("libpq.so.5 could not be loaded");
#define QB_PG_ABSENT(name) fillAbsent(library.name);
        QB_PG_FUNCTIONS(QB_PG_ABSENT)
#undef QB_PG_ABSENT
    }
    // The handle stays open for the program's life: the functions are used until it ends.
    return library;
}

} // namespace

const PgLibrary &pgLibrary()
{
    static const PgLibrary kLibrary = load();
    return kLibrary;
}
