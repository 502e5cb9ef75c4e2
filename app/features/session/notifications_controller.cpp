/*
 * Loads the notifications once the controller starts and keeps them sorted for readers.
 * fetchNotifications raises the loading flag, waits for the shared data source, then either
 * replaces the list or reports the failure, and lowers the flag last. Closing the controller
 * resets both the flag and the list.
 */
#include "notifications_controller.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "core/utils/toast_utils.h"
#include "features/session/shared_remote_datasources.h"

#include <QPointer>
#include <QStringList>

namespace merdiva {

QString notificationIds(const std::vector<NotificationModel> &notifications)
{
    QStringList ids;
    // A notification without an id keeps its place in the text: ids 7, none and 9 give "[7, null,
    // 9]", and an empty list gives "[]".
    for (const NotificationModel &notification : notifications)
        ids.append(notification.id ? QString::number(*notification.id) : QStringLiteral("null"));
    return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
}

NotificationsController::NotificationsController(SharedRemoteDatasources &shared, QObject *parent)
    : Controller(parent)
    , m_shared(shared)
{
}

void NotificationsController::onInit()
{
    fireAndForget(fetchNotifications());
}

void NotificationsController::onClose()
{
    setLoading(false);
    m_notifications.clear();
    Q_EMIT notificationsChanged();
}

void NotificationsController::setLoading(bool loading)
{
    // The signal is sent only for a real change, so onClose can call this whether or not a fetch
    // is running.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

QCoro::Task<> NotificationsController::fetchNotifications()
{
    // Guards against the controller being destroyed during the wait; after that not even the
    // loading flag may be touched.
    const QPointer<NotificationsController> self(this);
    logInfo(QStringLiteral("inside fetchNotifications"));
    setLoading(true);
    FailureOr<std::vector<NotificationModel>> result = co_await m_shared.fetchNotifications();
    if (!self)
        co_return;
    if (result.isFailure()) {
        // Nobody signed in yet: the start-up fetch is refused, silently.
        if (result.failure().message != QLatin1String("auth.unauthorized"))
            ToastUtils::showError(result.failure().message);
    } else {
        std::vector<NotificationModel> notifications = result.takeValue();
        // Sorted before it is stored, so a listener to the signal below never reads the received
        // order.
        sortUnreadFirst(notifications);
        m_notifications = std::move(notifications);
        Q_EMIT notificationsChanged();
        devLog(notificationIds(m_notifications));
    }
    setLoading(false);
}

} // namespace merdiva
