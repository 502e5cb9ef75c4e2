/*
 * Writes the newest state text to a sealed file on a background thread. write() leaves the text in
 * a queue of one place, work() takes it out and writes it without holding the lock, and one
 * condition variable signals both new work and completion. The queue, the flags and the error are
 * shared under m_mutex.
 */
#include "sealed_state_writer.h"

#include <sodium.h>

#include <system_error>
#include <utility>

namespace merdiva {

// m_thread is declared last, so the members that work() uses exist before the thread starts.
SealedStateWriter::SealedStateWriter(std::filesystem::path path, const LessonKey &key)
    : m_path(std::move(path))
    , m_key(key)
    , m_thread([this] { work(); })
{
}

SealedStateWriter::~SealedStateWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
    sodium_memzero(m_key.data(), m_key.size());
    if (m_queued)
        sodium_memzero(m_queued->data(), m_queued->size());
}

void SealedStateWriter::write(std::string text)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_queued)
            sodium_memzero(m_queued->data(), m_queued->size());
        m_queued = std::move(text);
    }
    m_changed.notify_all();
}

void SealedStateWriter::wait()
{
    std::unique_lock lock(m_mutex);
    // The queue is already empty while its text is being written, so m_writing must be checked
    // too.
    m_changed.wait(lock, [this] { return !m_queued && !m_writing; });
}

void SealedStateWriter::remove()
{
    wait();
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

std::optional<std::string> SealedStateWriter::takeError()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_error, std::nullopt);
}

void SealedStateWriter::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_queued; });
        // What is queued is written before the end: it is the newest state.
        if (!m_queued)
            return;
        std::string text = std::move(*m_queued);
        m_queued.reset();
        m_writing = true;
        // Unlocked during the write, so write() can queue newer text without waiting for the disk.
        lock.unlock();
        std::optional<std::string> error;
        try {
            writeSealedFile(m_path, m_key, text);
        } catch (const SealedFileError &failure) {
            error = failure.what();
        }
        sodium_memzero(text.data(), text.size());
        lock.lock();
        m_writing = false;
        // An error not yet taken is kept over later ones.
        if (error && !m_error)
            m_error = std::move(error);
        m_changed.notify_all();
    }
}

} // namespace merdiva
