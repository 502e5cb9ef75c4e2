/*
 * Creates the process-wide notification facility on first use and keeps it in the service registry
 * as permanent.
 */
#include "platform/local_notifications.h"

#include "di/service_registry.h"

namespace merdiva {

LocalNotifications &LocalNotifications::instance()
{
    if (!registry().isRegistered<LocalNotifications>())
        registry().put(createForThisDesktop(), { .permanent = true });
    return registry().find<LocalNotifications>();
}

} // namespace merdiva
