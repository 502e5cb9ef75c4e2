/*
 * Feeds a lesson's bytes to mpv through its stream callbacks. offer() stores an opener under a new
 * address, and install() ties the scheme to openStream(), which looks the opener up when the
 * engine opens that address. The OpenStream made there is the cookie that the other callbacks
 * share until closeStream() deletes it. Exceptions from opening and reading become error codes
 * here, because they must not unwind through the engine's C code.
 */
#include "mpv_lesson_stream.h"

#include "mpv_library.h"

#include <QLoggingCategory>

#include <mpv/stream_cb.h>

#include <algorithm>

namespace merdiva {

namespace {

Q_LOGGING_CATEGORY(lcLessonStream, "merdiva.player.local", QtInfoMsg)

// One opened lesson: the engine reads it in order and seeks.
struct OpenStream
{
    std::unique_ptr<LessonByteSource> source;
    std::uint64_t position = 0;
};

int64_t readStream(void *cookie, char *buffer, uint64_t bytes)
{
    auto *stream = static_cast<OpenStream *>(cookie);
    try {
        const std::size_t read = stream->source->read(stream->position, std::span<char>(buffer, std::size_t(bytes)));
        // Only what was really read counts: at position 100, a read that gives 40 of 64 bytes
        // makes the next one start at 140. A result of 0 tells the engine the stream has ended.
        stream->position += read;
        return int64_t(read);
    } catch (const std::exception &error) {
        qCWarning(lcLessonStream) << "the lesson cannot be read at" << stream->position << ":" << error.what();
        return -1;
    }
}

int64_t seekStream(void *cookie, int64_t offset)
{
    auto *stream = static_cast<OpenStream *>(cookie);
    // An offset equal to the size is accepted; it is the end, where the next read gives 0.
    if (offset < 0 || uint64_t(offset) > stream->source->size())
        return MPV_ERROR_GENERIC;
    stream->position = uint64_t(offset);
    return offset;
}

int64_t streamSize(void *cookie)
{
    return int64_t(static_cast<OpenStream *>(cookie)->source->size());
}

void closeStream(void *cookie)
{
    delete static_cast<OpenStream *>(cookie);
}

int openStream(void *userData, char *uri, mpv_stream_cb_info *info)
{
    const auto *streams = static_cast<const LessonStreams *>(userData);
    // find() returns a copy, so the opener runs without the lock and a new offer() meanwhile
    // cannot destroy it.
    const LessonSourceOpener opener = streams->find(uri);
    if (!opener) {
        qCWarning(lcLessonStream) << "no lesson is offered as" << uri;
        return MPV_ERROR_LOADING_FAILED;
    }
    try {
        auto stream = std::make_unique<OpenStream>();
        stream->source = opener();
        // Ownership passes to the engine only once the source is open; if the opener throws, the
        // unique_ptr still frees the stream.
        info->cookie = stream.release();
    } catch (const std::exception &error) {
        qCWarning(lcLessonStream) << "the lesson cannot be opened:" << error.what();
        return MPV_ERROR_LOADING_FAILED;
    }
    info->read_fn = readStream;
    info->seek_fn = seekStream;
    info->size_fn = streamSize;
    info->close_fn = closeStream;
    return 0;
}

} // namespace

std::string LessonStreams::offer(LessonSourceOpener opener)
{
    std::lock_guard lock(m_mutex);
    const std::string uri = std::string(kLessonStreamScheme) + "://" + std::to_string(m_next++);
    // One lesson at a time: what was offered before is no longer openable.
    m_openers.clear();
    m_openers[uri] = std::move(opener);
    return uri;
}

LessonSourceOpener LessonStreams::find(const std::string &uri) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_openers.find(uri);
    return found == m_openers.end() ? LessonSourceOpener() : found->second;
}

void LessonStreams::install(mpv_handle *handle, const std::shared_ptr<LessonStreams> &streams)
{
    const int error = mpvLibrary().stream_cb_add_ro(handle, kLessonStreamScheme, streams.get(), openStream);
    if (error < 0)
        throw VideoEngineError(
            std::string("the video engine refuses the lesson stream: ") + mpvLibrary().error_string(error));
}

} // namespace merdiva
