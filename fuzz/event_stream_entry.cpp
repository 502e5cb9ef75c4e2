// The push relay's event stream: the same bytes fed at once and in pieces of
// every size must give the same events, ids and reconnection delay.

#include "features/push/event_stream_parser.h"
#include "fuzz_entry.h"

#include <algorithm>
#include <string_view>

namespace merdiva::fuzz {

namespace {

// All that a caller can observe from one parse, so that two runs over the same bytes can be
// compared.
struct Outcome
{
    std::vector<StreamEvent> events;
    std::string lastEventId;
    std::optional<std::int64_t> retry;
    bool tooLong = false;
};

bool sameEvents(const std::vector<StreamEvent> &a, const std::vector<StreamEvent> &b)
{
    // The form with both ends also compares the lengths, so a missing or extra event counts as a
    // difference.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const StreamEvent &x, const StreamEvent &y) {
        return x.type == y.type && x.data == y.data && x.lastEventId == y.lastEventId;
    });
}

Outcome parse(std::string_view stream, std::size_t pieceSize)
{
    Outcome outcome;
    EventStreamParser parser;
    try {
        // `pieceSize` must be at least 1, or the loop would not advance. substr() shortens the
        // last piece.
        for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
            std::vector<StreamEvent> events = parser.feed(stream.substr(at, pieceSize));
            outcome.events.insert(outcome.events.end(), events.begin(), events.end());
        }
    } catch (const std::length_error &) {
        // Exceeding the parser's length limit is a result to compare, not a failure. Events from
        // earlier pieces are kept.
        outcome.tooLong = true;
    }
    outcome.lastEventId = parser.lastEventId();
    outcome.retry = parser.retryMilliseconds();
    return outcome;
}

} // namespace

int fuzzOne(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the piece size; the rest is the stream.
    const std::size_t pieceSize = std::size_t(data[0] % 17) + 1;
    // Pieces are 1 to 17 bytes: a first byte of 20 gives 20 % 17 + 1 = 4. A one-byte input leaves
    // an empty stream, and the parser is fed nothing.
    const std::string_view stream(reinterpret_cast<const char *>(data) + 1, size - 1);

    const Outcome whole = parse(stream, std::max<std::size_t>(stream.size(), 1));
    const Outcome pieces = parse(stream, pieceSize);
    if (whole.tooLong != pieces.tooLong || !sameEvents(whole.events, pieces.events)
        || whole.lastEventId != pieces.lastEventId || whole.retry != pieces.retry)
        throw RuleBroken("the events depend on how the stream was cut into pieces");
    // Checking one run is enough, as both are known to be equal here.
    for (const StreamEvent &event : whole.events) {
        if (event.type.empty())
            throw RuleBroken("an event without a type");
        // The event stream format ignores an id field that contains NUL.
        if (event.lastEventId.find('\0') != std::string::npos)
            throw RuleBroken("an event id holding NUL was taken");
    }
    if (whole.retry && *whole.retry < 0)
        throw RuleBroken("a negative reconnection delay");
    return 0;
}

} // namespace merdiva::fuzz
