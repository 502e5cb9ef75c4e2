// Desktop notifications on Linux: org.freedesktop.Notifications over the
// session bus.

#include "platform/local_notifications.h"

#include "platform/platform_log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <memory>

namespace merdiva {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The server picks its own default timeout for -1.
constexpr int kDefaultTimeout = -1;

// The server's signals about the notifications that this program showed: a
// click ("default" action) runs the click handler; a closed notification is
// forgotten.
class NotificationSignals : public QObject
{
    Q_OBJECT

public:
    std::function<void()> onClicked;

    void shown(uint serverId) { m_shown.insert(serverId); }

    // QtDBus connects signals by slot signature only.
    bool listen(QDBusConnection bus)
    {
        const bool actions = bus.connect(
            kService, kPath, kService, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
        const bool closed = bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
            SLOT(notificationClosed(uint, uint)));
        return actions && closed;
    }

public Q_SLOTS:
    void actionInvoked(uint serverId, const QString &action)
    {
        // Another program's notification, or an action we never offered.
        if (!m_shown.contains(serverId) || action != QLatin1String("default"))
            return;
        if (onClicked)
            onClicked();
    }

    void notificationClosed(uint serverId, uint) { m_shown.remove(serverId); }

private:
    QSet<uint> m_shown;
};

class DBusNotifications final : public LocalNotifications
{
public:
    bool initialize(const LocalNotificationSettings &settings) override
    {
        m_settings = settings;
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_signals->onClicked = settings.onClicked;
        if (bus.isConnected() && !m_listening) {
            m_listening = m_signals->listen(bus);
            if (!m_listening)
                platformLog(
                    lcPlatformNotifications(), QStringLiteral("Clicks on desktop notifications cannot be received"));
        }
        return bus.isConnected();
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
        // A server that reads markup in bodies would show a message's tags as
        // links and load its pictures, so what it reads is asked first. The
        // replies come back in the order asked: notifications keep theirs.
        const QDBusMessage capabilities
            = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
        auto *asked = new QDBusPendingCallWatcher(bus.asyncCall(capabilities));
        QObject::connect(asked, &QDBusPendingCallWatcher::finished,
            [settings = m_settings, receiver = std::weak_ptr<NotificationSignals>(m_signals), id, title, body, details,
                payload](QDBusPendingCallWatcher *call) {
                const QDBusPendingReply<QStringList> reply = *call;
                // Unknown capabilities are taken as markup: escaped text reads
                // oddly at worst.
                const bool markup = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
                notify(settings, receiver, id, title, markup ? escapedMarkup(body) : body, details, payload);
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

    static void notify(const LocalNotificationSettings &settings, const std::weak_ptr<NotificationSignals> &receiver,
        int id, const QString &title, const QString &body, const NotificationDetails &details, const QString &payload)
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
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [receiver](QDBusPendingCallWatcher *call) {
            const QDBusPendingReply<uint> reply = *call;
            if (reply.isError())
                platformLog(lcPlatformNotifications(),
                    QStringLiteral("Desktop notification refused: ") + reply.error().message());
            else if (const auto listener = receiver.lock())
                listener->shown(reply.value());
            call->deleteLater();
        });
    }

    LocalNotificationSettings m_settings;
    std::shared_ptr<NotificationSignals> m_signals = std::make_shared<NotificationSignals>();
    bool m_listening = false;
};

} // namespace

std::unique_ptr<LocalNotifications> LocalNotifications::createForThisDesktop()
{
    return std::make_unique<DBusNotifications>();
}

} // namespace merdiva

#include "local_notifications_dbus.moc"
