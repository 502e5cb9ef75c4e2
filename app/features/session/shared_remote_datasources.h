#pragma once

#include "core/errors/failure.h"
#include "core/network/network_mixin.h"
#include "records/course_model.h"
#include "records/notification_model.h"
#include "records/user_model.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace merdiva {

// The options of a catalogue request; by default the first page of courses.
struct ClassesQuery
{
    int offset = 0;
    bool upcoming = false;
    bool free = false;
    bool discount = false;
    bool downloadable = false;
    bool reward = false;
    // Bundles instead of courses.
    bool bundle = false;
    std::optional<QString> sort;
    // Sent as filter_option[0], filter_option[1], ...
    std::optional<QStringList> filterOption;
};

// The query parameters of a catalogue request, in the order they are sent.
[[nodiscard]] QList<std::pair<QString, QString>> classesQueryParameters(const ClassesQuery &query);

// The remote operations that several features share. Keeps no state beyond
// the connectivity service.
class SharedRemoteDatasources : public NetworkMixin
{
public:
    explicit SharedRemoteDatasources(ConnectivityService &connectivity)
        : NetworkMixin(connectivity)
    {
    }

    // The signed-in user's profile ("data.user").
    QCoro::Task<FailureOr<UserModel>> getUserDataDesktop();
    // Signs out on the server; a failure is only logged, as nothing depends on it.
    QCoro::Task<> logout();
    // "ios" and "android" of the published minimum versions; nothing on any error.
    QCoro::Task<std::optional<QMap<QString, QString>>> fetchAppVersions();
    // The service's review flag; false on any error.
    QCoro::Task<bool> isReviewing();
    // One page of the catalogue: courses ("data") or bundles ("data.bundles").
    QCoro::Task<FailureOr<std::vector<CourseModel>>> fetchClasses(ClassesQuery query = {});
    // The signed-in user's notifications ("data.notifications"), as received.
    QCoro::Task<FailureOr<std::vector<NotificationModel>>> fetchNotifications();
    // Registers this device's push subscription id with the platform; true when
    // the platform confirmed it, false on any failure (never throws).
    QCoro::Task<bool> sendFirebaseToken();
};

} // namespace merdiva
