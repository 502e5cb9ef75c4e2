/*
 * Offers the subscription id, taken from the push relay, and the desktop's notification
 * permission, with observers told when the answer changes. A single instance in the registry
 * serves the process.
 */
#include "features/push/push_subscription_client.h"

#include "di/service_registry.h"
#include "features/push/desktop_notifications.h"
#include "features/push/push_relay_client.h"

namespace merdiva {

PushSubscriptionClient &PushSubscriptionClient::instance()
{
    if (!registry().isRegistered<PushSubscriptionClient>()) {
        // The relay is looked up once, at first use. If none is registered by then, this client
        // stays without one, so PushMessaging::initializeApp has to come first.
        PushRelayClient *relay
            = registry().isRegistered<PushRelayClient>() ? &registry().find<PushRelayClient>() : nullptr;
        registry().put(std::make_unique<PushSubscriptionClient>(relay), { .permanent = true });
    }
    return registry().find<PushSubscriptionClient>();
}

PushSubscriptionClient::PushSubscriptionClient(PushRelayClient *relay)
    : m_relay(relay)
{
}

void PushSubscriptionClient::initialize(const QString &appId)
{
    m_appId = appId;
}

QCoro::Task<bool> PushSubscriptionClient::requestPermission(bool)
{
    const bool granted = co_await desktopNotifications().requestPermission();
    // The stored answer starts empty, so the first request notifies observers even when it is
    // refused; repeating the same answer does not.
    if (m_permission != granted) {
        m_permission = granted;
        // A copy: an observer may add another.
        const auto observers = m_observers;
        for (const auto &observer : observers)
            observer(granted);
    }
    co_return granted;
}

void PushSubscriptionClient::addPermissionObserver(std::function<void(bool)> observer)
{
    m_observers.push_back(std::move(observer));
}

QCoro::Task<std::optional<QString>> PushSubscriptionClient::subscriptionId()
{
    if (!m_relay)
        co_return std::nullopt;
    co_return co_await m_relay->subscriptionId();
}

} // namespace merdiva
