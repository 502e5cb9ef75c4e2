/*
 * Seals a lesson into a file of separately encrypted chunks and opens them again at any offset.
 * The writer gathers plaintext in m_pending and hands it to sealChunk(); the reader finds a record
 * by multiplication and opens it in openChunk(). Both build the same associated data from the
 * header, the chunk's index and a last flag, so a change to it on one side makes existing files
 * unreadable. resume() rebuilds a writer from the whole records on disk. A file opens for reading
 * only after finish() has sealed its last chunk.
 */
#include "sealed_lesson_file.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace merdiva {

using namespace sealed_layout;

namespace {

constexpr std::array<unsigned char, kMagicSize> kMagic = { 'M', 'R', 'D', 'V', 'L', 'S', 'N', '1' };
// Each record is 24 + 16 = 40 bytes longer than its plaintext; a record of exactly 40 bytes holds
// an empty chunk.
constexpr std::size_t kOverhead = kNonceSize + kTagSize;
// Chunks larger than this are no file of ours (and would ask for the memory).
constexpr std::size_t kMaxChunkSize = 16 * 1024 * 1024;

// The header spells these sizes out without including sodium, and the buffers go to the library as
// bare pointers, so a mismatch has to stop the build here.
static_assert(kNonceSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(kTagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(sizeof(LessonKey) == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

void initSodium()
{
    // sodium_init() returns 1 when it has already run, so calling this for every reader and writer
    // is fine; only a negative result is a failure.
    if (sodium_init() < 0)
        throw SealedFileError("the encryption library could not be initialised");
}

// What each chunk's seal binds to: the file (its header), where the chunk
// stands, and whether the file ends with it.
std::array<unsigned char, kHeaderSize + 9> associatedData(
    const std::array<unsigned char, kHeaderSize> &header, std::uint64_t index, bool last)
{
    std::array<unsigned char, kHeaderSize + 9> data {};
    std::copy(header.begin(), header.end(), data.begin());
    // The index goes in lowest byte first, by shifts, so the bytes are the same on every machine:
    // index 258 becomes 2, 1 and six zeros.
    for (int byte = 0; byte < 8; ++byte)
        data[kHeaderSize + byte] = static_cast<unsigned char>(index >> (8 * byte));
    data[kHeaderSize + 8] = last ? 1 : 0;
    return data;
}

std::size_t chunkSizeOf(const std::array<unsigned char, kHeaderSize> &header)
{
    std::size_t size = 0;
    // The cast comes before the shift because a bare byte would be promoted to int, and a high
    // byte shifted by 24 could overflow it. A chunk size of 65536 is stored as 0, 0, 1, 0.
    for (int byte = 0; byte < 4; ++byte)
        size |= std::size_t(header[kMagicSize + kFileIdSize + byte]) << (8 * byte);
    return size;
}

std::uint64_t fileSize(const std::filesystem::path &path)
{
    // The error_code overload keeps a missing file from throwing filesystem_error, which a caller
    // that catches only SealedFileError would let through.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        throw SealedFileError("the lesson file cannot be read: " + error.message());
    return size;
}

void readHeader(std::istream &in, std::array<unsigned char, kHeaderSize> &header)
{
    // A file shorter than the header fails the read, so callers that get past this can subtract
    // kHeaderSize from the file size without wrapping below zero.
    in.read(reinterpret_cast<char *>(header.data()), header.size());
    if (!in || !std::equal(kMagic.begin(), kMagic.end(), header.begin()))
        throw SealedFileError("this is no lesson file of this program");
    // No chunk has been authenticated yet, so the size is bounded before buffers are made from it;
    // a zero would later be a divisor in read().
    const std::size_t chunkSize = chunkSizeOf(header);
    if (chunkSize == 0 || chunkSize > kMaxChunkSize)
        throw SealedFileError("the lesson file's header is damaged");
}

} // namespace

SealedLessonWriter::SealedLessonWriter(const LessonKey &key, std::size_t chunkSize)
    : m_key(key)
    , m_chunkSize(chunkSize)
{
    initSodium();
    if (chunkSize == 0 || chunkSize > kMaxChunkSize)
        throw std::invalid_argument("chunk size out of range");
    // append() never holds more than one chunk here, so the buffer never regrows and leaves no
    // copies of plaintext behind in freed memory.
    m_pending.reserve(chunkSize);
}

// Since the private constructor has completed before this body runs, a throw below still runs the
// destructor, which wipes the key.
SealedLessonWriter::SealedLessonWriter(const std::filesystem::path &path, const LessonKey &key, std::size_t chunkSize)
    : SealedLessonWriter(key, chunkSize)
{
    m_path = path;
    std::copy(kMagic.begin(), kMagic.end(), m_header.begin());
    // The random id is part of every chunk's associated data, so a record from another file of the
    // same student fails to open even at the same index.
    randombytes_buf(m_header.data() + kMagicSize, kFileIdSize);
    for (int byte = 0; byte < 4; ++byte)
        m_header[kMagicSize + kFileIdSize + byte] = static_cast<unsigned char>(chunkSize >> (8 * byte));
    m_file.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    m_file.write(reinterpret_cast<const char *>(m_header.data()), m_header.size());
    if (!m_file)
        throw SealedFileError("the lesson file cannot be written: " + path.string());
}

// Keeps the whole records and cuts off the rest. With 65536-byte chunks a record takes 65576
// bytes, so a body of 140000 holds 2 records and a rest of 8848: the rest is tried as a last
// chunk, record 1 is checked as a middle one, the rest is cut, and writing goes on at index 2 with
// 131072 plaintext bytes counted.
SealedLessonWriter SealedLessonWriter::resume(const std::filesystem::path &path, const LessonKey &key)
{
    std::array<unsigned char, kHeaderSize> header {};
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw SealedFileError("there is no unfinished lesson file to continue");
        readHeader(in, header);
    }
    // The chunk size comes from the file, not the default, so new records keep the spacing of
    // those already there.
    SealedLessonWriter writer(key, chunkSizeOf(header));
    writer.m_path = path;
    writer.m_header = header;
    const std::uint64_t recordSize = writer.m_chunkSize + kOverhead;
    const std::uint64_t body = fileSize(path) - kHeaderSize;
    const std::uint64_t records = body / recordSize;
    // A short record after the whole ones is a write cut off, or the last
    // chunk of a finished file, which is not continued.
    if (const std::uint64_t rest = body % recordSize; rest >= kOverhead) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> record(rest);
        in.seekg(std::streamoff(kHeaderSize + records * recordSize));
        in.read(reinterpret_cast<char *>(record.data()), std::streamsize(rest));
        // The extra byte keeps the buffer from being empty when the rest is exactly 40 bytes, an
        // empty last chunk.
        std::vector<unsigned char> plain(rest - kOverhead + 1);
        const auto data = associatedData(header, records, true);
        if (in
            && crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), nullptr, nullptr, record.data() + kNonceSize,
                   rest - kNonceSize, data.data(), data.size(), record.data(), key.data())
                == 0)
            throw SealedFileError("the lesson file is finished already");
    }
    // The last whole record must open as a middle chunk of this file with
    // this key: otherwise the file is someone else's or already finished.
    if (records > 0) {
        // Earlier records are not opened here; damage in them shows when the reader reaches them.
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> record(recordSize);
        in.seekg(std::streamoff(kHeaderSize + (records - 1) * recordSize));
        in.read(reinterpret_cast<char *>(record.data()), std::streamsize(recordSize));
        std::vector<unsigned char> plain(writer.m_chunkSize);
        // A finished file whose last chunk is full has no rest, so it gets past the check above;
        // its final record was sealed with the last flag set and fails to open here.
        const auto data = associatedData(header, records - 1, false);
        if (!in
            || crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), nullptr, nullptr, record.data() + kNonceSize,
                   recordSize - kNonceSize, data.data(), data.size(), record.data(), key.data())
                != 0)
            throw SealedFileError("the unfinished lesson file cannot be continued with this key");
        sodium_memzero(plain.data(), plain.size());
    }
    std::error_code error;
    // The next record must begin right after the whole ones, since the reader computes each
    // record's place from its index.
    std::filesystem::resize_file(path, kHeaderSize + records * recordSize, error);
    if (error)
        throw SealedFileError("the unfinished lesson file cannot be continued: " + error.message());
    // Opening with both in and out keeps the content; out alone would empty the file.
    writer.m_file.open(path, std::ios::binary | std::ios::in | std::ios::out);
    writer.m_file.seekp(0, std::ios::end);
    if (!writer.m_file)
        throw SealedFileError("the unfinished lesson file cannot be written: " + path.string());
    writer.m_chunkIndex = records;
    writer.m_written = records * writer.m_chunkSize;
    return writer;
}

