#pragma once

#include "platform/wake_lock.h"

namespace merdiva::test {

// A keep-awake lock that only remembers whether it is held, so tests do not
// talk to the desktop's screensaver.
class FakeWakeLock final : public WakeLock
{
public:
    void acquire() override { m_held = true; }
    void release() override { m_held = false; }
    [[nodiscard]] bool held() const override { return m_held; }

private:
    bool m_held = false;
};

} // namespace merdiva::test
