// Screen-capture exclusion on Windows: the window's display affinity.

#include "platform/capture_exclusion.h"

#include <windows.h>

#ifndef WDA_EXCLUDEFROMCAPTURE
#define WDA_EXCLUDEFROMCAPTURE 0x00000011
#endif

namespace merdiva {

bool setExcludedFromCapture(std::uintptr_t nativeWindow, bool excluded)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle comes from the window system as an integer
    auto *window = reinterpret_cast<HWND>(nativeWindow);
    return window != nullptr && SetWindowDisplayAffinity(window, excluded ? WDA_EXCLUDEFROMCAPTURE : WDA_NONE) != 0;
}

} // namespace merdiva
