#pragma once

#include "demo_platform.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merdiva::demo {

// The switches that make the platform misbehave on purpose for demos and
// tests; shared by the request threads, the admin endpoint and the C++ API.
class Switches
{
public:
    explicit Switches(const DemoOptions &options);

    [[nodiscard]] std::string minAppVersion() const;
    void setMinAppVersion(std::string version);

    [[nodiscard]] bool isReviewing() const;
    void setReviewing(bool reviewing);

    void setUpgradeNextRequest(bool upgrade);
    // True exactly once after setUpgradeNextRequest(true).
    [[nodiscard]] bool takeUpgradeRequest();

    [[nodiscard]] std::chrono::milliseconds delay() const;
    void setDelay(std::chrono::milliseconds delay);

    void failEndpoint(EndpointFailure failure);
    void clearFailures();
    // The status that the endpoint must answer with, if a failure names it.
    [[nodiscard]] std::optional<int> failureFor(std::string_view endpoint) const;

    void setMediaFault(std::optional<MediaFault> fault);
    // The fault that a media request for `path` meets, if any.
    [[nodiscard]] std::optional<MediaFault> mediaFaultFor(std::string_view path) const;

    // Media replies are sent at this many bytes a second; 0: at full speed.
    [[nodiscard]] std::size_t mediaBytesPerSecond() const;
    void setMediaBytesPerSecond(std::size_t rate);

    // The next media reply for a path matching `pattern` sends half its bytes
    // and closes the connection.
    void breakOffNextMedia(std::string pattern);
    // True exactly once for the path after breakOffNextMedia() named it.
    [[nodiscard]] bool takeBreakOff(std::string_view path);

    // While on, every request's connection is closed before an answer: the
    // platform as a lost network shows it.
    [[nodiscard]] bool isOffline() const;
    void setOffline(bool offline);

    [[nodiscard]] nlohmann::ordered_json toJson() const;

private:
    mutable std::mutex m_mutex;
    std::string m_minAppVersion;
    bool m_isReviewing = false;
    bool m_upgradeNext = false;
    std::chrono::milliseconds m_delay { 0 };
    std::vector<EndpointFailure> m_failures;
    std::optional<MediaFault> m_mediaFault;
    std::size_t m_mediaBytesPerSecond = 0;
    std::optional<std::string> m_breakOff;
    bool m_offline = false;
};

// True when `endpoint` ("courses/101/content") matches `pattern`
// ("courses/*/content"): segment by segment, "*" matching any one segment.
[[nodiscard]] bool endpointMatches(std::string_view pattern, std::string_view endpoint);

// The limits that the flags and the admin endpoint both enforce.
inline constexpr std::chrono::milliseconds kMaxDelay { 60000 };
inline constexpr std::size_t kMinMediaBytesPerSecond = 1024;
[[nodiscard]] bool isFailureStatus(int status);

} // namespace merdiva::demo
