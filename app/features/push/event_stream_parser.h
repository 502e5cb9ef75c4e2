#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merdiva {

// One event of a server-sent event stream.
struct StreamEvent
{
    std::string type = "message";
    std::string data;
    std::string lastEventId; // the stream's id after this event
};

// Reads a server-sent event stream (the push relay's) as its bytes arrive, in
// pieces of any size. Lines end in LF, CR or CR LF; comments and unknown fields
// are skipped; an event is dispatched at its blank line. Qt-free, so the
// fuzzer can drive it alone.
class EventStreamParser
{
public:
    // A line longer than this (no line break in sight) is a broken stream.
    static constexpr std::size_t kMaxLineLength = 1024 * 1024;

    // The events completed by `bytes`. Throws std::length_error past the line limit.
    [[nodiscard]] std::vector<StreamEvent> feed(std::string_view bytes);

    // The last event id seen, for the reconnection's Last-Event-ID.
    [[nodiscard]] const std::string &lastEventId() const { return m_lastEventId; }
    // The reconnection delay the stream asked for, in milliseconds.
    [[nodiscard]] std::optional<std::int64_t> retryMilliseconds() const { return m_retry; }

    // Forgets a half-received line and event (a new connection), keeping the last id.
    void restart();

private:
    void processLine(std::string_view line, std::vector<StreamEvent> &events);

    std::string m_line;
    bool m_afterCarriageReturn = false;
    bool m_bomChecked = false;
    std::string m_type;
    std::string m_data;
    bool m_hasData = false;
    std::string m_lastEventId;
    std::optional<std::int64_t> m_retry;
};

} // namespace merdiva
