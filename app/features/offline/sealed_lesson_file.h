#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace merdiva {

// A lesson file that cannot be read: damaged, cut short, incomplete, or
// sealed with another student's key. The text says which, for the log and the
// student.
class SealedFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The secret of one student's lesson files (XChaCha20-Poly1305).
using LessonKey = std::array<unsigned char, 32>;

// The file's layout: a header (magic, random file id, chunk size), then one
// record per chunk of the plaintext: a random nonce and the chunk sealed with
// the header, its index and whether it is the last bound in as associated
// data. Every record but the last has the same length, so a chunk is found
// and opened alone (the engine seeks), and a record that was changed, moved
// to another place or file, or a file cut short, fails authentication.
namespace sealed_layout {
inline constexpr std::size_t kMagicSize = 8;
inline constexpr std::size_t kFileIdSize = 16;
inline constexpr std::size_t kHeaderSize = kMagicSize + kFileIdSize + 4;
inline constexpr std::size_t kNonceSize = 24;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kDefaultChunkSize = 64 * 1024;
} // namespace sealed_layout

// Writes a sealed file as bytes arrive; at no time does the disk hold a byte
// of the plaintext. A chunk is written once it is full and more follows, so
// a transfer that breaks off leaves whole, non-final records that resume()
// continues after.
class SealedLessonWriter
{
public:
    // Starts a new file at `path` (replacing one there). Throws SealedFileError.
    SealedLessonWriter(const std::filesystem::path &path, const LessonKey &key,
        std::size_t chunkSize = sealed_layout::kDefaultChunkSize);
    // Continues an unfinished file at `path`: its whole records are kept, a
    // partial last one is dropped. Throws SealedFileError when the file is not
    // an unfinished file of this key.
    static SealedLessonWriter resume(const std::filesystem::path &path, const LessonKey &key);
    SealedLessonWriter(SealedLessonWriter &&) noexcept;
    SealedLessonWriter &operator=(SealedLessonWriter &&) = delete;
    ~SealedLessonWriter();

    void append(std::span<const char> bytes);
    // Seals what is left as the last chunk and closes the file.
    void finish();
    // Plaintext bytes taken so far (written or waiting in the open chunk).
    [[nodiscard]] std::uint64_t size() const { return m_written + m_pending.size(); }
    // Plaintext bytes already sealed on disk: where a resumed transfer goes on.
    [[nodiscard]] std::uint64_t sealedSize() const { return m_written; }

private:
    SealedLessonWriter(const LessonKey &key, std::size_t chunkSize);
    void sealChunk(bool last);

    LessonKey m_key {};
    std::array<unsigned char, sealed_layout::kHeaderSize> m_header {};
    std::size_t m_chunkSize;
    std::fstream m_file;
    std::filesystem::path m_path;
    std::vector<char> m_pending;
    std::vector<unsigned char> m_record;
    std::uint64_t m_chunkIndex = 0;
    std::uint64_t m_written = 0;
    bool m_finished = false;
};

// Reads a finished sealed file at any offset, opening only the chunks it
// needs (the last one it opened is kept). Not shared between threads.
class SealedLessonReader
{
public:
    // Opens and checks the header and the last chunk (so a file cut short or
    // never finished is refused at once). Throws SealedFileError.
    SealedLessonReader(const std::filesystem::path &path, const LessonKey &key);
    ~SealedLessonReader();
    SealedLessonReader(const SealedLessonReader &) = delete;
    SealedLessonReader &operator=(const SealedLessonReader &) = delete;

    [[nodiscard]] std::uint64_t size() const { return m_size; }
    // Up to `out.size()` bytes from `offset`; 0 at the end. Throws
    // SealedFileError naming the chunk that fails.
    std::size_t read(std::uint64_t offset, std::span<char> out);

private:
    void openChunk(std::uint64_t index);

    LessonKey m_key {};
    std::array<unsigned char, sealed_layout::kHeaderSize> m_header {};
    std::size_t m_chunkSize = 0;
    std::ifstream m_file;
    std::uint64_t m_size = 0;
    std::uint64_t m_chunkCount = 0;
    std::vector<unsigned char> m_record;
    std::vector<char> m_chunk;
    std::uint64_t m_openChunk = UINT64_MAX;
};

// The whole plaintext of a small sealed file (a download's state); throws
// SealedFileError.
[[nodiscard]] std::string readSealedFile(const std::filesystem::path &path, const LessonKey &key);
// Writes `bytes` as a sealed file, under a temporary name renamed when whole.
void writeSealedFile(const std::filesystem::path &path, const LessonKey &key, std::span<const char> bytes);

} // namespace merdiva
