/*
 * Builds the two course requests and names the kind of item a read toggle addresses. Failures come
 * back as values in FailureOr.
 */
#include "d_course_remote_datasource.h"

#include "core/network/api_response_handler.h"
#include "core/network/rest_api_service.h"

namespace merdiva {

QCoro::Task<FailureOr<std::vector<ContentModel>>> DCourseRemoteDatasource::fetchCourseContent(QString courseId)
{
    return getList<ContentModel>(
        QStringLiteral("courses/") + courseId + QStringLiteral("/content"), QStringLiteral("data"));
}

QCoro::Task<FailureOr<void>> DCourseRemoteDatasource::toggleRead(QString courseId, nlohmann::ordered_json body)
{
    return guarded<void>([courseId = std::move(courseId), body = std::move(body)]() -> QCoro::Task<FailureOr<void>> {
        const RestResponse reply
            = co_await RestApiService::post(QStringLiteral("courses/") + courseId + QStringLiteral("/toggle"), body);
        // The status alone decides, so a 204 with an empty body succeeds without reaching the
        // response handler below.
        if (reply.statusCode >= 200 && reply.statusCode <= 299)
            co_return FailureOr<void>();
        co_return ApiResponseHandler::handleSingleResponse<void>(reply);
    });
}

const char *toggleKindKey(const ContentItem &item)
{
    if (item.type == "text_lesson")
        return "text_lesson_id";
    if (item.type == "file")
        return "file_id";
    // Any type other than the two above ends up here, so the result is never null.
    return "session_id";
}

} // namespace merdiva
