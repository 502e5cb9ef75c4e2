#pragma once

#include "core/errors/failure.h"
#include "core/network/network_mixin.h"
#include "records/notification_model.h"
#include "records/purchase_course_model.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

namespace merdiva {

// The desktop home's requests: the signed-in user's purchases and
// notifications, and a notification marked seen. Never throws to its callers.
class DHomeDatasource : public NetworkMixin
{
public:
    using NetworkMixin::NetworkMixin;

    // "data.purchases" of GET panel/webinars/purchases.
    QCoro::Task<FailureOr<std::vector<PurchaseCourseModel>>> fetchPurchasedCourses();
    // "data.notifications" of GET panel/notifications, as received.
    QCoro::Task<FailureOr<std::vector<NotificationModel>>> fetchNotifications();
    // True only when the server answers {"success": true}; false offline and
    // on every error.
    QCoro::Task<bool> readNotification(std::int64_t id);
};

} // namespace merdiva
