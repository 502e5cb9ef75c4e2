#pragma once

#include "features/offline/sealed_lesson_file.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace merdiva {

// Seals a download's bytes on a thread of its own, in the order they came,
// so the next bytes are received while the last are sealed. What is queued
// lives only in memory and is wiped once sealed; at most kMaxQueuedBytes wait,
// beyond which append() waits for the sealing.
class BackgroundSealer
{
public:
    static constexpr std::size_t kMaxQueuedBytes = 8 * 1024 * 1024;

    explicit BackgroundSealer(SealedLessonWriter writer);
    // Drops what is still queued (a new run goes on from the last sealed
    // chunk) and waits for the chunk being sealed.
    ~BackgroundSealer();
    BackgroundSealer(const BackgroundSealer &) = delete;
    BackgroundSealer &operator=(const BackgroundSealer &) = delete;

    // Queues `bytes`; false when an earlier append failed (see error()).
    bool append(QByteArray bytes);
    // Seals what is queued and the last chunk, and closes the file. Throws
    // SealedFileError, the first failure of the sealing among them.
    void finish();
    // Plaintext bytes taken so far (sealed, queued or in the open chunk).
    [[nodiscard]] std::uint64_t size() const { return m_taken; }
    // Plaintext bytes on disk once what is queued is sealed: where a resumed
    // transfer goes on.
    [[nodiscard]] std::uint64_t sealedSize();
    // Why the sealing failed (the disk full, say), if it did.
    [[nodiscard]] std::optional<std::string> error();

private:
    void work();

    SealedLessonWriter m_writer;
    std::uint64_t m_taken = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    std::size_t m_queuedBytes = 0;
    bool m_sealing = false;
    bool m_stopping = false;
    std::optional<std::string> m_error;
    std::thread m_thread;
};

} // namespace merdiva
