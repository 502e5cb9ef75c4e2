#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merdiva::test {

// A scriptable stand-in for the learning platform: a real HTTP server on
// 127.0.0.1 (any free port) that answers each method and path with scripted
// replies and records every request it receives. Optionally TLS with a
// self-signed certificate made at start, which no client should trust.
class FakePlatform
{
public:
    enum class Transport {
        Http,
        SelfSignedTls,
    };

    struct Header
    {
        std::string name;
        std::string value;
    };

    struct Reply
    {
        int status = 200;
        std::string body = "{}";
        std::string contentType = "application/json";
        std::chrono::milliseconds delay { 0 }; // before the reply is written
        bool drop = false; // close the connection without a reply (HTTP only)
        bool chunked = false; // the body in chunks, without a Content-Length
        // A chunked body that never ends: `body` (not empty) sent again and
        // again, as fast as the client takes it, until the client goes or
        // the server stops.
        bool endless = false;
        // The whole body's length announced, the connection closed after
        // this many bytes of it: a transfer that breaks off.
        std::optional<size_t> cutAfter {};
        // Sent as it is, under this Content-Encoding, instead of compressed by the server.
        std::string contentEncoding {};
        // Sent besides the ones the server writes itself ("Location").
        std::vector<Header> headers {};
    };

    struct Request
    {
        std::string method;
        std::string path; // without the query
        std::string query; // as sent, still encoded
        // In the order sent over HTTP; over TLS in the server's sorted order.
        std::vector<Header> headers;
        std::string body;

        // The first value of a header, case-insensitive; empty when absent.
        [[nodiscard]] std::string header(const std::string &name) const;
    };

    static constexpr const char *kApiBase = "/api/development/";

    explicit FakePlatform(Transport transport = Transport::Http);
    ~FakePlatform();
    FakePlatform(const FakePlatform &) = delete;
    FakePlatform &operator=(const FakePlatform &) = delete;

    // Replies to `method` on `path` in turn; the last one repeats. An
    // unscripted request gets 404 with {"message":"not scripted"}.
    void script(const std::string &method, const std::string &path, std::vector<Reply> replies);
    void script(const std::string &method, const std::string &path, Reply reply);
    // The same, for a path under the API base ("panel/profile-setting").
    void scriptApi(const std::string &method, const std::string &apiPath, Reply reply);
    void scriptApi(const std::string &method, const std::string &apiPath, std::vector<Reply> replies);

    // Every request received so far, in arrival order (recorded on arrival,
    // before any scripted delay).
    [[nodiscard]] std::vector<Request> requests() const;
    [[nodiscard]] std::vector<Request> requests(const std::string &method, const std::string &path) const;
    [[nodiscard]] std::vector<Request> apiRequests(const std::string &method, const std::string &apiPath) const;

    // "http://127.0.0.1:<port>" or "https://…".
    [[nodiscard]] std::string origin() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace merdiva::test
