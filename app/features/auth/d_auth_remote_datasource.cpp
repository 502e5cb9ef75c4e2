/*
 * Sends the requests of sign-in and password recovery and turns each reply into a value or a
 * Failure. Each method wraps its request in guarded(), with options that choose the connection
 * check and how a failure is made. The request lambdas capture copies or the permanent settings
 * store, never this object, so they can outlast the route. Sign-in also stores the session token;
 * the reset alone reports its own failure to the user.
 */
#include "d_auth_remote_datasource.h"

#include "core/network/api_response_handler.h"
#include "core/network/rest_api_service.h"
#include "core/services/hive_services.h"
#include "core/utils/device_utils.h"
#include "core/utils/logger.h"
#include "core/utils/redaction.h"
#include "core/utils/toast_utils.h"

namespace merdiva {

namespace {

// JSON text is UTF-8, so Arabic input has to be converted this way to arrive intact.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The session token of a sign-in reply: "data"."token" when it is a text.
// Either member present with another kind breaks the envelope.
std::optional<QString> tokenOf(const Json &decoded)
{
    // A reply that is no object, or has no data or no token, is not an error here, just a reply
    // without a token. {"data":{"token":"abc"}} gives "abc".
    if (!decoded.is_object())
        return std::nullopt;
    const Json *data = memberOrNull(decoded, "data");
    if (data == nullptr)
        return std::nullopt;
    const std::optional<std::string> token = readWithin("data", [data] {
        // Data of another kind, such as a list, fails here instead of passing for a missing token.
        requireObject(*data);
        return readText(*data, "token");
    });
    if (!token)
        return std::nullopt;
    return QString::fromStdString(*token);
}

// The reply's "message" as the reason of a refused reset.
QString messageOf(const RestResponse &reply)
{
    const Json decoded = ApiResponseHandler::decode(reply);
    const std::optional<std::string> message = decoded.is_object() ? readText(decoded, "message") : std::nullopt;
    // A refusal without a reason cannot be shown to the user, so it is raised as a read error that
    // names the status. A 422 reply with {"message":"Expired"} gives "Expired".
    if (!message)
        throw JsonReadError({}, "the reply (status " + std::to_string(reply.statusCode) + ") has no \"message\"");
    return QString::fromStdString(*message);
}

} // namespace

DAuthRemoteDatasource::DAuthRemoteDatasource(
    HiveServices &hive, ConnectivityService &connectivity, DeviceIdReader deviceId)
    : NetworkMixin(connectivity)
    , m_hive(hive)
    , m_deviceId(deviceId ? std::move(deviceId) : DeviceIdReader(&DeviceUtils::deviceId))
{
}

bool DAuthRemoteDatasource::isEmail(const QString &identifier)
{
    // Just the sign decides, with no check of the address: "a@b" is an email, "501234567" a mobile
    // number. Being static, it can be used in the request lambdas without capturing this object.
    return identifier.contains(QLatin1Char('@'));
}

QCoro::Task<FailureOr<UserModel>> DAuthRemoteDatasource::login(QString username, QString password, QString countryCode)
{
    // Only permanent services in the request: the route that owns this data
    // source may leave while it runs.
    return guarded<UserModel>(
        [&hive = m_hive, deviceId = m_deviceId, username, password,
            countryCode]() -> QCoro::Task<FailureOr<UserModel>> {
            const Json body {
                { "username", utf8(username) },
                { "password", utf8(password) },
                { "country_code", utf8(countryCode) },
                { "device_id", utf8(deviceId()) },
            };
            const RestResponse reply = co_await RestApiService::post(QStringLiteral("login"), body);
            // A reply without a token leaves the stored one as it is. The token is looked for
            // whatever the status, and before the user is read.
            if (const std::optional<QString> token = tokenOf(ApiResponseHandler::decode(reply)))
                hive.setToken(*token);
            // The reply can hold the session token, so it is redacted before logging, and that
            // work is skipped when the line would not be printed.
            if (linePrinted(lcDev()))
                devLog(QStringLiteral("USER DATA: ") + redactedText(reply.body));
            // The user sits one level below the envelope's data, beside the token, hence the
            // dotted path.
            co_return ApiResponseHandler::handleSingleResponse<UserModel>(
                reply, &UserModel::fromJson, QStringLiteral("data.user"));
        },
        { .failureOf = [](const QString &description) -> Failure {
            devLog(QStringLiteral("ERROR ") + description);
            return AuthFailure(description);
        } });
}

QCoro::Task<FailureOr<void>> DAuthRemoteDatasource::sendOtp(QString identifier, std::optional<QString> countryCode)
{
    return guarded<void>(
        [identifier, countryCode]() -> QCoro::Task<FailureOr<void>> {
            Json body = Json::object();
            // An email goes alone and any country code passed with it is ignored. A mobile number
            // always carries the country_code key, as null when the caller gave none.
            if (isEmail(identifier)) {
                body["email"] = utf8(identifier);
            } else {
                body["mobile"] = utf8(identifier);
                body["country_code"] = countryCode ? Json(utf8(*countryCode)) : Json();
            }
            const RestResponse reply = co_await RestApiService::post(QStringLiteral("send-otp"), body);
            devLog(reply.body);
            // Success rests on the status alone and the body is not parsed, so an empty 204 reply
            // counts too, while 302 or 422 goes on to the common handler.
            if (reply.statusCode >= 200 && reply.statusCode <= 299)
                co_return FailureOr<void>();
            // The failure (and the reaction to 426) of the common envelope.
            co_return ApiResponseHandler::handleSingleResponse<void>(reply);
        },
        { .checkConnection = false, .failureOf = [](const QString &description) -> Failure {
             devLog(description);
             return UnknownFailure(description);
         } });
}

QCoro::Task<FailureOr<void>> DAuthRemoteDatasource::verifyOtp(QString code, QString countryCode, QString identifier)
{
    return guarded<void>(
        [code, countryCode, identifier]() -> QCoro::Task<FailureOr<void>> {
            Json body { { "code", utf8(code) } };
            // The same test as in sendOtp() picks the key, so a code is checked under the kind of
            // identifier it was sent to. Here the country code goes along for an email as well.
            body[isEmail(identifier) ? "email" : "mobile"] = utf8(identifier);
            body["country_code"] = utf8(countryCode);
            const RestResponse reply = co_await RestApiService::post(QStringLiteral("validate-user"), body);
            co_return ApiResponseHandler::handleSingleResponse<void>(reply);
        },
        { .checkConnection = false });
}

// A coroutine itself, unlike the other requests, which just return the guarded task: it has to
// wait for the result in order to show a failure.
QCoro::Task<FailureOr<void>> DAuthRemoteDatasource::resetMobilePassword(
    QString countryCode, QString mobile, QString code, QString password)
{
    // Made in a statement of its own: GCC 12 destroys a lambda's captures twice
    // when the lambda is a temporary of a co_await expression.
    QCoro::Task<FailureOr<void>> reset = guarded<void>(
        [countryCode, mobile, code, password]() -> QCoro::Task<FailureOr<void>> {
            const Json body {
                { "mobile", utf8(mobile) },
                { "country_code", utf8(countryCode) },
                { "password", utf8(password) },
                { "password_confirmation", utf8(password) },
                { "code", utf8(code) },
            };
            const RestResponse reply = co_await RestApiService::post(QStringLiteral("reset-password-mobile"), body);
            devLog(QStringLiteral("%1 %2").arg(reply.statusCode).arg(reply.body));
            // Only these two statuses count as done. Any other is read as a refusal whose message
            // becomes the ValidationFailure, so a 422 shows the server's own reason.
            if (reply.statusCode == 200 || reply.statusCode == 201)
                co_return FailureOr<void>();
            co_return ValidationFailure(messageOf(reply));
        },
        { .checkConnection = false });
    const FailureOr<void> result = co_await std::move(reset);
    // From here on only static helpers and locals are used, so it does not matter if the data
    // source has gone during the wait. The toast is shown here and the failure still returned, so
    // a caller need not show it again.
    if (result.isFailure()) {
        ToastUtils::showError(result.failure().message);
        devLog(QStringLiteral("ERROR: ") + result.failure().message);
    }
    co_return result;
}

} // namespace merdiva
