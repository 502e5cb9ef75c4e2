// A reply's body that says it is gzip: the same bytes fed at once and in
// pieces of every size give the same state and the same body, and what is
// kept never passes the limit.

#include "core/network/reply_body.h"
#include "fuzz_entry.h"

#include <algorithm>

namespace merdiva::fuzz {

namespace {

// Small, so that bodies past it are within the fuzzer's reach.
constexpr qint64 kLimit = 64 * 1024;

struct Outcome
{
    ReplyBody::State state = ReplyBody::State::Reading;
    qint64 received = 0;
    QByteArray body;
};

Outcome read(QByteArrayView bytes, qsizetype pieceSize)
{
    ReplyBody reply("gzip", kLimit);
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        reply.feed(bytes.sliced(at, std::min(pieceSize, bytes.size() - at)));
    Outcome outcome;
    outcome.state = reply.finish();
    outcome.received = reply.received();
    outcome.body = reply.take();
    return outcome;
}

} // namespace

int fuzzOne(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the piece size; the rest is the body.
    const qsizetype pieceSize = qsizetype(data[0] % 17) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    const Outcome whole = read(bytes, std::max<qsizetype>(bytes.size(), 1));
    const Outcome pieces = read(bytes, pieceSize);
    if (whole.state != pieces.state)
        throw RuleBroken("the body's state depends on how it was cut into pieces");
    if (whole.state == ReplyBody::State::Whole && (whole.body != pieces.body || whole.received != pieces.received))
        throw RuleBroken("the body depends on how it was cut into pieces");
    if (whole.body.size() > kLimit || pieces.body.size() > kLimit)
        throw RuleBroken("a body past the limit was kept");
    if (whole.state == ReplyBody::State::Reading)
        throw RuleBroken("a finished body is still being read");
    return 0;
}

} // namespace merdiva::fuzz
