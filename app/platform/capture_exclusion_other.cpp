// No capture exclusion outside Windows: X11 and Wayland offer none to a client.

#include "platform/capture_exclusion.h"

namespace merdiva {

bool setExcludedFromCapture(std::uintptr_t /*nativeWindow*/, bool /*excluded*/)
{
    return false;
}

} // namespace merdiva
