#pragma once

// The process's own memory as the system sees it.
namespace ProcessMemory {

// Gives the heap's free pages back to the system: what a start allocated for
// a moment and freed stays resident otherwise, as malloc keeps freed memory
// for the next allocation.
void returnFreePages();

}  // namespace ProcessMemory
