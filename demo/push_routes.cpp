/*
 * Puts the push relay on HTTP. A client first registers an installation, then presents its
 * credential to get or delete a token and to open its event stream. The admin routes queue
 * messages in the relay or end the open streams. Each stream is a chunked response whose provider
 * sleeps in waitForEvents() and writes what it returns, so a message posted on one connection
 * comes out on another.
 */
#include "push_routes.h"

#include "api_routes.h"

#include <charconv>
#include <string_view>

namespace merdiva::demo {

namespace {

using Json = nlohmann::ordered_json;

// The trailing space is part of the prefix; without it the credential would be cut out with a
// leading blank and never be found.
constexpr std::string_view kInstallationScheme = "Installation ";
// A stream with nothing to say sends a comment this often, so proxies and the
// client see it alive.
constexpr std::chrono::seconds kKeepAlive { 15 };

void reply(httplib::Response &response, int status, const Json &body)
{
    response.status = status;
    // The replace handler turns invalid UTF-8 into a replacement character, where the default
    // handler would throw.
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

void refuse(httplib::Response &response, int status, const std::string &message)
{
    reply(response, status, { { "success", false }, { "message", message } });
}

// The installation credential of "Authorization: Installation <credential>"
// when the relay knows it.
std::optional<std::string> installationOf(const httplib::Request &request, const PushRelay &relay)
{
    const std::string header = request.get_header_value("Authorization");
    if (!header.starts_with(kInstallationScheme))
        return std::nullopt;
    // The scheme is compared with its case, so "installation " in lower case is refused.
    std::string credential = header.substr(kInstallationScheme.size());
    if (!relay.isKnown(credential))
        return std::nullopt;
    return credential;
}

// The id after which a reconnecting client wants to resume. An absent header, or one that is not a
// plain number such as "12x", gives 0, which asks for every event still kept.
std::uint64_t lastEventId(const httplib::Request &request)
{
    const std::string text = request.get_header_value("Last-Event-ID");
    std::uint64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size() ? id : 0;
}

void streamEvents(
    PushRelay &relay, const std::string &installation, const httplib::Request &request, httplib::Response &response)
{
    response.set_header("Cache-Control", "no-cache");
    // Read once, when the stream is opened, so that a later dropStreams() makes this number stale
    // and ends the stream.
    const std::uint64_t generation = relay.streamGeneration();
    auto after = lastEventId(request);
    bool opened = false;
    // The provider is called after this function has returned, so it holds copies of all but the
    // relay, which must outlive the server. It is mutable because opened and after carry over from
    // one call to the next.
    response.set_chunked_content_provider("text/event-stream",
        [&relay, installation, generation, after, opened](std::size_t, httplib::DataSink &sink) mutable {
            if (!opened) {
                // The first call writes at once instead of waiting, so the client sees the stream
                // open even when no message is due. The retry line asks it to reconnect after 1000
                // ms.
                opened = true;
                const std::string hello = ": connected\nretry: 1000\n\n";
                return sink.write(hello.data(), hello.size());
            }
            // Blocks the thread that serves this connection until an event arrives, the stream
            // ends or the keep-alive time runs out.
            const auto wait = relay.waitForEvents(installation, after, kKeepAlive, generation);
            if (wait.ended) {
                // done() finishes the chunked response properly; returning false instead would
                // count as an aborted transfer.
                sink.done();
                return true;
            }
            // A line that starts with a colon is a comment in an event stream, so the client's
            // message handling never sees it.
            std::string text = wait.events.empty() ? ": keep-alive\n\n" : "";
            for (const PushEvent &event : wait.events) {
                // One data line is enough because dumped JSON holds no raw line breaks; they are
                // escaped inside its strings.
                text += "id: " + std::to_string(event.id) + "\nevent: message\ndata: " + event.json + "\n\n";
                // Moves the resume point: starting at 4, after sending events 5 and 6 the next
                // wait asks for those above 6.
                after = event.id;
            }
            return sink.write(text.data(), text.size());
        });
}

// {"notification": {"title", "body"}?, "data": {...}?} with texts only.
std::optional<std::string> messageProblem(const Json &body)
{
    if (body.contains("notification")) {
        const Json &notification = body.at("notification");
        if (!notification.is_object())
            return "notification must be an object with \"title\" and \"body\"";
        // Null is let through for either text, and neither key has to be present.
        for (const auto &[key, value] : notification.items())
            if ((key != "title" && key != "body") || !(value.is_string() || value.is_null()))
                return "notification may hold only the texts \"title\" and \"body\"";
    }
    if (body.contains("data")) {
        // Unlike the texts above, a null here is refused; leave "data" out instead.
        if (!body.at("data").is_object())
            return "data must be an object of texts";
        for (const auto &[key, value] : body.at("data").items())
            if (!value.is_string())
                return "data." + key + " must be a text";
    }
    return std::nullopt;
}

void send(PlatformParts &parts, const httplib::Request &request, httplib::Response &response)
{
    // With exceptions turned off, a parse error yields a discarded value. A valid document that is
    // not an object, such as an array, gets the same 400.
    const Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        refuse(response, 400, "The request body is not valid JSON.");
        return;
    }
    // A missing "to" becomes null, which fails both is_object() tests below.
    const Json to = body.value("to", Json());
    const bool toSubscription
        = to.is_object() && to.contains("subscription_id") && to.at("subscription_id").is_string();
    const bool toStudent = to.is_object() && to.contains("student_id") && to.at("student_id").is_number_integer();
    // Equal flags mean that neither target was given or both were, and both cases are refused.
    // Past this point exactly one is set, so the choice below needs no third branch.
    if (toSubscription == toStudent) {
        refuse(response, 422, R"(to must be {"student_id": 7} or {"subscription_id": "..."})");
        return;
    }
    if (const auto problem = messageProblem(body)) {
        refuse(response, 422, *problem);
        return;
    }
    Json message = Json::object();
    if (body.contains("notification"))
        message["notification"] = body.at("notification");
    // "data" is always present in the queued message, as an empty object if the sender gave none,
    // while "notification" is left out when absent.
    message["data"] = body.value("data", Json::object());
    const std::size_t delivered = toStudent
        ? parts.push.sendToStudent(to.at("student_id").get<std::int64_t>(), message)
        : parts.push.sendToSubscription(to.at("subscription_id").get<std::string>(), message);
    // A count of 0 is still a success: the target may be unknown or hold no token.
    parts.log.write("[push] Message queued for " + std::to_string(delivered) + " installation(s)");
    reply(response, 200, { { "success", true }, { "data", { { "delivered", delivered } } } });
}

} // namespace

// The handlers keep references to parts and its relay, so both must live as long as the server can
// call them.
void addPushRoutes(httplib::Server &server, PlatformParts &parts)
{
    PushRelay &relay = parts.push;
    server.Post("/push/installations", [&relay](const httplib::Request &, httplib::Response &response) {
        const auto registration = relay.registerInstallation();
        reply(response, 201,
            { { "installation", registration.installation }, { "subscription_id", registration.subscriptionId } });
    });
    server.Post("/push/token", [&relay](const httplib::Request &request, httplib::Response &response) {
        const auto installation = installationOf(request, relay);
        // newToken() looks the installation up again under its own lock, so an unknown credential
        // ends in the same 401 at either step.
        const auto token = installation ? relay.newToken(*installation) : std::nullopt;
        if (!token)
            return refuse(response, 401, "Unknown installation.");
        reply(response, 200, { { "token", *token } });
    });
    server.Delete("/push/token", [&relay](const httplib::Request &request, httplib::Response &response) {
        const auto installation = installationOf(request, relay);
        if (!installation || !relay.deleteToken(*installation))
            return refuse(response, 401, "Unknown installation.");
        reply(response, 200, { { "deleted", true } });
    });
    server.Get("/push/events", [&relay](const httplib::Request &request, httplib::Response &response) {
        const auto installation = installationOf(request, relay);
        if (!installation)
            return refuse(response, 401, "Unknown installation.");
        streamEvents(relay, *installation, request, response);
    });
    server.Post("/push/send", [&parts](const httplib::Request &request, httplib::Response &response) {
        // Checked before the body is parsed, so a refused caller learns nothing about its message.
        if (!isAdminRequest(request, parts))
            return refuse(response, 403, "The push controls answer only on 127.0.0.1 with the API key.");
        send(parts, request, response);
    });
    server.Post("/push/drop-streams", [&parts](const httplib::Request &request, httplib::Response &response) {
        if (!isAdminRequest(request, parts))
            return refuse(response, 403, "The push controls answer only on 127.0.0.1 with the API key.");
        parts.push.dropStreams();
        parts.log.write("[push] Every open stream was ended");
        reply(response, 200, { { "success", true } });
    });
}

} // namespace merdiva::demo
