#pragma once

#include <functional>

namespace merdiva {

// What a click on a desktop notification does, registered by the start-up
// wiring: the window comes forward on the notifications page. The push
// feature runs it without knowing the home.
struct NotificationClickHook
{
    std::function<void()> openNotifications;
};

} // namespace merdiva
