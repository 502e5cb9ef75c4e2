#pragma once

#include "core/errors/failure.h"
#include "core/network/network_mixin.h"
#include "records/user_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace merdiva {

class HiveServices;

// The requests of sign-in and password recovery. Keeps no state: a request in
// flight touches only the permanent services it was given, so it may outlive
// the sign-in route that owns this data source.
class DAuthRemoteDatasource : public NetworkMixin
{
public:
    using DeviceIdReader = std::function<QString()>;

    // `deviceId` reads the machine identifier (DeviceUtils::deviceId unless a
    // test watches it).
    DAuthRemoteDatasource(HiveServices &hive, ConnectivityService &connectivity, DeviceIdReader deviceId = {});

    // POST "login". A token in the reply is stored before anything else is
    // looked at; errors on the way come back as an AuthFailure.
    QCoro::Task<FailureOr<UserModel>> login(QString username, QString password, QString countryCode);

    // POST "send-otp". A reply outside 200 to 299, or none at all, is a
    // failure: the student must not wait for a code that was never sent.
    // `countryCode` absent is sent as null.
    QCoro::Task<FailureOr<void>> sendOtp(QString identifier, std::optional<QString> countryCode);

    // POST "validate-user": the code checked for the identifier.
    QCoro::Task<FailureOr<void>> verifyOtp(QString code, QString countryCode, QString identifier);

    // POST "reset-password-mobile": success on 200 or 201, else the reply's
    // "message". A failure is also shown to the user here.
    QCoro::Task<FailureOr<void>> resetMobilePassword(
        QString countryCode, QString mobile, QString code, QString password);

    // An identifier with "@" is an e-mail address, any other a mobile number.
    [[nodiscard]] static bool isEmail(const QString &identifier);

private:
    HiveServices &m_hive;
    DeviceIdReader m_deviceId;
};

} // namespace merdiva
