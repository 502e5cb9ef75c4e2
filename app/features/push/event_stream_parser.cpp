/*
 * Cuts incoming bytes into lines and folds the lines into a pending event, which a blank line
 * completes. Both the unfinished line and the pending event are kept between calls, so a piece may
 * end anywhere. Call restart before feeding a new connection.
 */
#include "features/push/event_stream_parser.h"

#include <stdexcept>

namespace merdiva {

std::vector<StreamEvent> EventStreamParser::feed(std::string_view bytes)
{
    std::vector<StreamEvent> events;
    for (const char c : bytes) {
        // The CR has already ended the line. Taken as a second line end, this LF would be a blank
        // line and close the event too early, even when it arrives in the next piece.
        if (c == '\n' && m_afterCarriageReturn) {
            m_afterCarriageReturn = false;
            continue;
        }
        m_afterCarriageReturn = c == '\r';
        if (c == '\n' || c == '\r') {
            processLine(m_line, events);
            m_line.clear();
            continue;
        }
        if (m_line.size() >= kMaxLineLength)
            throw std::length_error("a line of the event stream is too long");
        m_line.push_back(c);
    }
    return events;
}

void EventStreamParser::restart()
{
    m_line.clear();
    m_afterCarriageReturn = false;
    m_bomChecked = false;
    m_type.clear();
    m_data.clear();
    m_hasData = false;
}

void EventStreamParser::processLine(std::string_view line, std::vector<StreamEvent> &events)
{
    // A byte order mark before the first field is not part of its name.
    if (!m_bomChecked) {
        m_bomChecked = true;
        if (line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
    }
    if (line.empty()) {
        if (m_hasData) {
            // Each data line added a line feed, so the last one goes: "a" and "b" give "a\nb".
            if (m_data.ends_with('\n'))
                m_data.pop_back();
            // The id is not cleared afterwards, so later events without one carry it too.
            events.push_back({ m_type.empty() ? std::string("message") : m_type, m_data, m_lastEventId });
        }
        m_type.clear();
        m_data.clear();
        m_hasData = false;
        return;
    }
    if (line.front() == ':')
        return;
    const auto colon = line.find(':');
    const std::string_view field = line.substr(0, colon);
    // Without a colon the whole line is the field name. Only one space is dropped, so further ones
    // belong to the value.
    std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    if (value.starts_with(' '))
        value.remove_prefix(1);
    if (field == "data") {
        m_data.append(value);
        m_data.push_back('\n');
        m_hasData = true;
    } else if (field == "event") {
        m_type = value;
    } else if (field == "id") {
        // An id holding NUL is ignored, as the format says.
        if (value.find('\0') == std::string_view::npos)
            m_lastEventId = value;
    } else if (field == "retry") {
        // Digits only, and at most twelve, so std::stoll can neither fail nor overflow; other
        // values leave the earlier delay.
        if (!value.empty() && value.size() <= 12 && value.find_first_not_of("0123456789") == std::string_view::npos)
            m_retry = std::stoll(std::string(value));
    }
}

} // namespace merdiva
