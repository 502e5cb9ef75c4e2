/*
 * Talks to the REST service for several features and turns replies into models or plain values.
 * Calls whose failure the caller must handle go through guarded() or getList() and come back as
 * FailureOr; sign-out, the version and review checks and the push registration go through
 * catchingErrors(), whose second argument decides what an error becomes. Apart from the
 * notifications list, the request runs in a lambda passed to the helper, which has to hold
 * whatever it needs by value.
 */
#include "shared_remote_datasources.h"

#include "core/network/api_response_handler.h"
#include "core/network/rest_api_service.h"
#include "core/utils/logger.h"
#include "features/push/push_subscription_service.h"

namespace merdiva {

namespace {

QString textOf(const Json &value)
{
    return QString::fromStdString(textForm(value));
}

// The body as JSON for the log, or as one text when it is not JSON.
Json loggedBody(const RestResponse &reply)
{
    const std::string text = reply.body.toStdString();
    return parseJsonOrNothing(text).value_or(Json(text));
}

} // namespace

// Offset and limit are always sent, while a flag that is off is left out rather than sent as 0.
// With offset 20, free set and filter options "a" and "b", the result is offset=20, limit=10,
// free=1, filter_option[0]=a, filter_option[1]=b. The bundle option adds no parameter, since
// fetchClasses() uses it to choose the endpoint.
QueryParameters classesQueryParameters(const ClassesQuery &query)
{
    QueryParameters parameters {
        { QStringLiteral("offset"), QString::number(query.offset) },
        { QStringLiteral("limit"), QStringLiteral("10") },
    };
    const std::pair<const char *, bool> flags[] = {
        { "upcoming", query.upcoming },
        { "free", query.free },
        { "discount", query.discount },
        { "downloadable", query.downloadable },
        { "reward", query.reward },
    };
    for (const auto &[name, set] : flags)
        if (set)
            parameters.append({ QString::fromLatin1(name), QStringLiteral("1") });
    if (query.sort)
        parameters.append({ QStringLiteral("sort"), *query.sort });
    // An empty list adds nothing, just like an unset one.
    if (query.filterOption)
        for (qsizetype index = 0; index < query.filterOption->size(); ++index)
            parameters.append({ QStringLiteral("filter_option[%1]").arg(index), query.filterOption->at(index) });
    return parameters;
}

QCoro::Task<FailureOr<UserModel>> SharedRemoteDatasources::getUserDataDesktop()
{
    return guarded<UserModel>([]() -> QCoro::Task<FailureOr<UserModel>> {
        const RestResponse reply = co_await RestApiService::get(QStringLiteral("panel/profile-setting"));
        co_return ApiResponseHandler::handleSingleResponse<UserModel>(
            reply, &UserModel::fromJson, QStringLiteral("data.user"));
    });
}

QCoro::Task<> SharedRemoteDatasources::logout()
{
    // The sign-out's failure changes nothing for the caller: the local one has happened.
    return catchingErrors<void>([]() -> QCoro::Task<> { co_await RestApiService::post(QStringLiteral("logout")); },
        [](const QString &description) { devLog(QStringLiteral("Server sign-out failed: ") + description); });
}

QCoro::Task<std::optional<QMap<QString, QString>>> SharedRemoteDatasources::fetchAppVersions()
{
    using Versions = std::optional<QMap<QString, QString>>;
    return catchingErrors<Versions>(
        []() -> QCoro::Task<Versions> {
            const RestResponse reply = co_await RestApiService::get(QStringLiteral("min-app-version"));
            const Json decoded = ApiResponseHandler::decode(reply);
            // A reply without a "data" object gives no map at all, which a caller can tell apart
            // from a reply that merely lacks a platform.
            if (!decoded.is_object())
                co_return std::nullopt;
            const auto data = decoded.find("data");
            if (data == decoded.end() || data->is_null() || !data->is_object())
                co_return std::nullopt;
            QMap<QString, QString> versions;
            // Both keys go into the map even when the service leaves one out: data of {"ios":
            // "2.1.0"} gives "2.1.0" for ios and an empty string for android. Readers must
            // therefore expect a blank minimum.
            for (const char *platform : { "ios", "android" }) {
                const auto found = data->find(platform);
                versions.insert(QString::fromLatin1(platform),
                    found == data->end() || found->is_null() ? QString() : textOf(*found));
            }
            co_return versions;
        },
        loggedFallback<Versions>("fetchAppVersions", std::nullopt));
}

QCoro::Task<bool> SharedRemoteDatasources::isReviewing()
{
    return catchingErrors<bool>(
        []() -> QCoro::Task<bool> {
            const RestResponse reply = co_await RestApiService::get(QStringLiteral("is-in-review"));
            const Json decoded = ApiResponseHandler::decode(reply);
            // Without a "data" object there is no flag to read.
            if (!decoded.is_object() || !decoded.contains("data") || !decoded.at("data").is_object())
                co_return false;
            // value() throws on anything but an object, which the check above rules out; a missing
            // key becomes null and ends as false.
            const Json value = decoded.at("data").value("is_reviewing", Json());
            logInfo(QStringLiteral("value is: ") + (value.is_null() ? QStringLiteral("null") : textOf(value)));
            // The flag is accepted as a boolean, an integer or text: true, 1, "1" and "TRUE" count
            // as set, while 2, 1.0, "yes" and null do not.
            if (value.is_boolean())
                co_return value.get<bool>();
            if (value.is_number_integer())
                co_return value.get<std::int64_t>() == 1;
            if (value.is_string()) {
                const QString text = textOf(value);
                co_return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            }
            co_return false;
        },
        loggedFallback("isReviewing", false));
}

QCoro::Task<FailureOr<std::vector<CourseModel>>> SharedRemoteDatasources::fetchClasses(ClassesQuery query)
{
    using Courses = std::vector<CourseModel>;
    // This function is not a coroutine, so its parameter is gone once the task is returned; the
    // request works on the lambda's own copy.
    return guarded<Courses>(
        [query]() -> QCoro::Task<FailureOr<Courses>> {
            const RestResponse reply = co_await RestApiService::get(
                query.bundle ? QStringLiteral("bundles") : QStringLiteral("courses"), classesQueryParameters(query));
            // Logged before the courses are read from it, so a reply that fails there still shows
            // in the log.
            logJSON(loggedBody(reply), QStringLiteral("BODY:::"));
            // The path has to match the endpoint chosen above, as bundles sit one level deeper
            // than courses.
            co_return ApiResponseHandler::handleListResponse<CourseModel>(
                reply, query.bundle ? QStringLiteral("data.bundles") : QStringLiteral("data"));
        },
        { .failureOf = [](const QString &description) -> Failure {
            devLog(QStringLiteral("fetchClasses: ") + description);
            return UnknownFailure(description);
        } });
}

QCoro::Task<FailureOr<std::vector<NotificationModel>>> SharedRemoteDatasources::fetchNotifications()
{
    return getList<NotificationModel>(QStringLiteral("panel/notifications"), QStringLiteral("data.notifications"));
}

QCoro::Task<bool> SharedRemoteDatasources::sendFirebaseToken()
{
    // No connectivity check: offline, the request fails like any other error.
    return catchingErrors<bool>(
        []() -> QCoro::Task<bool> {
            PushSubscriptionService subscription;
            // This waits for the answer to the permission request, so the registration is not sent
            // before it. A refusal does not stop the registration.
            co_await subscription.init();
            const std::optional<QString> subscriptionId = co_await subscription.getOneSignalUserId();
            // Without a subscription id the request still goes out, with the token as JSON null.
            Json body = { { "token", nullptr } };
            if (subscriptionId)
                body["token"] = subscriptionId->toStdString();
            logJSON(body, QStringLiteral("sendFirebaseToken body"));
            const RestResponse reply = co_await RestApiService::put(QStringLiteral("panel/users/fcm"), body);
            const Json decoded = ApiResponseHandler::decode(reply);
            // "success" missing or not a boolean: an error like any other, silent.
            const std::optional<bool> confirmed = decoded.is_object() ? readBool(decoded, "success") : std::nullopt;
            if (!confirmed)
                co_return false;
            // An explicit false is logged as an error, unlike a missing flag, though the caller
            // gets false for both.
            const bool success = *confirmed;
            if (success)
                logSuccess(QStringLiteral("Firebase token sent successfully"));
            else
                logError(QStringLiteral("Failed to send Firebase token"));
            co_return success;
        },
        [](const QString &) { return false; });
}

} // namespace merdiva