SealedLessonWriter::SealedLessonWriter(SealedLessonWriter &&other) noexcept
    : m_key(other.m_key)
    , m_header(other.m_header)
    , m_chunkSize(other.m_chunkSize)
    , m_file(std::move(other.m_file))
    , m_path(std::move(other.m_path))
    , m_pending(std::move(other.m_pending))
    , m_record(std::move(other.m_record))
    , m_chunkIndex(other.m_chunkIndex)
    , m_written(other.m_written)
    , m_finished(other.m_finished)
{
    // The key array is copied, not moved, so the source's copy has to be wiped here.
    sodium_memzero(other.m_key.data(), other.m_key.size());
}

SealedLessonWriter::~SealedLessonWriter()
{
    // Nothing is sealed here: a writer destroyed before finish() loses the bytes in m_pending, at
    // most one chunk, and leaves a file that resume() can continue.
    sodium_memzero(m_key.data(), m_key.size());
    if (!m_pending.empty())
        sodium_memzero(m_pending.data(), m_pending.size());
}

void SealedLessonWriter::append(std::span<const char> bytes)
{
    if (m_finished)
        throw std::logic_error("append to a finished lesson file");
    while (!bytes.empty()) {
        // A full chunk waits until more follows: only then is it known not
        // to be the last.
        if (m_pending.size() == m_chunkSize)
            sealChunk(false);
        // With a chunk size of 4, appending 10 bytes seals two chunks and leaves 2 bytes waiting;
        // appending 8 seals one and leaves a full chunk waiting.
        const std::size_t take = std::min(bytes.size(), m_chunkSize - m_pending.size());
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(take));
        bytes = bytes.subspan(take);
    }
}

