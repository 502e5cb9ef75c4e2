#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace merdiva {

class PushRelayClient;

// The push subscription client, with the calls the push subscription service
// makes: log level, initialisation with the application id, the permission
// request with its observers, and the subscription id, which the push relay
// hands out at registration. Without a relay there is no subscription id.
class PushSubscriptionClient
{
public:
    enum class LogLevel { None, Error, Verbose };

    // The process's client, registered on first use.
    [[nodiscard]] static PushSubscriptionClient &instance();

    explicit PushSubscriptionClient(PushRelayClient *relay);

    void setLogLevel(LogLevel level) { m_logLevel = level; }
    [[nodiscard]] LogLevel logLevel() const { return m_logLevel; }
    void initialize(const QString &appId);
    [[nodiscard]] const QString &appId() const { return m_appId; }
    // Whether notifications may be shown; `fallbackToSettings` has no settings
    // page to open on a desktop. Observers hear of every change.
    QCoro::Task<bool> requestPermission(bool fallbackToSettings);
    void addPermissionObserver(std::function<void(bool)> observer);
    [[nodiscard]] std::size_t permissionObserverCount() const { return m_observers.size(); }
    QCoro::Task<std::optional<QString>> subscriptionId();

private:
    PushRelayClient *m_relay = nullptr;
    LogLevel m_logLevel = LogLevel::Error;
    QString m_appId;
    std::optional<bool> m_permission;
    std::vector<std::function<void(bool)>> m_observers;
};

} // namespace merdiva
