#pragma once

#include "config/settings.h"
#include "features/push/push_message.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace merdiva {

class PushRelayClient;

struct PushError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// What a permission request asks for.
struct PushPermissionRequest
{
    bool alert = true;
    bool badge = true;
    bool sound = true;
    bool provisional = false;
    bool critical = false;
};

// The push messaging client, with the calls start-up and the notification
// service make: the project initialised once with its options, a background
// handler, the stream of foreground messages, the token, the permission and
// the foreground presentation options. Messages come from the push relay;
// without one configured there is no token and no message, and every other
// call works. A desktop program receives messages only while it runs, so each
// one is a foreground message.
class PushMessaging : public QObject
{
    Q_OBJECT

public:
    using BackgroundHandler = std::function<QCoro::Task<>(const PushMessage &)>;

    // The project, made with `options` on the first call and registered for
    // the process; later calls complete with the same project.
    static QCoro::Task<PushMessaging *> initializeApp(PushProjectOptions options);
    // The initialised project; a programming error before initializeApp.
    [[nodiscard]] static PushMessaging &instance();

    PushMessaging(PushProjectOptions options, PushRelayClient *relay);

    [[nodiscard]] const PushProjectOptions &options() const { return m_options; }

    void onBackgroundMessage(BackgroundHandler handler);
    [[nodiscard]] bool hasBackgroundHandler() const { return bool(m_backgroundHandler); }
    // Subscribes to foreground messages: `onMessage` is emitted for each one
    // from then on (the relay's stream opens at the first subscription).
    QMetaObject::Connection listen(QObject *context, std::function<void(const PushMessage &)> handler);

    QCoro::Task<> deleteToken();
    // Nothing without a relay or when it cannot be reached.
    QCoro::Task<std::optional<QString>> getToken();
    // Throws PushError when notifications cannot be shown on this desktop.
    QCoro::Task<> requestPermission(PushPermissionRequest request);
    QCoro::Task<> setForegroundNotificationPresentationOptions(bool alert, bool badge, bool sound);
    [[nodiscard]] bool presentsInForeground() const { return m_presentAlert; }

Q_SIGNALS:
    void onMessage(const merdiva::PushMessage &message);

private:
    PushProjectOptions m_options;
    PushRelayClient *m_relay = nullptr;
    BackgroundHandler m_backgroundHandler;
    bool m_presentAlert = false;
};

} // namespace merdiva
