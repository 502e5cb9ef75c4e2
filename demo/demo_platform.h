#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace merdiva::demo {

class PushRelay;

inline constexpr const char *kDefaultApiKey = "merdiva-demo-key-1";

// Where the fixtures and the generated media are when nothing else is said.
[[nodiscard]] std::filesystem::path defaultFixturesDir();
[[nodiscard]] std::filesystem::path defaultMediaDir();

// Every API request whose endpoint matches `endpoint` is answered with `status`.
// The endpoint is the path after "/api/development/"; "*" stands for one
// path segment ("courses/*/content").
struct EndpointFailure
{
    std::string endpoint;
    int status = 500;
};

// Web-site media at `path` answered with `status`, or, with status 0, not
// answered at all while the fault lasts: a stream that stalls. "*" stands for
// one path segment ("/hls/py-intro/*/seg_002.ts": that segment of every variant).
struct MediaFault
{
    std::string path;
    int status = 0;
};

struct DemoOptions
{
    int port = 0; // REST service (service origin); 0 takes any free port
    int webPort = 0; // web site (web origin): pictures, PDFs, HLS streams
    std::string apiKey = kDefaultApiKey;
    std::filesystem::path fixturesDir = defaultFixturesDir();
    std::filesystem::path mediaDir = defaultMediaDir();

    // Switches; all of them can also be flipped while the platform runs.
    std::string minAppVersion = "1.0.0";
    bool upgradeNextRequest = false;
    std::optional<std::chrono::seconds> tokenLifetime; // none: tokens live until sign-out
    std::chrono::milliseconds delay { 0 };
    std::vector<EndpointFailure> failures;
    bool isReviewing = false;
    // Adds a free course of 10,000 items nested 6 deep (course 190), for
    // measuring the content screen.
    bool largeCourse = false;
    // Adds a student with 100 purchased courses (number 501000100), for
    // measuring the home; manyPurchasesCount sets another number of them.
    bool manyPurchases = false;
    int manyPurchasesCount = 100;

    // Receives every console line (requests, media headers, one-time codes).
    // Empty: standard error.
    std::function<void(const std::string &line)> log;
};

// One request as the platform received it, with the status it answered.
struct ReceivedRequest
{
    std::string site; // "api" (service origin) or "web" (web origin)
    std::string method;
    std::string target; // path and query as sent, still percent-encoded
    std::string path; // decoded path
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int status = 0;

    // The first value of a header (name compared without case), or "".
    [[nodiscard]] std::string header(const std::string &name) const;
    [[nodiscard]] bool hasHeader(const std::string &name) const;
};

// The learning platform's REST service and web site on 127.0.0.1, filled with
// fixture data: what `make run` points the client at and what end-to-end tests
// start in-process.
class DemoPlatform
{
public:
    explicit DemoPlatform(DemoOptions options = {});
    ~DemoPlatform();
    DemoPlatform(const DemoPlatform &) = delete;
    DemoPlatform &operator=(const DemoPlatform &) = delete;

    // Binds both ports, loads the fixtures and starts serving. Throws
    // std::runtime_error with a readable reason when it cannot.
    void start();
    // Stops serving and waits for the server threads; safe to call twice.
    void stop();
    [[nodiscard]] bool isRunning() const;

    [[nodiscard]] std::string serviceOrigin() const; // "http://127.0.0.1:PORT"
    [[nodiscard]] std::string webOrigin() const;
    [[nodiscard]] std::string apiKey() const;
    // The push relay on the service's port ("…/push"); its state, for tests
    // that send messages in-process.
    [[nodiscard]] std::string pushRelayUrl() const;
    [[nodiscard]] PushRelay &pushRelay();

    // In the order received; the latest RequestLog::kMaxRecorded (20000) only.
    [[nodiscard]] std::vector<ReceivedRequest> received() const;
    void clearReceived();

    // The one-time code waiting for the student with this number, if any: the
    // in-process way for tests to read what the console shows.
    [[nodiscard]] std::optional<std::string> oneTimeCodeFor(
        const std::string &countryCode, const std::string &mobile) const;

    void setMinAppVersion(const std::string &version);
    void upgradeNextRequest();
    void expireAllTokens();
    void setDelay(std::chrono::milliseconds delay);
    void failEndpoint(const EndpointFailure &failure);
    void clearEndpointFailures();
    // Replaces the media fault; none ends it (a stalled request then gets its file).
    void setMediaFault(std::optional<MediaFault> fault);
    void setReviewing(bool reviewing);
    // Stream files at this many bytes a second; 0: full speed.
    void setMediaBytesPerSecond(std::size_t rate);
    // The next stream file whose path matches `pattern` breaks off halfway.
    void breakOffNextMedia(const std::string &pattern);
    // Every connection dropped before an answer, while on.
    void setOffline(bool offline);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace merdiva::demo
