#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

struct mpv_handle;

namespace merdiva {

// The engine's own scheme for lessons kept on this machine: an address of it
// names a source offered to that engine instance, never a file.
inline constexpr const char *kLessonStreamScheme = "merdiva-lesson";

// Bytes the engine reads at any offset, on a thread of its own.
class LessonByteSource
{
public:
    virtual ~LessonByteSource() = default;
    [[nodiscard]] virtual std::uint64_t size() const = 0;
    // Up to out.size() bytes from `offset`, 0 at the end; throws
    // std::runtime_error (its text is logged) when the bytes cannot be given.
    virtual std::size_t read(std::uint64_t offset, std::span<char> out) = 0;
};

// Opens a source; called on the engine's thread. Throws std::runtime_error.
using LessonSourceOpener = std::function<std::unique_ptr<LessonByteSource>()>;

// The sources one engine instance may open through kLessonStreamScheme,
// shared between the UI thread, which offers them, and the engine's thread,
// which opens them (hence the lock).
class LessonStreams
{
public:
    // The address under which `opener` is offered from now on.
    [[nodiscard]] std::string offer(LessonSourceOpener opener);
    // Registers the scheme with the engine; `streams` must live as long as
    // `handle` (the engine instance holds it). Throws VideoEngineError.
    static void install(mpv_handle *handle, const std::shared_ptr<LessonStreams> &streams);

    // The opener offered under `uri`, if any.
    [[nodiscard]] LessonSourceOpener find(const std::string &uri) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, LessonSourceOpener> m_openers;
    std::uint64_t m_next = 1;
};

} // namespace merdiva
