/*
 * Configures the process-wide push client from the registered settings, asks for notification
 * permission and reads the subscription id. A caller awaits init() before getOneSignalUserId(), as
 * the id comes from the client that init() sets up.
 */
#include "push_subscription_service.h"

#include "config/settings.h"
#include "core/utils/logger.h"
#include "di/service_registry.h"
#include "features/push/push_subscription_client.h"

namespace merdiva {

QCoro::Task<> PushSubscriptionService::init()
{
    auto &client = PushSubscriptionClient::instance();
    client.setLogLevel(PushSubscriptionClient::LogLevel::Verbose);
    client.initialize(registry().find<Settings>().oneSignalAppId.value_or(QString()));
    const bool accepted = co_await client.requestPermission(true);
    devLog(accepted ? QStringLiteral("Accepted notifications") : QStringLiteral("Declined notifications"));
    // The observer captures nothing, so the client can still call it after this short-lived
    // service is gone.
    client.addPermissionObserver([](bool granted) {
        devLog(QStringLiteral("Has permission ") + (granted ? QStringLiteral("true") : QStringLiteral("false")));
    });
}

QCoro::Task<std::optional<QString>> PushSubscriptionService::getOneSignalUserId()
{
    co_return co_await PushSubscriptionClient::instance().subscriptionId();
}

} // namespace merdiva
