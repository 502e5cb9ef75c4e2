#pragma once

#include <chrono>
#include <functional>

class QQuickWindow;

namespace merdiva::host {

// Shows `window` so that what appears is its first frame, not the blank
// window before it: `veil(true)` just before the window is shown, so the
// system shows it unseen while it draws, and `veil(false)` once that frame is
// on screen, or after `patience` at the latest, so the window never stays
// unseen. `veil` runs on the window's thread.
void showWithFirstFrame(QQuickWindow &window, std::function<void(bool veiled)> veil,
    std::chrono::milliseconds patience = std::chrono::milliseconds(1500));

} // namespace merdiva::host
