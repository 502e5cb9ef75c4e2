#pragma once

#include "features/push/push_message.h"
#include "platform/local_notifications.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace merdiva {

// Prepares local desktop notifications, registers this device for push
// messages with the platform, and shows foreground messages. One per process.
class NotificationService
{
public:
    static constexpr std::chrono::milliseconds kTokenDelay { 100 };

    // The declared channel.
    static const NotificationChannel &declaredChannel();

    // The process's service, made on first use.
    [[nodiscard]] static NotificationService &_instance();

    // Starts the set-up and the device registration when notifications are
    // allowed; returns at once.
    void notificationInitializer();
    void _takeNotificationPermission();
    QCoro::Task<> setupLocalNotifications();
    QCoro::Task<bool> initializeFirebaseToken();
    QCoro::Task<bool> saveToken();
    // Shows one foreground message; returns at once.
    void showLocalNotification(const PushMessage &message);

    [[nodiscard]] bool isInitialized() const { return m_isInitialized; }

private:
    void hand(const PushMessage &message, const NotificationDetails &details);

    bool m_isInitialized = false;
    std::optional<NotificationChannel> m_channel;
    LocalNotifications *m_localNotifications = nullptr;
};

} // namespace merdiva