void SealedLessonWriter::finish()
{
    if (m_finished)
        return;
    // This runs even with nothing pending, so an empty lesson still gets one record and the reader
    // finds a last chunk to check.
    sealChunk(true);
    m_file.close();
    if (m_file.fail())
        throw SealedFileError("the lesson file cannot be written: " + m_path.string());
    m_finished = true;
}

void SealedLessonWriter::sealChunk(bool last)
{
    m_record.resize(kOverhead + m_pending.size());
    // One key seals many chunks and files, so each record needs a fresh nonce; 24 random bytes are
    // enough to make a repeat negligible.
    randombytes_buf(m_record.data(), kNonceSize);
    const auto data = associatedData(m_header, m_chunkIndex, last);
    crypto_aead_xchacha20poly1305_ietf_encrypt(m_record.data() + kNonceSize, nullptr,
        reinterpret_cast<const unsigned char *>(m_pending.data()), m_pending.size(), data.data(), data.size(), nullptr,
        m_record.data(), m_key.data());
    m_file.write(reinterpret_cast<const char *>(m_record.data()), std::streamsize(m_record.size()));
    // Flushing brings a write error out here, before m_written and m_chunkIndex advance, so
    // sealedSize() does not count a chunk whose write failed.
    m_file.flush();
    if (!m_file)
        throw SealedFileError("the lesson file cannot be written (is the disk full?): " + m_path.string());
    m_written += m_pending.size();
    sodium_memzero(m_pending.data(), m_pending.size());
    m_pending.clear();
    ++m_chunkIndex;
}

