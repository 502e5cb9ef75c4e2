/*
 * Connects the push client to the notification service: foreground messages are logged and passed
 * to showLocalNotification. PushMessaging must be initialised before installPushHandlers, which
 * looks it up in the registry.
 */
#include "push_handlers.h"

#include "config/settings.h"
#include "core/utils/logger.h"
#include "di/service_registry.h"
#include "features/push/push_messaging.h"
#include "notification_service.h"

#include <QCoreApplication>

namespace merdiva {

QCoro::Task<> _firebaseMessagingBackgroundHandler(PushMessage)
{
    (void)co_await PushMessaging::initializeApp(registry().find<Settings>().pushProject);
}

void foregroundMessageHandler(const PushMessage &message)
{
    const auto &part = message.notification;
    // The word "null" stands in for a missing part or title, in the log line only.
    const QString title = part && part->title ? *part->title : QStringLiteral("null");
    logInfo(
        QStringLiteral("Received foreground message on ") + QStringLiteral("Desktop") + QStringLiteral(": ") + title);
    NotificationService::_instance().showLocalNotification(message);
}

void installPushHandlers()
{
    auto &messaging = PushMessaging::instance();
    messaging.onBackgroundMessage(&_firebaseMessagingBackgroundHandler);
    // With the application object as context, the subscription ends when that object is destroyed.
    messaging.listen(QCoreApplication::instance(), &foregroundMessageHandler);
}

} // namespace merdiva
