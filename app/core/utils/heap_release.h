#pragma once

namespace merdiva {

// Hands the memory that the C runtime holds free back to the system once the
// work in progress has settled. A reply read into records, or a screen built
// over one destroyed, leaves free pages in the heap that the process would
// otherwise keep as its own. Calls within the wait make one release.
void releaseFreeHeapSoon();

} // namespace merdiva
