/*
 * Puts one process-wide messaging client in front of an optional relay. initializeApp builds both
 * and keeps them in the registry, where instance() finds the client; token calls go to the relay,
 * and its messages come back out through onMessage.
 */
#include "features/push/push_messaging.h"

#include "core/network/my_http_overrides.h"
#include "di/service_registry.h"
#include "features/push/desktop_notifications.h"
#include "features/push/push_relay_client.h"

namespace merdiva {

QCoro::Task<PushMessaging *> PushMessaging::initializeApp(PushProjectOptions options)
{
    if (registry().isRegistered<PushMessaging>())
        co_return &registry().find<PushMessaging>();
    // Stays null when the relay URL is missing or empty, and the client then works without tokens
    // or messages.
    PushRelayClient *relay = nullptr;
    const auto &relayUrl = registry().find<Settings>().pushRelayUrl;
    if (relayUrl && !relayUrl->isEmpty()) {
        // The registry owns the relay and the client only borrows the pointer.
        // PushSubscriptionClient finds this same relay there.
        relay = &registry().put(
            std::make_unique<PushRelayClient>(QUrl(*relayUrl), registry().find<MyHttpOverrides>().createHttpClient()),
            { .permanent = true });
    }
    co_return &registry().put(std::make_unique<PushMessaging>(options, relay), { .permanent = true });
}

PushMessaging &PushMessaging::instance()
{
    return registry().find<PushMessaging>();
}

PushMessaging::PushMessaging(PushProjectOptions options, PushRelayClient *relay)
    : m_options(std::move(options))
    , m_relay(relay)
{
    if (m_relay)
        connect(m_relay, &PushRelayClient::messageReceived, this, &PushMessaging::onMessage);
}

void PushMessaging::onBackgroundMessage(BackgroundHandler handler)
{
    m_backgroundHandler = std::move(handler);
}

QMetaObject::Connection PushMessaging::listen(QObject *context, std::function<void(const PushMessage &)> handler)
{
    auto connection = connect(this, &PushMessaging::onMessage, context, std::move(handler));
    // Opened after the connection is made, so the handler misses no early message. Later
    // subscriptions find the relay already listening and change nothing.
    if (m_relay)
        m_relay->startListening();
    return connection;
}

QCoro::Task<> PushMessaging::deleteToken()
{
    if (m_relay)
        co_await m_relay->deleteToken();
}

QCoro::Task<std::optional<QString>> PushMessaging::getToken()
{
    if (!m_relay)
        co_return std::nullopt;
    co_return co_await m_relay->newToken();
}

QCoro::Task<> PushMessaging::requestPermission(PushPermissionRequest request)
{
    // With all three off nothing is asked and nothing can throw; the provisional and critical
    // flags play no part.
    if (!request.alert && !request.badge && !request.sound)
        co_return;
    const bool granted = co_await desktopNotifications().requestPermission();
    if (!granted)
        throw PushError("notifications cannot be shown on this desktop (no notification service)");
}

QCoro::Task<> PushMessaging::setForegroundNotificationPresentationOptions(bool alert, bool, bool)
{
    m_presentAlert = alert;
    co_return;
}

} // namespace merdiva
