#pragma once

#include "service_registry.h"

class QQuickWindow;

namespace merdiva {

// The registry's "after the next frame" on a window's swapped frames. Each
// scheduled callback runs exactly once, whichever render loop draws: the
// threaded loop emits frames from its render thread, so several of them can
// be queued before the first reaches the UI thread.
[[nodiscard]] ServiceRegistry::FrameScheduler afterFramesOf(QQuickWindow *window);

} // namespace merdiva
