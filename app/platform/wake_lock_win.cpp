// Keep-display-awake on Windows: the thread's execution state asks that the
// display stay on until it is cleared again.

#include "platform/wake_lock.h"

#include <windows.h>

namespace merdiva {

namespace {

class ExecutionStateWakeLock final : public WakeLock
{
public:
    ExecutionStateWakeLock() = default;
    ExecutionStateWakeLock(const ExecutionStateWakeLock &) = delete;
    ExecutionStateWakeLock &operator=(const ExecutionStateWakeLock &) = delete;
    ~ExecutionStateWakeLock() override { ExecutionStateWakeLock::release(); }

    void acquire() override
    {
        if (!m_held)
            m_held = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED) != 0;
    }

    void release() override
    {
        if (m_held) {
            SetThreadExecutionState(ES_CONTINUOUS);
            m_held = false;
        }
    }

    [[nodiscard]] bool held() const override { return m_held; }

private:
    bool m_held = false;
};

} // namespace

std::unique_ptr<WakeLock> createWakeLock()
{
    return std::make_unique<ExecutionStateWakeLock>();
}

} // namespace merdiva
