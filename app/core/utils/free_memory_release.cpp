/*
 * Runs a callback once the delay has passed since the last schedule() call, so a burst of calls
 * ends in one release.
 */
#include "free_memory_release.h"

namespace merdiva {

FreeMemoryRelease::FreeMemoryRelease(std::function<void()> release, std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent)
    , m_release(std::move(release))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_release(); });
}

void FreeMemoryRelease::schedule()
{
    m_timer.start();
}

} // namespace merdiva