SealedLessonReader::SealedLessonReader(const std::filesystem::path &path, const LessonKey &key)
    : m_key(key)
{
    initSodium();
    m_file.open(path, std::ios::binary);
    if (!m_file)
        throw SealedFileError("the lesson file cannot be opened: " + path.string());
    readHeader(m_file, m_header);
    m_chunkSize = chunkSizeOf(m_header);
    const std::uint64_t recordSize = m_chunkSize + kOverhead;
    const std::uint64_t body = fileSize(path) - kHeaderSize;
    const std::uint64_t whole = body / recordSize;
    const std::uint64_t rest = body % recordSize;
    // A rest under 40 bytes cannot hold even a nonce and a tag.
    if (rest != 0 && rest < kOverhead)
        throw SealedFileError("the lesson file is cut short");
    m_chunkCount = whole + (rest != 0 ? 1 : 0);
    if (m_chunkCount == 0)
        throw SealedFileError("the lesson file is cut short");
    const std::uint64_t lastSize = rest != 0 ? rest - kOverhead : m_chunkSize;
    // A body of 140000 with 65536-byte chunks has 2 whole records and a rest of 8848, so 3 chunks,
    // a last one of 8808 bytes and a size of 139880.
    m_size = (m_chunkCount - 1) * m_chunkSize + lastSize;
    m_record.resize(recordSize);
    m_chunk.resize(m_chunkSize);
    // The last chunk proves the file whole: one cut at a record's end has a
    // last record that was sealed as a middle one.
    openChunk(m_chunkCount - 1);
}

SealedLessonReader::~SealedLessonReader()
{
    sodium_memzero(m_key.data(), m_key.size());
    sodium_memzero(m_chunk.data(), m_chunk.size());
}

void SealedLessonReader::openChunk(std::uint64_t index)
{
    if (index == m_openChunk)
        return;
    // A failed read or decryption may leave m_chunk overwritten, so no chunk counts as open until
    // this one succeeds.
    m_openChunk = UINT64_MAX;
    const bool last = index + 1 == m_chunkCount;
    const std::uint64_t plainSize = last ? m_size - index * m_chunkSize : m_chunkSize;
    const std::uint64_t recordSize = plainSize + kOverhead;
    // An earlier failed read leaves the stream in a failed state, in which seekg() would not move.
    m_file.clear();
    m_file.seekg(std::streamoff(kHeaderSize + index * (m_chunkSize + kOverhead)));
    m_file.read(reinterpret_cast<char *>(m_record.data()), std::streamsize(recordSize));
    if (!m_file)
        throw SealedFileError("chunk " + std::to_string(index) + " of the lesson file cannot be read");
    const auto data = associatedData(m_header, index, last);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(m_chunk.data()), nullptr, nullptr,
            m_record.data() + kNonceSize, recordSize - kNonceSize, data.data(), data.size(), m_record.data(),
            m_key.data())
        != 0) {
        // The constructor opens the last chunk first, so a wrong key shows here; when another
        // chunk fails, the key has already opened the last one.
        if (last)
            throw SealedFileError("the lesson file is cut short, damaged, or sealed for another student");
        throw SealedFileError("chunk " + std::to_string(index) + " of the lesson file is damaged or out of place");
    }
    m_openChunk = index;
}

std::size_t SealedLessonReader::read(std::uint64_t offset, std::span<char> out)
{
    std::size_t copied = 0;
    while (copied < out.size() && offset < m_size) {
        // Ten bytes from offset 65530 with 65536-byte chunks take 6 from chunk 0 and 4 from chunk
        // 1. An offset at or past the end skips the loop and gives 0.
        const std::uint64_t index = offset / m_chunkSize;
        openChunk(index);
        const std::uint64_t within = offset - index * m_chunkSize;
        const std::uint64_t chunkEnd = std::min<std::uint64_t>(m_chunkSize, m_size - index * m_chunkSize);
        const std::size_t take = std::min<std::size_t>(out.size() - copied, std::size_t(chunkEnd - within));
        std::memcpy(out.data() + copied, m_chunk.data() + within, take);
        copied += take;
        offset += take;
    }
    return copied;
}

std::string readSealedFile(const std::filesystem::path &path, const LessonKey &key)
{
    SealedLessonReader reader(path, key);
    std::string bytes(std::size_t(reader.size()), '\0');
    if (reader.read(0, bytes) != bytes.size())
        throw SealedFileError("the file ends early: " + path.string());
    return bytes;
}

void writeSealedFile(const std::filesystem::path &path, const LessonKey &key, std::span<const char> bytes)
{
    // An error before the rename leaves the old file as it was, and the next call overwrites the
    // leftover .part. Calls for one path share that name, so they must not overlap.
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        SealedLessonWriter writer(temporary, key);
        writer.append(bytes);
        writer.finish();
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
        throw SealedFileError("the file cannot be saved: " + error.message());
}

} // namespace merdiva
