#pragma once

#include "demo_platform.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace merdiva::test {

// A reply of the demo platform, with its body decoded when it is JSON.
// NOLINTNEXTLINE(bugprone-exception-escape): the JSON member's move cannot throw; the check sees its asserts
struct DemoReply
{
    int status = 0; // 0: no reply at all
    std::string text;
    nlohmann::json json; // null when the body is not JSON

    // The string "message" of a JSON object body, or "".
    [[nodiscard]] std::string message() const;
    // The value at a dotted path ("data.user"), or null.
    [[nodiscard]] nlohmann::json at(const std::string &dottedPath) const;
};

// A demo platform started for one test, with its console captured and a
// small HTTP client that sends what the desktop client sends.
class DemoSession
{
    // Declared before the platform: its threads may log until it has stopped.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_console;

public:
    // Starts the platform; throws what DemoPlatform::start throws.
    explicit DemoSession(demo::DemoOptions options = {});

    demo::DemoPlatform platform;

    // Sends an API request ("login", "panel/profile-setting") with the
    // client's headers; `token` empty sends "Bearer null".
    DemoReply api(const std::string &method, const std::string &endpoint, const std::string &body = {},
        const std::string &token = {}, httplib::Headers headers = {});
    // A request to either origin exactly as given: no headers added, the
    // target sent as it is (no percent-encoding).
    DemoReply raw(const std::string &origin, const std::string &method, const std::string &target,
        const httplib::Headers &headers = {}, const std::string &body = {});

    // Sends `request` byte for byte to the origin and returns all it answers
    // until the connection closes: for requests no HTTP client would form.
    static std::string exchange(const std::string &origin, const std::string &request);

    // The token of a successful sign-in, or "" when it failed.
    std::string signIn(
        const std::string &countryCode, const std::string &mobile, const std::string &password = "demo1234");

    [[nodiscard]] std::vector<std::string> consoleLines() const;

private:
    static demo::DemoOptions withCapturedLog(demo::DemoOptions options, DemoSession *session);
};

} // namespace merdiva::test
