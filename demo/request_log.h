#pragma once

#include "demo_platform.h"

#include <httplib.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace merdiva::demo {

// What the platform received, kept for the C++ API, and the console lines it
// writes about it. Credentials never reach a console line.
class RequestLog
{
public:
    // The oldest records are dropped beyond this, so a long `make run` session
    // (a segment request every two seconds of video) cannot grow without end.
    static constexpr std::size_t kMaxRecorded = 20000;

    explicit RequestLog(std::function<void(const std::string &line)> sink);

    // One console line (thread-safe; lines never interleave).
    void write(const std::string &line);

    void record(ReceivedRequest request);
    [[nodiscard]] std::vector<ReceivedRequest> received() const;
    void clear();

private:
    std::function<void(const std::string &line)> m_sink;
    mutable std::mutex m_mutex;
    std::mutex m_writeMutex;
    std::deque<ReceivedRequest> m_received;
};

[[nodiscard]] ReceivedRequest receivedRequest(
    const std::string &site, const httplib::Request &request, const httplib::Response &response);

// "Name: value, Name: value", with the values of "Authorization" and
// "x-api-key" masked.
[[nodiscard]] std::string describeHeaders(const httplib::Headers &headers);

// A path as it may appear in a console line: control characters escaped, so a
// request cannot forge log lines, and cut at a sane length.
[[nodiscard]] std::string printablePath(const std::string &path);

} // namespace merdiva::demo
