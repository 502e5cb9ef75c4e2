/*
 * One call to the C runtime's _heapmin; its result goes unused.
 */
#include "heap_release.h"

#include <malloc.h>

namespace merdiva {

void releaseFreeHeap()
{
    _heapmin();
}

} // namespace merdiva
