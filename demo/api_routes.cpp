/*
 * Turns each row of an endpoint table into an httplib route and answers it in JSON. A request
 * passes one chain: the offline and delay switches, the API key, a forced upgrade, a simulated
 * failure, the bearer token where the row asks for it, then the row's handler. The handler gets a
 * Call, reads the body through BodyFields, and lets refuseInvalid answer before it uses what it
 * read. The admin route skips that chain and has its own check. Handlers keep no state of their
 * own: it lives in the PlatformParts they get by reference, which must outlive the server.
 */
#include "api_routes.h"

#include "body_fields.h"
#include "messages.h"

#include <sodium.h>

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <thread>

namespace merdiva::demo {

namespace {

using Json = nlohmann::ordered_json;

// Ends with a slash, and the paths in kEndpoints start without one: "/api/development/" and
// "login" join to "/api/development/login". serve cuts the same length off again to get the
// endpoint's name.
constexpr std::string_view kApiBase = "/api/development/";

std::string jsonText(const Json &body)
{
    // A body built from a request's bytes may hold invalid UTF-8; never throw on it.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The body is never empty, so the error handler set in addJsonErrorReplies leaves replies made
// here as they are, even with a 4xx or 5xx status.
void replyJson(httplib::Response &response, int status, const Json &body)
{
    response.status = status;
    response.set_content(jsonText(body), "application/json; charset=utf-8");
}

// Accepts a whole number from 0 up to the 64-bit limit, and nothing around it. "42" gives 42;
// "42a" stops before the end, "-1" parses but is below 0, and "" or an overflowing number fails,
// so these give nothing.
std::optional<std::int64_t> parseId(std::string_view text)
{
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || id < 0)
        return std::nullopt;
    return id;
}

// Counts characters, not bytes, so an Arabic password is measured fairly.
std::size_t characterCount(const std::string &text)
{
    std::size_t count = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the top bits 10, and every other byte starts a character.
        // The letter alef is D8 A7: D8 & C0 is C0 and counts, A7 & C0 is 80 and does not, so two
        // bytes give one character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// One API request on its way through the checks and its handler.
struct Call
{
    // The references are borrowed from the httplib call being served, so a Call must not be kept
    // after its handler returns.
    const httplib::Request &request;
    httplib::Response &response;
    PlatformParts &parts;
    // Stays 0 until serve has accepted a token, so only handlers of rows with needsToken set may
    // rely on it.
    std::int64_t studentId = 0;

    // The language comes from the request's own "locale" header, so two clients can get the same
    // message in different languages.
    [[nodiscard]] std::string say(const Message &message) const
    {
        return localized(message, request.get_header_value("locale"));
    }

    // Null data and a missing message leave their members out of the reply. An object that merely
    // holds a null, as profile may send, is still written as "data".
    void succeed(const Json &data, const Message *message = nullptr)
    {
        Json body = { { "success", true } };
        if (message)
            body["message"] = say(*message);
        if (!data.is_null())
            body["data"] = data;
        replyJson(response, 200, body);
    }

    void succeedWith(const Message &message) { succeed(nullptr, &message); }

    // Only sets the reply and does not end the request, so the caller has to return right after
    // it. Null errors leave the "errors" member out.
    void fail(int status, const std::string &message, const Json &errors = nullptr)
    {
        Json body = { { "success", false }, { "message", message } };
        if (!errors.is_null())
            body["errors"] = errors;
        replyJson(response, status, body);
    }

    void fail(int status, const Message &message) { fail(status, say(message)); }

    // The body as fields, or nothing after answering 400 for a body that is
    // not a JSON object.
    std::optional<BodyFields> body()
    {
        // When this gives nothing the 400 is already in the response, and the handler must return
        // without answering again.
        auto fields = BodyFields::parse(request.body);
        if (!fields)
            fail(400, messages::kBadJson);
        return fields;
    }

    // True after answering 422 when the fields had problems.
    bool refuseInvalid(const BodyFields &fields)
    {
        // Called once after all fields are read, so a single 422 lists every problem found. The
        // "message" carries the first one, for clients that show just one line.
        if (!fields.hasErrors())
            return false;
        fail(422, fields.firstError(), fields.errors());
        return true;
    }

    // Index 0 is the whole matched path and 1 the first group in the endpoint's pattern. For
    // "courses/7/content" match(1) is "7"; an index the pattern does not have gives an empty
    // string.
    [[nodiscard]] std::string match(std::size_t index) const
    {
        return index < request.matches.size() ? request.matches[index].str() : std::string();
    }
};

// The identity of a recovery request: "email", or "mobile" with "country_code".
Identity identityOf(BodyFields &fields)
{
    // An email decides the matter: when it is there, the mobile number and country code are not
    // read and so cannot cause errors. The braces fill Identity in the order country code, mobile,
    // email.
    if (fields.has("email"))
        return { {}, {}, fields.requiredText("email") };
    Identity identity;
    identity.mobile = fields.requiredText("mobile");
    identity.countryCode = fields.requiredText("country_code");
    return identity;
}

// For log lines only. Country code "20" and mobile "100" become "+20 100"; an identity with an
// email is shown by that alone.
std::string describe(const Identity &identity)
{
    return identity.email.empty() ? "+" + identity.countryCode + " " + identity.mobile : identity.email;
}

void login(Call &call)
{
    auto fields = call.body();
    if (!fields)
        return;
    const auto username = fields->requiredText("username");
    const auto password = fields->requiredText("password");
    // Optional because a username may be an email. A login by mobile number without it goes on
    // with an empty country code.
    const auto countryCode = fields->optionalText("country_code");
    (void)fields->optionalText("device_id");
    if (call.refuseInvalid(*fields))
        return;
    // The '@' alone tells the two kinds of username apart: with one it is taken as an email,
    // otherwise as a mobile number that belongs with the country code.
    const Identity identity = username.find('@') != std::string::npos
        ? Identity { {}, {}, username }
        : Identity { countryCode.value_or(""), username, {} };
    const auto session = call.parts.accounts.signIn(identity, password);
    // signIn gives no reason for a refusal, so the client sees the same 422 whatever was wrong
    // with the name or password.
    if (!session) {
        call.fail(422, messages::kSignInFailed);
        return;
    }
    call.succeed({ { "token", session->token }, { "user", session->user } }, &messages::kSignedIn);
}

void sendOtp(Call &call)
{
    auto fields = call.body();
    if (!fields)
        return;
    // Has to come before refuseInvalid, because identityOf is what records the missing fields.
    const auto identity = identityOf(*fields);
    if (call.refuseInvalid(*fields))
        return;
    // The console stands in for the text message; no reply ever carries the code.
    if (const auto code = call.parts.accounts.sendCode(identity)) {
        // The identity is text from the request, so it goes through printablePath before it
        // reaches the console.
        call.parts.log.write(
            "[otp] One-time code for " + printablePath(describe(identity)) + ": " + *code + " (valid for 10 minutes)");
    } else {
        call.parts.log.write("[otp] No student has " + printablePath(describe(identity)) + "; no code was sent");
    }
    // The same answer either way, so the reply does not tell who has an account.
    call.succeedWith(messages::kCodeSent);
}

void validateUser(Call &call)
{
    auto fields = call.body();
    if (!fields)
        return;
    const auto code = fields->requiredText("code");
    const auto identity = identityOf(*fields);
    if (call.refuseInvalid(*fields))
        return;
    // The code is checked against the identity sent with it, so both have to be repeated here just
    // as they were given to send-otp.
    if (!call.parts.accounts.checkCode(identity, code)) {
        call.fail(422, messages::kCodeRejected);
        return;
    }
    call.succeedWith(messages::kCodeAccepted);
}

void resetPasswordMobile(Call &call)
{
    auto fields = call.body();
    if (!fields)
        return;
    // Filled by hand instead of through identityOf, since this endpoint works by mobile number
    // only and ignores an "email" field.
    Identity identity;
    identity.mobile = fields->requiredText("mobile");
    identity.countryCode = fields->requiredText("country_code");
    const auto password = fields->requiredText("password");
    const auto confirmation = fields->requiredText("password_confirmation");
    const auto code = fields->requiredText("code");
    if (call.refuseInvalid(*fields))
        return;
    // Both password checks come before resetPassword, so a mistyped or short password is refused
    // without the code being handed to the accounts at all.
    if (password != confirmation) {
        call.fail(422, messages::kPasswordsDiffer);
        return;
    }
    // Shorter passwords could never be typed into the client's sign-in form.
    if (characterCount(password) < 6) {
        call.fail(422, messages::kPasswordTooShort);
        return;
    }
    // A wrong code and an unknown identity end in the same message, as in validateUser.
    if (!call.parts.accounts.resetPassword(identity, code, password)) {
        call.fail(422, messages::kCodeRejected);
        return;
    }
    call.parts.log.write("[otp] The password of " + printablePath(describe(identity)) + " was changed");
    call.succeedWith(messages::kPasswordChanged);
}

void profile(Call &call)
{
    const auto user = call.parts.accounts.user(call.studentId);
    // When the accounts have no record for the id, "user" is sent as null, and the reply is still
    // a 200 with a "data" object.
    call.succeed({ { "user", user.value_or(Json()) } });
}

void logout(Call &call)
{
    // Takes the raw header, in the same form that serve gave to authenticate. The row needs a
    // token, so a request with a refused one never gets here.
    call.parts.accounts.signOut(call.request.get_header_value("Authorization"));
    call.succeedWith(messages::kSignedOut);
}

void minAppVersion(Call &call)
{
    const auto version = call.parts.switches.minAppVersion();
    // One switch feeds both platforms, so they cannot be given different minimum versions.
    call.succeed({ { "ios", version }, { "android", version } });
}

void isInReview(Call &call)
{
    call.succeed({ { "is_reviewing", call.parts.switches.isReviewing() } });
}

// Reads the catalogue query; answers 422 and gives nothing on a bad value.
std::optional<CourseQuery> courseQuery(Call &call)
{
    CourseQuery query;
    // Collects problems by parameter name while the loop goes on, so one reply covers all bad
    // parameters.
    auto errors = Json::object();
    // A parameter without a value, as in "?free=", counts as false. The first push_back on a new
    // key turns its null into an array, which gives the {"field": ["problem"]} form of the other
    // 422 replies.
    const auto flag = [&](const std::string &key, const std::string &value, bool &target) {
        if (value == "1" || value == "true")
            target = true;
        else if (value == "0" || value == "false" || value.empty())
            target = false;
        else
            errors[key].push_back("The " + key + " field must be 1 or 0.");
    };
    // A parameter sent twice is visited twice: the later good value replaces the earlier one, but
    // a single bad value is enough to refuse the request.
    for (const auto &[key, value] : call.request.params) {
        if (key == "offset" || key == "limit") {
            const auto number = parseId(value);
            // The bounds include both ends: limit=100 and offset=0 pass, limit=0 and limit=101 do
            // not. parseId has already dropped negative numbers and text such as "10x".
            const std::int64_t max = key == "offset" ? 1000000 : 100;
            const std::int64_t min = key == "offset" ? 0 : 1;
            if (!number || *number < min || *number > max) {
                errors[key].push_back("The " + key + " field must be a whole number from " + std::to_string(min)
                    + " to " + std::to_string(max) + ".");
            } else if (key == "offset") {
                query.offset = static_cast<std::size_t>(*number);
            } else {
                query.limit = static_cast<std::size_t>(*number);
            }
        } else if (key == "upcoming") {
            flag(key, value, query.upcoming);
        } else if (key == "free") {
            flag(key, value, query.free);
        } else if (key == "discount") {
            flag(key, value, query.discount);
        } else if (key == "downloadable") {
            flag(key, value, query.downloadable);
        } else if (key == "reward") {
            flag(key, value, query.reward);
        } else if (key == "sort") {
            // Taken without a check, because an unknown sort keeps the catalogue's order and is no
            // error.
            query.sort = value;
        }
        // Other parameters, the "filter_option[i]" list among them, narrow nothing here.
    }
    if (!errors.empty()) {
        // An ordered_json keeps the order of insertion, so begin() is the first parameter found
        // bad and front() its first problem.
        call.fail(422, errors.begin()->front().get<std::string>(), errors);
        return std::nullopt;
    }
    return query;
}

void courses(Call &call)
{
    // Needs no token, so the list is the same for everyone; the student id is not passed on.
    if (const auto query = courseQuery(call))
        call.succeed(call.parts.catalogue.courses(*query));
}

void bundles(Call &call)
{
    if (const auto query = courseQuery(call))
        call.succeed({ { "bundles", call.parts.catalogue.bundles(*query) } });
}

void purchases(Call &call)
{
    call.succeed({ { "purchases", call.parts.catalogue.purchases(call.studentId) } });
}

// The course of a "courses/{id}/..." path when the student may open it;
// otherwise answers 404 or 403 and gives nothing.
std::optional<std::int64_t> openableCourse(Call &call)
{
    // The pattern lets any text through, even none, as in "courses//content". A text that is no id
    // is treated like an unknown course and gets the 404 below.
    const auto courseId = parseId(call.match(1));
    const auto access
        = courseId ? call.parts.catalogue.access(call.studentId, *courseId) : Catalogue::Access::NoSuchCourse;
    // A value is returned only for Granted, so callers may use the id without asking the catalogue
    // again.
    switch (access) {
    case Catalogue::Access::Granted:
        return courseId;
    case Catalogue::Access::NotPurchased:
        call.fail(403, messages::kCourseNotPurchased);
        return std::nullopt;
    case Catalogue::Access::NoSuchCourse:
        break;
    }
    call.fail(404, messages::kCourseNotFound);
    return std::nullopt;
}

void courseContent(Call &call)
{
    const auto courseId = openableCourse(call);
    if (!courseId)
        return;
    auto &learning = call.parts.learning;
    const auto studentId = call.studentId;
    // The catalogue gives the chapters and the lambda adds this student's own read marks to them.
    // It borrows courseId and learning by reference, so it must not be kept beyond this call.
    call.succeed(call.parts.catalogue.content(*courseId, [&](const std::string &kind, std::int64_t itemId) {
        return learning.readState(studentId, *courseId, kind, itemId);
    }));
}

void toggleRead(Call &call)
{
    // Access is settled before the body is read: a student without the course gets 403 even when
    // the body is broken.
    const auto courseId = openableCourse(call);
    if (!courseId)
        return;
    auto fields = call.body();
    if (!fields)
        return;
    const auto kind = fields->requiredText("item");
    const auto itemId = fields->requiredId("item_id");
    const auto status = fields->requiredBool("status");
    if (call.refuseInvalid(*fields))
        return;
    // The three kinds are the ones toggleKindOf gives for content items. This is checked here
    // because requiredText accepts any text that is not empty.
    if (kind != "text_lesson_id" && kind != "file_id" && kind != "session_id") {
        call.fail(422, "The selected item is invalid.",
            { { "item", { "The item must be text_lesson_id, file_id or session_id." } } });
        return;
    }
    // The item must belong to this very course, so an id from another course gives 404 and no
    // state is stored for it. The dereferences rely on BodyFields recording an error whenever it
    // returns nothing.
    if (!call.parts.catalogue.hasItem(*courseId, kind, *itemId)) {
        call.fail(404, messages::kItemNotFound);
        return;
    }
    call.parts.learning.setReadState(call.studentId, *courseId, kind, *itemId, *status);
    call.succeedWith(messages::kReadStateSaved);
}

void notifications(Call &call)
{
    auto &learning = call.parts.learning;
    const auto studentId = call.studentId;
    // The catalogue knows which notifications the student has, and the lambda tells which of them
    // were seen; both work from the same student id.
    call.succeed({ { "notifications", call.parts.catalogue.notifications(studentId, [&](std::int64_t id) {
                        return learning.isSeen(studentId, id);
                    }) } });
}

void notificationSeen(Call &call)
{
    const auto id = parseId(call.match(1));
    // A malformed id, an unknown one and one of another student give the same 404. The test on id
    // comes first because it guards the dereference.
    if (!id || !call.parts.catalogue.hasNotification(call.studentId, *id)) {
        call.fail(404, messages::kNotificationNotFound);
        return;
    }
    call.parts.learning.markSeen(call.studentId, *id);
    call.succeedWith(messages::kNotificationSeen);
}

void pushToken(Call &call)
{
    auto fields = call.body();
    if (!fields)
        return;
    // The client sends its push subscription under the name "token"; it is not the bearer token,
    // which serve has already checked.
    const auto subscriptionId = fields->requiredText("token");
    if (call.refuseInvalid(*fields))
        return;
    // The relay reaches the student's installations through what arrives here.
    call.parts.push.linkSubscription(call.studentId, subscriptionId);
    call.succeedWith(messages::kPushTokenSaved);
}

struct Endpoint
{
    // The method is compared as text in addApiRoutes, where anything but GET and POST is
    // registered as PUT. A row with another method needs a branch there first.
    const char *method;
    const char *path; // after the base, as a regular expression
    // Set it for every handler that uses Call::studentId; without it the handler runs with student
    // 0.
    bool needsToken;
    void (*handler)(Call &);
};

// The routes keep references to these rows, so the table has to stay at namespace scope. httplib
// matches a pattern against the whole path, so "courses" does not catch "courses/7/content". The
// group ([^/]*) stays within one path segment.
constexpr Endpoint kEndpoints[] = {
    { "POST", "login", false, login },
    { "POST", "send-otp", false, sendOtp },
    { "POST", "validate-user", false, validateUser },
    { "POST", "reset-password-mobile", false, resetPasswordMobile },
    { "GET", "panel/profile-setting", true, profile },
    { "POST", "logout", true, logout },
    { "GET", "min-app-version", false, minAppVersion },
    { "GET", "is-in-review", false, isInReview },
    { "GET", "courses", false, courses },
    { "GET", "bundles", false, bundles },
    { "GET", "panel/webinars/purchases", true, purchases },
    { "GET", "panel/notifications", true, notifications },
    { "POST", "panel/notifications/([^/]*)/seen", true, notificationSeen },
    { "PUT", "panel/users/fcm", true, pushToken },
    { "GET", "courses/([^/]*)/content", true, courseContent },
    { "POST", "courses/([^/]*)/toggle", true, toggleRead },
};

// Compares the key a request sent with ours in time that does not depend on
// where they differ, nor on the sent key's length (both are hashed first).
bool isOurApiKey(const httplib::Request &request, const std::string &apiKey)
{
    using Digest = std::array<unsigned char, crypto_generichash_BYTES>;
    const auto digestOf = [](const std::string &text) {
        Digest digest {};
        crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char *>(text.data()),
            text.size(), nullptr, 0);
        return digest;
    };
    const Digest sent = digestOf(request.get_header_value("x-api-key"));
    const Digest ours = digestOf(apiKey);
    // Both digests have the same fixed size, as sodium_memcmp needs; it returns 0 when they are
    // equal.
    return sodium_memcmp(sent.data(), ours.data(), sent.size()) == 0;
}

void serve(const Endpoint &endpoint, PlatformParts &parts, const httplib::Request &request, httplib::Response &response)
{
    // Comes before everything else, so that an offline platform answers nothing, not even a wrong
    // key.
    if (parts.switches.isOffline()) {
        // Closed after the headers, before any byte of an answer.
        response.set_content_provider(
            1, "application/json", [](std::size_t, std::size_t, httplib::DataSink &) { return false; });
        return;
    }
    // Sleeps on the worker thread that serves this request and keeps it busy for that time. A
    // request with a wrong key is delayed as well.
    if (const auto delay = parts.switches.delay(); delay.count() > 0)
        std::this_thread::sleep_for(delay);

    Call call { request, response, parts };
    if (!isOurApiKey(request, parts.apiKey)) {
        call.fail(401, messages::kInvalidApiKey);
        return;
    }
    // Asked only once the key has been accepted, so a stray request without it cannot use up the
    // one forced upgrade.
    if (parts.switches.takeUpgradeRequest()) {
        call.fail(426, messages::kUpgradeRequired);
        return;
    }
    // The name is the path as requested, not the pattern: "courses/7/content". The cut relies on
    // serve being registered only for paths that begin with kApiBase.
    const auto name = std::string_view(request.path).substr(kApiBase.size());
    // Runs before the token check, so a failure can be simulated on a protected endpoint without
    // signing in. Status 426 gets the upgrade text, any other, such as 503, the general one.
    if (const auto status = parts.switches.failureFor(name)) {
        call.fail(*status, *status == 426 ? messages::kUpgradeRequired : messages::kSimulatedFailure);
        return;
    }
    if (endpoint.needsToken) {
        const auto authentication = parts.accounts.authenticate(request.get_header_value("Authorization"));
        // Granted is the one case that goes on, and the only place where a Call gets its student.
        switch (authentication.outcome) {
        case Authentication::Outcome::NoToken:
            call.fail(401, messages::kNoToken);
            return;
        case Authentication::Outcome::Refused:
            call.fail(401, messages::kUnauthenticated);
            return;
        case Authentication::Outcome::Granted:
            call.studentId = authentication.studentId;
            break;
        }
    }
    // Keeps the details of a failure in the log and sends the client a plain 500. Exceptions that
    // do not derive from std::exception pass on to the handler set in addJsonErrorReplies.
    try {
        endpoint.handler(call);
    } catch (const std::exception &error) {
        parts.log.write(
            std::string("[api] Error while answering ") + printablePath(request.path) + ": " + error.what());
        call.fail(500, messages::kServerError);
    }
}

// Checks and applies an admin request's switches; all or nothing.
void applySwitches(Call &call)
{
    // An empty body counts as {}, which changes nothing and answers with the current switches. The
    // false turns parse exceptions off, so malformed text comes back as a discarded value.
    const auto json = Json::parse(call.request.body.empty() ? "{}" : call.request.body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        call.fail(400, messages::kBadJson);
        return;
    }
    std::string problem;
    // Keeps the first problem only; later ones are dropped.
    const auto check = [&](bool ok, const std::string &text) {
        if (!ok && problem.empty())
            problem = text;
    };
    std::optional<EndpointFailure> failure;
    // This loop only checks. No switch is touched until every member has passed, so one bad member
    // leaves the platform as it was.
    for (const auto &[key, value] : json.items()) {
        if (key == "min_app_version") {
            // The type test has to stand before get, which throws on another type; && skips the
            // get when the test fails. The other members below follow the same order.
            check(value.is_string() && !value.get<std::string>().empty(), "min_app_version must be a version text");
        } else if (key == "upgrade_next_request" || key == "expire_tokens" || key == "clear_failures"
            || key == "is_reviewing") {
            check(value.is_boolean(), key + " must be true or false");
        } else if (key == "delay_ms") {
            check(value.is_number_integer() && value.get<std::int64_t>() >= 0
                    && value.get<std::int64_t>() <= kMaxDelay.count(),
                "delay_ms must be a whole number from 0 to " + std::to_string(kMaxDelay.count()));
        } else if (key == "media_bytes_per_second") {
            // Zero means no limit, so it is allowed although it lies below the minimum; values
            // between 0 and the minimum, and negative ones, are refused.
            check(value.is_number_integer()
                    && (value.get<std::int64_t>() == 0
                        || value.get<std::int64_t>() >= std::int64_t(kMinMediaBytesPerSecond)),
                "media_bytes_per_second must be 0 (full speed) or at least " + std::to_string(kMinMediaBytesPerSecond));
        } else if (key == "break_off_media") {
            check(value.is_string() && value.get<std::string>().starts_with("/hls/"),
                "break_off_media must be a stream path (\"/hls/py-intro/v0/seg_001.ts\", \"*\" for one segment)");
        } else if (key == "offline") {
            check(value.is_boolean(), key + " must be true or false");
        } else if (key == "fail") {
            const bool ok = value.is_object() && value.contains("endpoint") && value.at("endpoint").is_string()
                && !value.at("endpoint").get<std::string>().empty() && value.contains("status")
                && value.at("status").is_number_integer() && isFailureStatus(value.at("status").get<int>());
            check(ok, R"(fail must be {"endpoint": "panel/notifications", "status": 400 to 599})");
            if (ok)
                failure = EndpointFailure { value.at("endpoint").get<std::string>(), value.at("status").get<int>() };
        } else {
            // An unknown name is refused, so a misspelt switch is reported and not quietly
            // ignored.
            check(false, "unknown switch \"" + key + "\"");
        }
    }
    if (!problem.empty()) {
        call.fail(422, problem);
        return;
    }

    auto &switches = call.parts.switches;
    int expired = 0;
    // Clearing comes before the new failure is set. With "clear_failures": true and a "fail" in
    // the same request, the old failures go and the new one stays.
    if (json.contains("clear_failures") && json.at("clear_failures").get<bool>())
        switches.clearFailures();
    if (failure)
        switches.failEndpoint(*failure);
    if (json.contains("min_app_version"))
        switches.setMinAppVersion(json.at("min_app_version").get<std::string>());
    // False is passed on too, which lets a request take back an upgrade that was not used yet. The
    // "clear_failures" and "expire_tokens" members act only on true.
    if (json.contains("upgrade_next_request"))
        switches.setUpgradeNextRequest(json.at("upgrade_next_request").get<bool>());
    if (json.contains("delay_ms"))
        switches.setDelay(std::chrono::milliseconds(json.at("delay_ms").get<std::int64_t>()));
    if (json.contains("is_reviewing"))
        switches.setReviewing(json.at("is_reviewing").get<bool>());
    if (json.contains("media_bytes_per_second"))
        switches.setMediaBytesPerSecond(json.at("media_bytes_per_second").get<std::size_t>());
    if (json.contains("break_off_media"))
        switches.breakOffNextMedia(json.at("break_off_media").get<std::string>());
    if (json.contains("offline"))
        switches.setOffline(json.at("offline").get<bool>());
    if (json.contains("expire_tokens") && json.at("expire_tokens").get<bool>())
        expired = call.parts.accounts.expireAllTokens();

    // Read after the changes, so the reply and the log line show the new state.
    auto data = switches.toJson();
    // Present whenever the member was sent; with false the count is 0.
    if (json.contains("expire_tokens"))
        data["expired_tokens"] = expired;
    if (json.size() > 0)
        call.parts.log.write("[admin] Switches: " + jsonText(data));
    call.succeed(data);
}

void serveAdmin(PlatformParts &parts, const httplib::Request &request, httplib::Response &response)
{
    Call call { request, response, parts };
    // The only check on this route: the offline, delay and failure switches do not apply here, so
    // a platform set offline can be switched back on.
    if (!isAdminRequest(request, parts)) {
        call.fail(403, messages::kAdminOnly);
        return;
    }
    if (request.method == "GET")
        call.succeed(parts.switches.toJson());
    else
        applySwitches(call);
}

// Gives the text for errors that httplib raises itself. 404 and 413 have their own; others go by
// range, so 503 gets the server error and 400 the bad request.
const Message &errorMessage(int status)
{
    switch (status) {
    case 404:
        return messages::kNotFound;
    case 413:
        return messages::kBodyTooLarge;
    default:
        return status >= 500 ? messages::kServerError : messages::kBadRequest;
    }
}

} // namespace

bool isAdminRequest(const httplib::Request &request, const PlatformParts &parts)
{
    const std::string &address = request.remote_addr;
    // The third form is the IPv4 loopback address as an IPv6 socket reports it.
    const bool loopback = address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
    return loopback && isOurApiKey(request, parts.apiKey);
}

void addApiRoutes(httplib::Server &server, PlatformParts &parts)
{
    // A POST without a body and without a length ("curl -X POST") has an empty
    // body by HTTP's rules; httplib would refuse it with 400 before routing, so
    // the length is filled in first. The request is httplib's own, not const.
    server.set_pre_routing_handler([](const httplib::Request &request, httplib::Response &) {
        if ((request.method == "POST" || request.method == "PUT") && !request.has_header("Content-Length")
            && !request.has_header("Transfer-Encoding"))
            const_cast<httplib::Request &>(request).set_header("Content-Length", "0");
        // Unhandled tells httplib to go on with its normal routing; Handled would end the request
        // here without a route.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    for (const auto &endpoint : kEndpoints) {
        const auto pattern = std::string(kApiBase) + endpoint.path;
        // The lambda outlives this function, so it may hold only references that last as long as
        // the server: a row of the static table and the platform's parts.
        auto handler = [&endpoint, &parts](const httplib::Request &request, httplib::Response &response) {
            serve(endpoint, parts, request, response);
        };
        const std::string_view method = endpoint.method;
        if (method == "GET")
            server.Get(pattern, handler);
        else if (method == "POST")
            server.Post(pattern, handler);
        else
            server.Put(pattern, handler);
    }
}

void addAdminRoutes(httplib::Server &server, PlatformParts &parts)
{
    const auto handler = [&parts](const httplib::Request &request, httplib::Response &response) {
        serveAdmin(parts, request, response);
    };
    server.Get("/admin/switches", handler);
    server.Post("/admin/switches", handler);
}

void addJsonErrorReplies(httplib::Server &server)
{
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request &request, httplib::Response &response) {
            // A body means that a handler has already explained the error, so it is kept. Only
            // bare errors, such as an unknown path, are filled in.
            if (!response.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            replyJson(response, response.status,
                { { "success", false },
                    { "message", localized(errorMessage(response.status), request.get_header_value("locale")) } });
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Catches what leaves a route handler, for instance from the admin route, which has no try
    // block of its own. The exception itself is not shown to the client.
    server.set_exception_handler(
        [](const httplib::Request &request, httplib::Response &response, const std::exception_ptr &) {
            replyJson(response, 500,
                { { "success", false },
                    { "message", localized(messages::kServerError, request.get_header_value("locale")) } });
        });
}

} // namespace merdiva::demo
