/*
 * Sets up desktop notifications, registers the device for push and shows foreground messages.
 * notificationInitializer starts two flows that nobody awaits: setupLocalNotifications at once,
 * and initializeFirebaseToken after a short delay. The set-up fills m_channel and
 * m_localNotifications, and showLocalNotification logs and drops messages until both are set. Both
 * flows look up PushMessaging in the registry, so it has to be initialised before they run.
 */
#include "notification_service.h"

#include "core/services/hive_services.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "di/notification_click_hook.h"
#include "di/service_registry.h"
#include "features/push/desktop_notifications.h"
#include "features/push/push_messaging.h"
#include "features/session/shared_remote_datasources.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <exception>

namespace merdiva {

namespace {

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Distinct for each message: the message id and both texts.
int notificationId(const PushMessage &message)
{
    // The dereference needs a notification part; showLocalNotification checks for one before it
    // calls hand.
    const PushNotificationPart &part = *message.notification;
    // The fixed seed gives the same message the same id again, so a second attempt at showing it
    // reuses the first one's id. A missing text hashes like an empty one.
    const size_t hash = qHashMulti(0, message.messageId, part.title.value_or(QString()), part.body.value_or(QString()));
    // Keeps the low 31 bits, so the id is never negative: 0xFFFFFFFF becomes 2147483647 instead of
    // -1.
    return int(hash & 0x7FFFFFFF);
}

} // namespace

const NotificationChannel &NotificationService::declaredChannel()
{
    static const NotificationChannel channel {
        QStringLiteral("high_importance_channel"),
        QStringLiteral("High Importance Notifications"),
        QStringLiteral("This channel is used for important notifications."),
        NotificationChannel::Importance::High,
    };
    return channel;
}

NotificationService &NotificationService::_instance()
{
    if (!registry().isRegistered<NotificationService>())
        registry().put(std::make_unique<NotificationService>(), { .permanent = true });
    return registry().find<NotificationService>();
}

void NotificationService::notificationInitializer()
{
    if (!registry().find<HiveServices>().getAllowNotificationToApp())
        return;
    // The coroutine behind this call runs up to its first suspension before the timer below is
    // armed. The timer's context is the application object, so the callback is dropped once that
    // object is gone.
    _takeNotificationPermission();
    // The registration does not wait for the set-up; both run interleaved.
    QTimer::singleShot(kTokenDelay, QCoreApplication::instance(),
        [] { fireAndForget([]() -> QCoro::Task<> { (void)co_await _instance().initializeFirebaseToken(); }()); });
}

void NotificationService::_takeNotificationPermission()
{
    logInfo(QStringLiteral("Setting up notifications for platform: Desktop"));
    fireAndForget(setupLocalNotifications());
}

QCoro::Task<> NotificationService::setupLocalNotifications()
{
    // Only a completed set-up blocks another one; after a failure the flag is still false and a
    // later call starts over.
    if (m_isInitialized)
        co_return;
    // Stored before the steps that can throw. If a permission step fails later, the channel and
    // the pointer stay set and showLocalNotification still tries to show messages.
    m_channel = declaredChannel();
    try {
        m_localNotifications = &desktopNotifications();
        // The click handler is ours: the window comes forward on the
        // notifications page.
        (void)m_localNotifications->initialize({ QStringLiteral("Open notification"), [] {
                                                    // Looked up at the click, not at set-up, so the hook
                                                    // may be registered later; without one a click does
                                                    // nothing.
                                                    if (registry().isRegistered<NotificationClickHook>())
                                                        registry().find<NotificationClickHook>().openNotifications();
                                                } });
        if (m_localNotifications->hasChannels())
            m_localNotifications->createChannel(*m_channel);
        (void)co_await m_localNotifications->requestPermission();
        auto &messaging = PushMessaging::instance();
        co_await messaging.setForegroundNotificationPresentationOptions(true, true, true);
        // Throws PushError when permission is refused, which skips the flag below and ends in the
        // catch.
        co_await messaging.requestPermission({ .alert = true, .badge = true, .sound = true });
        co_await messaging.setForegroundNotificationPresentationOptions(true, true, true);
        m_isInitialized = true;
        logInfo(QStringLiteral("Local notifications initialized"));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Error setting up notifications: ") + describe(error));
    }
}

QCoro::Task<bool> NotificationService::initializeFirebaseToken()
{
    try {
        auto &messaging = PushMessaging::instance();
        // The old token goes first, so the getToken call that follows asks for a fresh one.
        co_await messaging.deleteToken();
        const std::optional<QString> token = co_await messaging.getToken();
        // No relay or a failed token request ends here, and nothing is sent.
        if (!token)
            co_return false;
        (void)co_await saveToken();
        // The result of saveToken is not consulted: true means that a token was obtained and
        // sending it threw nothing.
        co_return true;
    } catch (const std::exception &error) {
        logError(describe(error));
        co_return false;
    }
}

QCoro::Task<bool> NotificationService::saveToken()
{
    co_return co_await registry().find<SharedRemoteDatasources>().sendFirebaseToken();
}

void NotificationService::showLocalNotification(const PushMessage &message)
{
    if (!message.notification) {
        logInfo(QStringLiteral("No notification data in message"));
        return;
    }
    // Covers a message that arrives before the set-up has run, or when notifications are not
    // allowed and it never started.
    if (!m_channel || m_localNotifications == nullptr) {
        logInfo(QStringLiteral("Notification not shown: local notifications are not set up"));
        return;
    }
    const NotificationDetails details { m_channel->id };
    const QString title = message.notification->title.value_or(QString());
    try {
        hand(message, details);
        logInfo(QStringLiteral("Desktop notification shown successfully: ") + title);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Error showing desktop notification: ") + describe(error));
        // One more attempt with the same arguments. A second failure is only logged, so it does
        // not reach the signal that delivered the message.
        try {
            hand(message, details);
            logInfo(QStringLiteral("Fallback notification shown: ") + title);
        } catch (const std::exception &again) {
            logError(QStringLiteral("Fallback notification also failed: ") + describe(again));
        }
    }
}

void NotificationService::hand(const PushMessage &message, const NotificationDetails &details)
{
    // The data travels as compact JSON, for example {"page":"7"}; a message without data gives {}.
    const QString payload
        = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(message.data)).toJson(QJsonDocument::Compact));
    m_localNotifications->show(notificationId(message), message.notification->title.value_or(QString()),
        message.notification->body.value_or(QString()), details, payload);
}

} // namespace merdiva
