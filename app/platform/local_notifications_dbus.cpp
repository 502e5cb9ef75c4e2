// Desktop notifications on Linux: org.freedesktop.Notifications over the
// session bus.

#include "platform/local_notifications.h"

#include "platform/platform_log.h"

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
    bool initialize(const LocalNotificationSettings &settings) override
    {
        m_settings = settings;
        return QDBusConnection::sessionBus().isConnected();
    }

    QCoro::Task<bool> requestPermission() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        co_return bus.isConnected() && bus.interface() != nullptr &&bus.interface()->isServiceRegistered(kService);
    }

    void show(int id, const QString &title, const QString &body, const NotificationDetails &details,
        const QString &payload) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            throw LocalNotificationError("the desktop's session bus cannot be reached");
        // A server that reads markup in bodies would show a message's tags as
        // links and load its pictures, so what it reads is asked first. The
        // replies come back in the order asked: notifications keep theirs.
        const QDBusMessage capabilities
            = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
        auto *asked = new QDBusPendingCallWatcher(bus.asyncCall(capabilities));
        QObject::connect(asked, &QDBusPendingCallWatcher::finished,
            [settings = m_settings, id, title, body, details, payload](QDBusPendingCallWatcher *call) {
                const QDBusPendingReply<QStringList> reply = *call;
                // Unknown capabilities are taken as markup: escaped text reads
                // oddly at worst.
                const bool markup = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
                notify(settings, id, title, markup ? escapedMarkup(body) : body, details, payload);
                call->deleteLater();
            });
    }

private:
    // The body as text inside the notification markup, which is XML-like.
    static QString escapedMarkup(QString text)
    {
        return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
            .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
            .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    }

    static void notify(const LocalNotificationSettings &settings, int id, const QString &title, const QString &body,
        const NotificationDetails &details, const QString &payload)
    {
        QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
        const QVariantMap hints {
            { QStringLiteral("x-merdiva-channel"), details.channelId },
            { QStringLiteral("x-merdiva-id"), id },
            { QStringLiteral("x-merdiva-payload"), payload },
        };
        notify << QStringLiteral("Merdiva Academy") << 0U << QString() << title << body
               << QStringList { QStringLiteral("default"), settings.defaultActionName } << hints << kDefaultTimeout;
        // Not awaited: a server that answers late or not at all holds nothing up.
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(notify));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher *call) {
            if (call->isError())
                platformLog(lcPlatformNotifications(),
                    QStringLiteral("Desktop notification refused: ") + call->error().message());
            call->deleteLater();
        });
    }

    LocalNotificationSettings m_settings;
};

} // namespace

std::unique_ptr<LocalNotifications> LocalNotifications::createForThisDesktop()
{
    return std::make_unique<DBusNotifications>();
}

} // namespace merdiva
