#pragma once

#include <memory>

namespace merdiva {

// Keeps the display awake while a lesson plays. One per process; acquiring
// twice holds one lock, releasing is harmless when nothing is held. Neither
// call waits for the operating system. Qt-free, so the Windows side needs no Qt.
class WakeLock
{
public:
    virtual ~WakeLock() = default;
    virtual void acquire() = 0;
    virtual void release() = 0;
    [[nodiscard]] virtual bool held() const = 0;
};

// The operating system's lock: Windows SetThreadExecutionState; elsewhere the
// desktop's screensaver service over D-Bus, or the X server's screensaver
// extension on a bare X11 display.
[[nodiscard]] std::unique_ptr<WakeLock> createWakeLock();

} // namespace merdiva
