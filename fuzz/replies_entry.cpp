// A reply of any status and any body through every reader of the client: the
// reply handler with each record type at the path the client reads it from.
// The first byte picks the status, the rest is the body, which the list reader
// must also read as its oracle does.

#include "core/network/api_response_handler.h"
#include "core/network/session_events.h"
#include "di/service_registry.h"
#include "fuzz_entry.h"
#include "readers_agree.h"
#include "records/content_model.h"
#include "records/course_model.h"
#include "records/notification_model.h"
#include "records/purchase_course_model.h"
#include "records/user_model.h"

#include <array>
#include <string>

namespace merdiva::fuzz {

namespace {

constexpr std::array kStatuses { 200, 201, 204, 299, 0, 100, 300, 304, 400, 401, 403, 404, 419, 422, 426, 429, 499, 500,
    502, 503, 599, 600, -1 };

// What the handler's listeners saw during one read.
struct Announcements
{
    int sessionEnded = 0;
    int updateRequired = 0;
};

Announcements &announcements()
{
    static Announcements seen = [] {
        auto &events = registry().isRegistered<SessionEvents>()
            ? registry().find<SessionEvents>()
            : registry().put(std::make_unique<SessionEvents>(), { .permanent = true });
        QObject::connect(&events, &SessionEvents::sessionEnded, [] { ++announcements().sessionEnded; });
        QObject::connect(
            &events, &SessionEvents::updateRequired, [](const QString &) { ++announcements().updateRequired; });
        return Announcements {};
    }();
    return seen;
}

[[noreturn]] void broken(const std::string &reader, const std::string &what)
{
    throw RuleBroken(reader + ": " + what);
}

// The failure of a reply outside 200 to 299 is the one its status names, and
// the two program-wide replies are announced once each.
template<class T> void checkResult(const FailureOr<T> &result, int status, bool single, const std::string &reader)
{
    const Announcements seen = announcements();
    announcements() = {};
    const bool success = status >= 200 && status <= 299;
    if (success) {
        if (seen.sessionEnded != 0 || seen.updateRequired != 0)
            broken(reader, "a successful reply was announced as a session event");
        if (result.isFailure() && result.failure().kind != FailureKind::ParsingFailure)
            broken(reader, "a successful reply gave a failure other than a parsing one");
        return;
    }
    if (!result.isFailure())
        broken(reader, "status " + std::to_string(status) + " gave a value");
    const FailureKind kind = result.failure().kind;
    if (status == 426) {
        if (kind != FailureKind::UpgradeRequiredFailure || seen.updateRequired != 1)
            broken(reader, "426 is not an announced upgrade-required failure");
        return;
    }
    if (seen.updateRequired != 0)
        broken(reader, "an update was required without a 426");
    if (status >= 400 && status <= 499) {
        const bool signedOut = kind == FailureKind::AuthFailure;
        if (signedOut != (seen.sessionEnded == 1) || (signedOut && !single)
            || (!signedOut && kind != FailureKind::ValidationFailure))
            broken(reader, "a 4xx reply is neither a validation failure nor one announced sign-out");
        return;
    }
    if (seen.sessionEnded != 0)
        broken(reader, "a session ended without a 4xx reply");
    const FailureKind expected
        = status >= 500 && status <= 599 ? FailureKind::ServerFailure : FailureKind::UnknownFailure;
    if (kind != expected)
        broken(reader, "status " + std::to_string(status) + " gave the wrong failure kind");
}

// A JsonReadError is the documented outcome of a body that breaks its records'
// rules: the caller turns it into a failure. Anything else escapes.
template<class T> void readSingle(const RestResponse &reply, ApiResponseHandler::FromJson<T> fromJson, const char *path)
{
    try {
        checkResult(ApiResponseHandler::handleSingleResponse<T>(reply, fromJson, QString::fromLatin1(path)),
            reply.statusCode, true, std::string("single ") + path);
    } catch (const JsonReadError &) {
        announcements() = {};
    }
}

template<class T> void readList(const RestResponse &reply, const char *path)
{
    try {
        checkResult(ApiResponseHandler::handleListResponse<T>(reply, QString::fromLatin1(path)), reply.statusCode,
            false, std::string("list ") + path);
    } catch (const JsonReadError &) {
        announcements() = {};
    }
}

} // namespace

int fuzzOne(const std::uint8_t *data, std::size_t size)
{
    announcements();
    const int status = size == 0 ? 200 : kStatuses[data[0] % kStatuses.size()];
    const RestResponse reply { status,
        size == 0 ? QString() : QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)) };

    // As the data sources read them.
    readSingle<void>(reply, {}, "");
    readSingle<UserModel>(reply, &UserModel::fromJson, "data.user");
    readList<CourseModel>(reply, "data");
    readList<CourseModel>(reply, "data.bundles");
    readList<PurchaseCourseModel>(reply, "data.purchases");
    readList<NotificationModel>(reply, "data.notifications");
    readList<ContentModel>(reply, "data");
    checkListReadersAgree(reply.body);
    return 0;
}

} // namespace merdiva::fuzz
