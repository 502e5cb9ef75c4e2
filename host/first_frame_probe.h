#pragma once

class QQuickWindow;

namespace merdiva::host {

// A development option for timing the start from outside the process: with
// MERDIVA_EXIT_AFTER_FIRST_FRAME=1 in the environment, the program prints
// "first frame at <ns>" (the monotonic clock, as std::chrono::steady_clock
// reads it) once `window` has shown its first frame, and ends. Off otherwise.
inline constexpr const char *kExitAfterFirstFrameVariable = "MERDIVA_EXIT_AFTER_FIRST_FRAME";
void exitAfterFirstFrameIfAsked(QQuickWindow &window);

} // namespace merdiva::host
