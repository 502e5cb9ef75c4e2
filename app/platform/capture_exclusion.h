#pragma once

#include <cstdint>

namespace merdiva {

// Keeps a top-level window out of screen captures (Windows 10 2004 and later)
// or lets it be captured again. `nativeWindow` is the window's native handle.
// False where the system offers no such thing. Qt-free for the Windows side.
bool setExcludedFromCapture(std::uintptr_t nativeWindow, bool excluded);

} // namespace merdiva
