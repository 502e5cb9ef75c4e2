#pragma once

namespace merdiva {

// Hands the pages of the heap that hold nothing back to the operating
// system: the C runtime keeps what was freed for later allocations, resident
// all the same. glibc's malloc_trim; the C runtime's _heapmin on Windows.
// Takes a few milliseconds; never call it per frame.
void releaseFreeHeap();

} // namespace merdiva
