#include "background_sealer.h"

#include <sodium.h>

#include <span>

namespace merdiva {

namespace {

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), std::size_t(bytes.size()));
}

} // namespace

BackgroundSealer::BackgroundSealer(SealedLessonWriter writer)
    : m_writer(std::move(writer))
    , m_taken(m_writer.size())
    , m_thread([this] { work(); })
{
}

BackgroundSealer::~BackgroundSealer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (QByteArray &bytes : m_queue)
            wipe(bytes);
        m_queue.clear();
        m_queuedBytes = 0;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool BackgroundSealer::append(QByteArray bytes)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_error || m_queuedBytes < kMaxQueuedBytes; });
    if (m_error) {
        wipe(bytes);
        return false;
    }
    m_taken += std::uint64_t(bytes.size());
    m_queuedBytes += std::size_t(bytes.size());
    m_queue.push_back(std::move(bytes));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void BackgroundSealer::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_error || (m_queue.empty() && !m_sealing); });
    if (m_error)
        throw SealedFileError(*m_error);
    // The worker waits for more; the file is the caller's from here.
    m_writer.finish();
}

std::uint64_t BackgroundSealer::sealedSize()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_sealing; });
    return m_writer.sealedSize();
}

std::optional<std::string> BackgroundSealer::error()
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void BackgroundSealer::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        QByteArray bytes = std::move(m_queue.front());
        m_queue.pop_front();
        m_queuedBytes -= std::size_t(bytes.size());
        m_sealing = true;
        lock.unlock();
        std::optional<std::string> error;
        try {
            m_writer.append(std::span<const char>(bytes.constData(), std::size_t(bytes.size())));
        } catch (const SealedFileError &failure) {
            error = failure.what();
        }
        wipe(bytes);
        lock.lock();
        m_sealing = false;
        if (error && !m_error)
            m_error = std::move(error);
        m_changed.notify_all();
    }
}

} // namespace merdiva
