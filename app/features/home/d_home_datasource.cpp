/*
 * Words the desktop home's three requests and reduces their replies to what the controller needs.
 * The two lists come back as a value or a failure, while marking a notification ends in a plain
 * yes or no.
 */
#include "d_home_datasource.h"

#include "core/network/api_response_handler.h"
#include "core/network/rest_api_service.h"
#include "core/utils/logger.h"

namespace merdiva {

QCoro::Task<FailureOr<std::vector<PurchaseCourseModel>>> DHomeDatasource::fetchPurchasedCourses()
{
    return getList<PurchaseCourseModel>(QStringLiteral("panel/webinars/purchases"), QStringLiteral("data.purchases"));
}

QCoro::Task<FailureOr<std::vector<NotificationModel>>> DHomeDatasource::fetchNotifications()
{
    return getList<NotificationModel>(QStringLiteral("panel/notifications"), QStringLiteral("data.notifications"));
}

QCoro::Task<bool> DHomeDatasource::readNotification(std::int64_t id)
{
    // An exception inside the lambda, such as one from the request or the decoding, ends in the
    // logged fallback false.
    return catchingErrors<bool>(
        [this, id]() -> QCoro::Task<bool> {
            // Offline, the answer is false without a request being sent.
            const bool connected = co_await isConnected();
            if (!connected)
                co_return false;
            const RestResponse reply
                = co_await RestApiService::post(QStringLiteral("panel/notifications/%1/seen").arg(id));
            const Json decoded = ApiResponseHandler::decode(reply);
            // The reply must be an object whose "success" is a JSON boolean: {"success": 1} and
            // {"success": "true"} both give false, as does a reply that is a list.
            const Json *success = decoded.is_object() ? memberOrNull(decoded, "success") : nullptr;
            co_return success != nullptr && success->is_boolean() && success->get<bool>();
        },
        loggedFallback("readNotification", false));
}

} // namespace merdiva
