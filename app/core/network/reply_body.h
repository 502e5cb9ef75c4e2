#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace merdiva {

// A reply's body, taken as it arrives and inflated here when it comes
// compressed with gzip: requests ask for gzip alone, which leaves the access
// manager's own decoding off (its Brotli decoding in Qt 6.4 drops what one
// read expands to past 4 MiB and reports success). The limit applies to the
// inflated body, so a small compressed body cannot grow past it.
class ReplyBody
{
public:
    enum class State {
        Reading,
        // The body has ended, and so has its compressed stream.
        Whole,
        TooLarge,
        // The body ended inside its compressed stream: the connection broke.
        Cut,
        // Not gzip.
        Damaged,
        // Compressed some other way than asked.
        Unsupported,
    };

    // `contentEncoding` is the reply's Content-Encoding header.
    ReplyBody(QByteArrayView contentEncoding, qint64 limit);
    ~ReplyBody();
    ReplyBody(const ReplyBody &) = delete;
    ReplyBody &operator=(const ReplyBody &) = delete;

    // The next bytes as received; once the state is not Reading, later bytes are only counted.
    State feed(QByteArrayView bytes);
    // The body has ended on the wire.
    State finish();
    [[nodiscard]] State state() const { return m_state; }
    // The bytes received, before inflating: what Content-Length counts.
    [[nodiscard]] qint64 received() const { return m_received; }
    [[nodiscard]] QByteArray take() { return std::move(m_body); }

private:
    struct Inflater;

    void append(QByteArrayView bytes);

    std::unique_ptr<Inflater> m_inflater;
    qint64 m_limit = 0;
    qint64 m_received = 0;
    QByteArray m_body;
    State m_state = State::Reading;
};

} // namespace merdiva
