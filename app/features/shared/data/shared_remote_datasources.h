#pragma once

#include "core/errors/failure.h"
#include "core/network/network_mixin.h"
#include "features/auth/models/user_model.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace merdiva {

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
    // Signs out on the server. Its errors reach the caller.
    QCoro::Task<> logout();
    // "ios" and "android" of the published minimum versions; nothing on any error.
    QCoro::Task<std::optional<QMap<QString, QString>>> fetchAppVersions();
    // The service's review flag; false on any error.
    QCoro::Task<bool> isReviewing();
};

} // namespace merdiva
