#pragma once

// The process's own memory as the system sees it.
namespace ProcessMemory {

// Gives the heap's free pages back to the system: what a start allocated for
// a moment and freed stays resident otherwise, as malloc keeps freed memory
// for the next allocation.
void returnFreePages();

// Every thread allocates from the one heap. Each thread that allocates gets
// an arena of its own otherwise, and what the start's helper threads
// (fonts, the toolkit's event and bus readers) leave in theirs stays
// resident beside the main heap, partly empty. Called first, before any
// thread starts.
void useOneHeap();

}  // namespace ProcessMemory
