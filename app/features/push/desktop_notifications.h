#pragma once

#include "platform/local_notifications.h"

namespace merdiva {

// The desktop's notification facility, registered for the process on first use
// (a test registers its own first).
[[nodiscard]] LocalNotifications &desktopNotifications();

} // namespace merdiva
