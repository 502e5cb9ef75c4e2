/*
 * Runs a demo platform inside the test and talks to it over real HTTP, so a test sees what a
 * client would get over the wire. Sign-in is an ordinary API call, and an API call is a raw
 * request with the client's default headers added. Failures come back as values: status 0 for no
 * connection, JSON null for a body that does not parse. The platform's log lines go into a list
 * that its threads and the test share, so both reach it under one mutex.
 */
#include "demo_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace merdiva::test {

std::string DemoReply::message() const
{
    if (json.is_object() && json.contains("message") && json.at("message").is_string())
        return json.at("message").get<std::string>();
    return {};
}

nlohmann::json DemoReply::at(const std::string &dottedPath) const
{
    // For "data.token" the first turn takes "data" and moves start to 5, the second finds no
    // further dot and takes "token". Only objects are entered, so a step into an array gives null.
    nlohmann::json value = json;
    std::size_t start = 0;
    while (start <= dottedPath.size()) {
        const auto dot = dottedPath.find('.', start);
        const auto key = dottedPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!value.is_object() || !value.contains(key))
            return nullptr;
        // The JSON type's assignment takes its argument by value, so the child is copied before
        // its parent is overwritten.
        value = value.at(key);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return value;
}

demo::DemoOptions DemoSession::withCapturedLog(demo::DemoOptions options, DemoSession *session)
{
    // Replaces a log function the caller may have set. The lambda keeps the session's address, so
    // the session must stay in place while the platform runs.
    options.log = [session](const std::string &line) {
        const std::lock_guard lock(session->m_mutex);
        session->m_console.push_back(line);
    };
    return options;
}

DemoSession::DemoSession(demo::DemoOptions options)
    : platform(withCapturedLog(std::move(options), this))
{
    platform.start();
}

DemoReply DemoSession::raw(const std::string &origin, const std::string &method, const std::string &target,
    const httplib::Headers &headers, const std::string &body)
{
    httplib::Client client(origin);
    client.set_url_encode(false);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    const auto type = "application/json";
    const auto result = [&] {
        if (method == "POST")
            return client.Post(target, headers, body, type);
        if (method == "PUT")
            return client.Put(target, headers, body, type);
        if (method == "DELETE")
            return client.Delete(target, headers, body, type);
        // Any other method name is sent as GET and its body dropped.
        return client.Get(target, headers);
    }();
    DemoReply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.text = result->body;
    // The last argument turns parse exceptions off; a bad body comes back as a discarded value,
    // made null below.
    reply.json = nlohmann::json::parse(reply.text, nullptr, false);
    if (reply.json.is_discarded())
        reply.json = nullptr;
    return reply;
}

DemoReply DemoSession::api(const std::string &method, const std::string &endpoint, const std::string &body,
    const std::string &token, httplib::Headers headers)
{
    const auto set = [&](const std::string &name, const std::string &value) {
        // A header given by the caller wins over the default.
        if (headers.find(name) == headers.end())
            headers.emplace(name, value);
    };
    set("Accept", "application/json");
    set("Authorization", "Bearer " + (token.empty() ? std::string("null") : token));
    set("locale", "en");
    set("x-api-key", platform.apiKey());
    set("platform", "windows");
    set("app-version", "1.1.0");
    // An empty body becomes the JSON text "null", except for GET, which sends none.
    return raw(platform.serviceOrigin(), method, "/api/development/" + endpoint, headers,
        method == "GET" ? std::string() : (body.empty() ? std::string("null") : body));
}

std::string DemoSession::exchange(const std::string &origin, const std::string &request)
{
    // Only the port is used, the text after the last colon; the host is taken to be loopback. An
    // origin without a port makes stoi throw.
    const auto port = std::stoi(origin.substr(origin.rfind(':') + 1));
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return {};
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // A partial send counts as a failure and gives an empty reply.
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && ::send(socket, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(socket);
    return reply;
}

std::string DemoSession::signIn(const std::string &countryCode, const std::string &mobile, const std::string &password)
{
    const nlohmann::json body
        = { { "username", mobile }, { "password", password }, { "country_code", countryCode }, { "device_id", "" } };
    const auto reply = api("POST", "login", body.dump());
    const auto token = reply.at("data.token");
    return reply.status == 200 && token.is_string() ? token.get<std::string>() : std::string();
}

std::vector<std::string> DemoSession::consoleLines() const
{
    // Returns a copy, so a test can walk the lines while the platform goes on logging.
    const std::lock_guard lock(m_mutex);
    return m_console;
}

} // namespace merdiva::test
