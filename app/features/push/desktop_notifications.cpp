/*
 * Gives every caller the same registered notification object, creating it only when none is
 * registered yet.
 */
#include "desktop_notifications.h"

#include "di/service_registry.h"

namespace merdiva {

LocalNotifications &desktopNotifications()
{
    if (!registry().isRegistered<LocalNotifications>())
        registry().put(LocalNotifications::createForThisDesktop(), { .permanent = true });
    return registry().find<LocalNotifications>();
}

} // namespace merdiva
