/*
 * Keeps two separate outputs: console lines, passed to a sink, and a bounded list of received
 * requests. Each has its own mutex, so a slow sink does not hold up recording. receivedRequest()
 * builds an entry for the list from the httplib objects, while describeHeaders() and
 * printablePath() prepare text for a console line by masking credentials and escaping control
 * characters.
 */
#include "request_log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <utility>

namespace merdiva::demo {

namespace {

bool equalsIgnoringCase(const std::string &a, const std::string &b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

bool isCredentialHeader(const std::string &name)
{
    return equalsIgnoringCase(name, "Authorization") || equalsIgnoringCase(name, "x-api-key")
        || equalsIgnoringCase(name, "Cookie");
}

} // namespace

RequestLog::RequestLog(std::function<void(const std::string &line)> sink)
    : m_sink(std::move(sink))
{
    // Calling an empty std::function would throw, so standard error stands in.
    if (!m_sink) {
        m_sink = [](const std::string &line) { std::cerr << line << std::endl; };
    }
}

void RequestLog::write(const std::string &line)
{
    // The sink runs under this lock and must not call write() itself, or it would deadlock.
    const std::lock_guard lock(m_writeMutex);
    m_sink(line);
}

void RequestLog::record(ReceivedRequest request)
{
    const std::lock_guard lock(m_mutex);
    m_received.push_back(std::move(request));
    if (m_received.size() > kMaxRecorded)
        m_received.pop_front();
}

std::vector<ReceivedRequest> RequestLog::received() const
{
    const std::lock_guard lock(m_mutex);
    // A copy, so the caller can read it while new requests are recorded.
    return { m_received.begin(), m_received.end() };
}

void RequestLog::clear()
{
    const std::lock_guard lock(m_mutex);
    m_received.clear();
}

ReceivedRequest receivedRequest(
    const std::string &site, const httplib::Request &request, const httplib::Response &response)
{
    ReceivedRequest received;
    received.site = site;
    received.method = request.method;
    received.target = request.target;
    received.path = request.path;
    for (const auto &[name, value] : request.headers) {
        // httplib adds these itself; they were not sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        // A header sent twice gives two entries. Values are stored as received; the masking is
        // done only in describeHeaders().
        received.headers.emplace_back(name, value);
    }
    received.body = request.body;
    // Call this once the status has been set, since it is copied here.
    received.status = response.status;
    return received;
}

std::string describeHeaders(const httplib::Headers &headers)
{
    std::string text;
    for (const auto &[name, value] : headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        if (!text.empty())
            text += ", ";
        text += printablePath(name) + ": " + (isCredentialHeader(name) ? "***" : printablePath(value));
    }
    return text.empty() ? "(none)" : text;
}

std::string printablePath(const std::string &path)
{
    constexpr std::size_t kMaxLength = 300;
    std::string text;
    for (const char c : path) {
        // Counts bytes of output and is tested before each character, so an escape begun at 299
        // brings the text to 303 before the ellipsis.
        if (text.size() >= kMaxLength) {
            text += "…";
            break;
        }
        // Where char is signed, the bytes of UTF-8 text would be negative and pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            // A line feed becomes the four characters \x0A.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

bool ReceivedRequest::hasHeader(const std::string &name) const
{
    for (const auto &header : headers) {
        if (equalsIgnoringCase(header.first, name))
            return true;
    }
    return false;
}

// Returns the first match. An absent and an empty header both give an empty string; hasHeader()
// tells them apart.
std::string ReceivedRequest::header(const std::string &name) const
{
    for (const auto &header : headers) {
        if (equalsIgnoringCase(header.first, name))
            return header.second;
    }
    return {};
}

} // namespace merdiva::demo
