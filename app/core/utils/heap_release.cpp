#include "core/utils/heap_release.h"

#include <QTimer>

#if defined(__GLIBC__) || defined(_WIN32)
#include <malloc.h>
#endif

namespace merdiva {

namespace {

// Long enough for a page's fade and the destruction of the page it replaced.
constexpr int kSettleMilliseconds = 1000;

bool releasePending = false;

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#elif defined(_WIN32)
    _heapmin();
#endif
}

} // namespace

void releaseFreeHeapSoon()
{
    if (releasePending)
        return;
    releasePending = true;
    QTimer::singleShot(kSettleMilliseconds, [] {
        releasePending = false;
        releaseFreeHeap();
    });
}

} // namespace merdiva
