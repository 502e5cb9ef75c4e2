#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace merdiva {

struct LocalNotificationError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A notification channel, for systems that group notifications into channels.
struct NotificationChannel
{
    QString id;
    QString name;
    QString description;
    enum class Importance { Default, High } importance = Importance::Default;
};

struct LocalNotificationSettings
{
    QString defaultActionName; // Linux desktops: the name of the click action
    // A click on a notification that this program showed; none: nothing.
    std::function<void()> onClicked;
};

// How one notification is presented: the channel's identity where channels
// exist, the desktop's default timeout and no actions of its own.
struct NotificationDetails
{
    QString channelId;
};

// The desktop's notification facility: org.freedesktop.Notifications over
// D-Bus on Linux, the tray's balloon on Windows. A click on a notification
// runs the settings' onClicked.
class LocalNotifications
{
public:
    virtual ~LocalNotifications() = default;

    // The facility of this desktop.
    [[nodiscard]] static std::unique_ptr<LocalNotifications> createForThisDesktop();

    virtual bool initialize(const LocalNotificationSettings &settings) = 0;
    [[nodiscard]] virtual bool hasChannels() const { return false; }
    virtual void createChannel(const NotificationChannel &) { }
    // Whether this desktop can show notifications now (a notification service
    // runs, a tray exists).
    [[nodiscard]] virtual QCoro::Task<bool> requestPermission() = 0;
    // Hands the notification over without waiting for it to be shown; throws
    // LocalNotificationError when it cannot be handed over.
    virtual void show(
        int id, const QString &title, const QString &body, const NotificationDetails &details, const QString &payload)
        = 0;
};

} // namespace merdiva
