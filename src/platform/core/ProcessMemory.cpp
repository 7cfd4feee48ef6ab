#include "platform/core/ProcessMemory.h"

#include <malloc.h>

namespace ProcessMemory {

void returnFreePages()
{
    // Whether anything was given back is of no use to the caller.
    static_cast<void>(malloc_trim(0));
}

void useOneHeap()
{
    // A hint malloc may refuse; nothing changes then.
    static_cast<void>(mallopt(M_ARENA_MAX, 1));
}

}  // namespace ProcessMemory
