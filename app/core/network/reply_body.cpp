#include "reply_body.h"

#include <zlib.h>

#include <array>

namespace merdiva {

namespace {

// Adding 16 to the window bits has zlib read the gzip wrapper.
constexpr int kGzipWindowBits = MAX_WBITS + 16;
constexpr qsizetype kOutputChunk = 64 * 1024;

} // namespace

struct ReplyBody::Inflater
{
    z_stream stream {};
    // The current gzip member has ended; more bytes would start another.
    bool ended = false;

    Inflater()
    {
        if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
            qFatal("zlib could not start inflating: out of memory");
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;
};

ReplyBody::ReplyBody(QByteArrayView contentEncoding, qint64 limit)
    : m_limit(limit)
{
    const QByteArray name = contentEncoding.toByteArray().trimmed().toLower();
    if (name == "gzip" || name == "x-gzip")
        m_inflater = std::make_unique<Inflater>();
    else if (!name.isEmpty() && name != "identity")
        m_state = State::Unsupported;
}

ReplyBody::~ReplyBody() = default;

void ReplyBody::append(QByteArrayView bytes)
{
    if (m_body.size() + bytes.size() > m_limit) {
        m_state = State::TooLarge;
        return;
    }
    m_body.append(bytes);
}

ReplyBody::State ReplyBody::feed(QByteArrayView bytes)
{
    // Counted whatever the state, so that a refused body is not also taken for a cut one.
    m_received += bytes.size();
    if (m_state != State::Reading || bytes.isEmpty())
        return m_state;
    if (!m_inflater) {
        append(bytes);
        return m_state;
    }

    z_stream &stream = m_inflater->stream;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    std::array<char, kOutputChunk> chunk {};
    while (m_state == State::Reading && (stream.avail_in > 0 || !m_inflater->ended)) {
        if (m_inflater->ended) {
            // Bytes after the end of a gzip member start another member.
            if (inflateReset(&stream) != Z_OK) {
                m_state = State::Damaged;
                break;
            }
            m_inflater->ended = false;
        }
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        const auto produced = qsizetype(chunk.size() - stream.avail_out);
        // What came before damage counts first, as it would have in smaller pieces.
        append(QByteArrayView(chunk.data(), produced));
        if (m_state != State::Reading)
            break;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            m_state = State::Damaged;
            break;
        }
        if (result == Z_STREAM_END)
            m_inflater->ended = true;
        // No progress: zlib needs more input than this feed holds.
        else if (produced == 0 && (stream.avail_in == 0 || result == Z_BUF_ERROR))
            break;
    }
    stream.next_in = nullptr;
    stream.avail_in = 0;
    return m_state;
}

ReplyBody::State ReplyBody::finish()
{
    if (m_state != State::Reading)
        return m_state;
    // A compressed body must have reached the end of its stream; an empty one
    // has none (a body cut before its first byte shows in its announced length).
    const bool cut = m_inflater && m_received > 0 && !m_inflater->ended;
    m_state = cut ? State::Cut : State::Whole;
    return m_state;
}

} // namespace merdiva
