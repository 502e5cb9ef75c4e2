/*
 * Sends the sign-in, one-time code and password reset requests and turns each outcome into a value
 * or a Failure. Each method is a coroutine that builds a JSON body, awaits RestApiService::post()
 * and reads the reply, mostly through ApiResponseHandler. Standard exceptions raised on the way
 * are caught and become failures, so callers check the result instead of catching. Login also
 * stores the session token, and a failed reset shows its own toast.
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

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The session token of a sign-in reply: "data"."token" when it is a text.
// Either member present with another kind breaks the envelope.
std::optional<QString> tokenOf(const Json &decoded)
{
    // A reply that is no object, or that lacks either member, simply has no token and login goes
    // on. Only a member of the wrong kind throws.
    if (!decoded.is_object())
        return std::nullopt;
    const Json *data = memberOrNull(decoded, "data");
    if (data == nullptr)
        return std::nullopt;
    if (!data->is_object())
        throw ResponseError("the reply's \"data\" is " + std::string(kindName(*data)) + ", not an object");
    const Json *token = memberOrNull(*data, "token");
    if (token == nullptr)
        return std::nullopt;
    if (!token->is_string())
        throw ResponseError("the reply's \"data.token\" is " + std::string(kindName(*token)) + ", not a text");
    return QString::fromStdString(token->get<std::string>());
}

// The reply's "message" as the reason of a refused reset.
QString messageOf(const RestResponse &reply)
{
    const Json decoded = ApiResponseHandler::decode(reply);
    const Json *message = decoded.is_object() ? memberOrNull(decoded, "message") : nullptr;
    // Without a usable message there is no reason to show, so the status goes into the exception
    // text instead.
    if (message == nullptr)
        throw ResponseError("the reply (status " + std::to_string(reply.statusCode) + ") has no \"message\"");
    if (!message->is_string())
        throw ResponseError("the reply's \"message\" is " + std::string(kindName(*message)) + ", not a text");
    return QString::fromStdString(message->get<std::string>());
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
    // The whole test is one "@": "a@b" counts as an email, while "0501" and an empty text count as
    // a mobile number.
    return identifier.contains(QLatin1Char('@'));
}

// The texts are taken by value because the coroutine outlives the call expression; references
// could dangle after the first co_await.
QCoro::Task<FailureOr<UserModel>> DAuthRemoteDatasource::login(QString username, QString password, QString countryCode)
{
    // Only permanent services from here on: the route that owns this data
    // source may leave while the request runs.
    HiveServices &hive = m_hive;
    // A copy, since the member goes away with the data source while the reader is still called
    // after the connection check.
    const DeviceIdReader deviceId = m_deviceId;
    try {
        if (!co_await isConnected())
            co_return NetworkFailure(noInternetConnection());
        const Json body {
            { "username", utf8(username) },
            { "password", utf8(password) },
            { "country_code", utf8(countryCode) },
            { "device_id", utf8(deviceId()) },
        };
        const RestResponse reply = co_await RestApiService::post(QStringLiteral("login"), body);
        // A token is stored before the user is read from the reply; when there is none, the stored
        // one is left untouched.
        if (const std::optional<QString> token = tokenOf(ApiResponseHandler::decode(reply)))
            hive.setToken(*token);
        devLog(QStringLiteral("USER DATA: ") + redactedText(reply.body));
        // The user sits one level down, under "user" inside "data", next to the token.
        co_return ApiResponseHandler::handleSingleResponse<UserModel>(
            reply, &UserModel::fromJson, QStringLiteral("data.user"));
    } catch (const std::exception &error) {
        const QString description = QString::fromUtf8(error.what());
        devLog(QStringLiteral("ERROR ") + description);
        co_return AuthFailure(description);
    }
}

QCoro::Task<FailureOr<void>> DAuthRemoteDatasource::sendOtp(QString identifier, std::optional<QString> countryCode)
{
    try {
        Json body = Json::object();
        if (isEmail(identifier)) {
            body["email"] = utf8(identifier);
        } else {
            body["mobile"] = utf8(identifier);
            // A mobile number always carries the "country_code" member, as a JSON null when the
            // caller gave none; an email body leaves it out.
            body["country_code"] = countryCode ? Json(utf8(*countryCode)) : Json();
        }
        const RestResponse reply = co_await RestApiService::post(QStringLiteral("send-otp"), body);
        devLog(reply.body);
        // Any 2xx counts as sent, and the body is not parsed for it, so an empty 204 reply
        // succeeds too.
        if (reply.statusCode >= 200 && reply.statusCode <= 299)
            co_return FailureOr<void>();
        // The failure (and the reaction to 426) of the common envelope.
        co_return ApiResponseHandler::handleSingleResponse<void>(reply);
    } catch (const std::exception &error) {
        const QString description = QString::fromUtf8(error.what());
        devLog(description);
        co_return UnknownFailure(description);
    }
}

QCoro::Task<FailureOr<void>> DAuthRemoteDatasource::verifyOtp(QString code, QString countryCode, QString identifier)
{
    try {
        Json body { { "code", utf8(code) } };
        // The same "@" test as in sendOtp() picks the member name, so one identifier goes out
        // under the same key in both requests. The country code is sent with either kind.
        body[isEmail(identifier) ? "email" : "mobile"] = utf8(identifier);
        body["country_code"] = utf8(countryCode);
        const RestResponse reply = co_await RestApiService::post(QStringLiteral("validate-user"), body);
        co_return ApiResponseHandler::handleSingleResponse<void>(reply);
    } catch (const std::exception &error) {
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<FailureOr<void>> DAuthRemoteDatasource::resetMobilePassword(
    QString countryCode, QString mobile, QString code, QString password)
{
    // Declared outside the try block so that a refusal and an exception both reach the toast and
    // log below; success returns before them.
    std::optional<Failure> failure;
    try {
        const Json body {
            { "mobile", utf8(mobile) },
            { "country_code", utf8(countryCode) },
            { "password", utf8(password) },
            { "password_confirmation", utf8(password) },
            { "code", utf8(code) },
        };
        const RestResponse reply = co_await RestApiService::post(QStringLiteral("reset-password-mobile"), body);
        devLog(QStringLiteral("%1 %2").arg(reply.statusCode).arg(reply.body));
        // Narrower than in sendOtp(): only 200 and 201 succeed, and a 204 would go on to
        // messageOf() as a refusal.
        if (reply.statusCode == 200 || reply.statusCode == 201)
            co_return FailureOr<void>();
        // The server's own words become the failure's message; if messageOf() throws, the catch
        // below reports an UnknownFailure instead.
        failure = ValidationFailure(messageOf(reply));
    } catch (const std::exception &error) {
        failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    ToastUtils::showError(failure->message);
    devLog(QStringLiteral("ERROR: ") + failure->message);
    co_return *failure;
}

} // namespace merdiva
