/*
 * Holds the settings behind one mutex, locked for the whole of each member call, so getters return
 * copies that stay valid after the lock is gone. Most settings are simply overwritten and read
 * back. The upgrade and break-off switches are one-shot: they are tested and cleared under the
 * same lock, so two request threads cannot both take one. Failures, media faults and break-offs
 * find their target through endpointMatches().
 */
#include "switches.h"

#include <algorithm>
#include <utility>

namespace merdiva::demo {

namespace {

// Trailing slashes are dropped, so "courses/101/" gives "courses" and "101". A leading slash is
// kept as an empty first segment, and an empty path gives one empty segment. The parts are views
// into `path` and must not outlive its text.
std::vector<std::string_view> segments(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string_view::npos ? path.npos : slash - start));
        if (slash == std::string_view::npos)
            return parts;
        start = slash + 1;
    }
}

} // namespace

Switches::Switches(const DemoOptions &options)
    : m_minAppVersion(options.minAppVersion)
    , m_isReviewing(options.isReviewing)
    , m_upgradeNext(options.upgradeNextRequest)
    , m_delay(options.delay)
    , m_failures(options.failures)
{
}

std::string Switches::minAppVersion() const
{
    const std::lock_guard lock(m_mutex);
    return m_minAppVersion;
}

void Switches::setMinAppVersion(std::string version)
{
    const std::lock_guard lock(m_mutex);
    m_minAppVersion = std::move(version);
}

bool Switches::isReviewing() const
{
    const std::lock_guard lock(m_mutex);
    return m_isReviewing;
}

void Switches::setReviewing(bool reviewing)
{
    const std::lock_guard lock(m_mutex);
    m_isReviewing = reviewing;
}

void Switches::setUpgradeNextRequest(bool upgrade)
{
    const std::lock_guard lock(m_mutex);
    m_upgradeNext = upgrade;
}

bool Switches::takeUpgradeRequest()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_upgradeNext, false);
}

std::chrono::milliseconds Switches::delay() const
{
    const std::lock_guard lock(m_mutex);
    return m_delay;
}

void Switches::setDelay(std::chrono::milliseconds delay)
{
    const std::lock_guard lock(m_mutex);
    // -5 ms becomes 0 and 90000 ms becomes 60000.
    m_delay = std::clamp(delay, std::chrono::milliseconds { 0 }, kMaxDelay);
}

void Switches::failEndpoint(EndpointFailure failure)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_failures, [&](const EndpointFailure &f) { return f.endpoint == failure.endpoint; });
    m_failures.push_back(std::move(failure));
}

void Switches::clearFailures()
{
    const std::lock_guard lock(m_mutex);
    m_failures.clear();
}

std::optional<int> Switches::failureFor(std::string_view endpoint) const
{
    const std::lock_guard lock(m_mutex);
    for (const auto &failure : m_failures) {
        if (endpointMatches(failure.endpoint, endpoint))
            return failure.status;
    }
    return std::nullopt;
}

void Switches::setMediaFault(std::optional<MediaFault> fault)
{
    const std::lock_guard lock(m_mutex);
    // An empty optional removes the fault; otherwise it stays in force for every matching request.
    m_mediaFault = std::move(fault);
}

std::optional<MediaFault> Switches::mediaFaultFor(std::string_view path) const
{
    const std::lock_guard lock(m_mutex);
    if (m_mediaFault && endpointMatches(m_mediaFault->path, path))
        return m_mediaFault;
    return std::nullopt;
}

std::size_t Switches::mediaBytesPerSecond() const
{
    const std::lock_guard lock(m_mutex);
    return m_mediaBytesPerSecond;
}

void Switches::setMediaBytesPerSecond(std::size_t rate)
{
    const std::lock_guard lock(m_mutex);
    m_mediaBytesPerSecond = rate;
}

void Switches::breakOffNextMedia(std::string pattern)
{
    const std::lock_guard lock(m_mutex);
    m_breakOff = std::move(pattern);
}

bool Switches::takeBreakOff(std::string_view path)
{
    const std::lock_guard lock(m_mutex);
    // A path that does not match leaves the switch armed for a later one.
    if (!m_breakOff || !endpointMatches(*m_breakOff, path))
        return false;
    m_breakOff.reset();
    return true;
}

bool Switches::isOffline() const
{
    const std::lock_guard lock(m_mutex);
    return m_offline;
}

void Switches::setOffline(bool offline)
{
    const std::lock_guard lock(m_mutex);
    m_offline = offline;
}

nlohmann::ordered_json Switches::toJson() const
{
    // One lock covers the whole snapshot. The members are read directly because getters such as
    // delay() would lock the same non-recursive mutex again.
    const std::lock_guard lock(m_mutex);
    // Starting from an explicit array makes an empty list "[]" rather than null.
    auto failures = nlohmann::ordered_json::array();
    for (const auto &failure : m_failures)
        failures.push_back({ { "endpoint", failure.endpoint }, { "status", failure.status } });
    return {
        { "min_app_version", m_minAppVersion },
        { "upgrade_next_request", m_upgradeNext },
        { "delay_ms", m_delay.count() },
        { "failures", failures },
        { "is_reviewing", m_isReviewing },
        { "media_bytes_per_second", m_mediaBytesPerSecond },
        { "offline", m_offline },
    };
}

bool endpointMatches(std::string_view pattern, std::string_view endpoint)
{
    const auto wanted = segments(pattern);
    const auto actual = segments(endpoint);
    if (wanted.size() != actual.size())
        return false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // "*" is special only in the pattern and only as a whole segment; "c*" is compared
        // literally.
        if (wanted[i] != "*" && wanted[i] != actual[i])
            return false;
    }
    return true;
}

bool isFailureStatus(int status)
{
    return status >= 400 && status <= 599;
}

} // namespace merdiva::demo
