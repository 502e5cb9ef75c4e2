#pragma once

#include "features/offline/sealed_lesson_file.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace merdiva {

// Writes a download's small sealed state file on a thread of its own, so the
// transfer never waits for the disk: replacing a file flushes it on some file
// systems, a millisecond each time. Writes land in order; one queued behind
// another that is still being written replaces any older one not begun.
class SealedStateWriter
{
public:
    SealedStateWriter(std::filesystem::path path, const LessonKey &key);
    // Waits for the write under way.
    ~SealedStateWriter();
    SealedStateWriter(const SealedStateWriter &) = delete;
    SealedStateWriter &operator=(const SealedStateWriter &) = delete;

    // Queues `text` to be the file's content.
    void write(std::string text);
    // Waits until every queued write is on disk (or failed).
    void wait();
    // Waits, then removes the file.
    void remove();
    // The first write that failed since the last call, if any.
    [[nodiscard]] std::optional<std::string> takeError();

private:
    void work();

    const std::filesystem::path m_path;
    LessonKey m_key {};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::string> m_queued;
    bool m_writing = false;
    bool m_stopping = false;
    std::optional<std::string> m_error;
    std::thread m_thread;
};

} // namespace merdiva
