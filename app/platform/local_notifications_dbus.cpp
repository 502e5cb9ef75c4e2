// Desktop notifications on Linux: org.freedesktop.Notifications over the
// session bus.

#include "platform/local_notifications.h"

#include "core/utils/logger.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace merdiva {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The server picks its own default timeout for -1.
constexpr int kDefaultTimeout = -1;

class DBusNotifications final : public LocalNotifications
{
public:
    // Stores the settings even when the bus is missing; show takes the label of the click action
    // from them, so this call comes first.
    bool initialize(const LocalNotificationSettings &settings) override
    {
        m_settings = settings;
        return QDBusConnection::sessionBus().isConnected();
    }

    QCoro::Task<bool> requestPermission() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The order of the tests keeps a missing bus interface from being dereferenced.
        co_return bus.isConnected() && bus.interface() != nullptr &&bus.interface()->isServiceRegistered(kService);
    }

    void show(int id, const QString &title, const QString &body, const NotificationDetails &details,
        const QString &payload) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            throw LocalNotificationError("the desktop's session bus cannot be reached");
        // The interface has the same name as the service, hence kService twice.
        QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
        const QVariantMap hints {
            { QStringLiteral("x-merdiva-channel"), details.channelId },
            { QStringLiteral("x-merdiva-id"), id },
            { QStringLiteral("x-merdiva-payload"), payload },
        };
        // The order and types are fixed by the Notify method: 0U is the unsigned id of a
        // notification to replace, zero meaning a new one, and the empty string is the icon.
        // Actions come in pairs of key and label, where "default" is the key for a click on the
        // notification itself.
        notify << QStringLiteral("Merdiva Academy") << 0U << QString() << title << body
               << QStringList { QStringLiteral("default"), m_settings.defaultActionName } << hints << kDefaultTimeout;
        // Not awaited: a server that answers late or not at all holds nothing up.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify));
        // The watcher has no parent, so it deletes itself once the call has finished. The lambda
        // captures nothing and therefore still works if this object is gone by then. An error that
        // arrives this late can only be logged, while a missing bus throws above.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher *call) {
            if (call->isError())
                devLog(QStringLiteral("Desktop notification refused: ") + call->error().message());
            call->deleteLater();
        });
    }

private:
    LocalNotificationSettings m_settings;
};

} // namespace

std::unique_ptr<LocalNotifications> LocalNotifications::createForThisDesktop()
{
    return std::make_unique<DBusNotifications>();
}

} // namespace merdiva
