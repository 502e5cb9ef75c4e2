#pragma once

#include "di/controller.h"
#include "records/notification_model.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace merdiva {

class SharedRemoteDatasources;

// The signed-in user's notifications as fetched once at start-up through the
// shared data source, unread first. The home's notification page shows the
// home controller's copy, not this one.
class NotificationsController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    explicit NotificationsController(SharedRemoteDatasources &shared, QObject *parent = nullptr);

    void onInit() override;
    void onClose() override;

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::vector<NotificationModel> &notifications() const { return m_notifications; }

    QCoro::Task<> fetchNotifications();

Q_SIGNALS:
    void isLoadingChanged();
    void notificationsChanged();

private:
    void setLoading(bool loading);

    SharedRemoteDatasources &m_shared;
    bool m_isLoading = false;
    std::vector<NotificationModel> m_notifications;
};

// "[9004, 9002, 9001]": the ids of a received list, for the development log.
[[nodiscard]] QString notificationIds(const std::vector<NotificationModel> &notifications);

} // namespace merdiva
