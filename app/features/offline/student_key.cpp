/*
 * Names a folder for each student by hash and keeps that student's random lesson key in it, sealed
 * by TokenProtection. The first call for a folder makes the key and later calls read it back, so
 * the downloads stay readable only as long as this file does.
 */
#include "student_key.h"

#include "platform/token_protection.h"

#include <sodium.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace merdiva {

namespace {

constexpr const char *kKeyFileName = "lessons.key";

std::string hex(const unsigned char *bytes, std::size_t size)
{
    std::string text(size * 2 + 1, '\0');
    // The function also writes a terminating zero, so 16 bytes need 33 characters, of which the
    // last is then dropped.
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

} // namespace

std::filesystem::path studentFolder(const std::filesystem::path &root, const std::string &student)
{
    if (sodium_init() < 0)
        throw SealedFileError("the encryption library could not be initialised");
    std::array<unsigned char, 16> digest {};
    // The hash takes no key, so the same text leads to the same folder each time, and the hex name
    // holds no character special to a path.
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char *>(student.data()),
        student.size(), nullptr, 0);
    return root / hex(digest.data(), digest.size());
}

LessonKey loadOrCreateStudentKey(const std::filesystem::path &folder, TokenProtection &protection)
{
    if (sodium_init() < 0)
        throw SealedFileError("the encryption library could not be initialised");
    const std::filesystem::path keyFile = folder / kKeyFileName;
    LessonKey key {};
    if (std::ifstream in(keyFile, std::ios::binary); in) {
        std::stringstream stored;
        stored << in.rdbuf();
        std::optional<std::string> text = protection.unprotect(stored.str());
        // Once the file opens, a failure here throws and never falls through to a new key, which
        // would replace the one the lessons are sealed with. The length check ensures that all 32
        // bytes are filled.
        if (!text || text->size() != key.size() * 2
            || sodium_hex2bin(key.data(), key.size(), text->data(), text->size(), nullptr, nullptr, nullptr) != 0)
            throw SealedFileError("this account's lesson key cannot be unsealed here");
        sodium_memzero(text->data(), text->size());
        return key;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw SealedFileError("the downloads folder cannot be made: " + error.message());
    randombytes_buf(key.data(), key.size());
    std::string text = hex(key.data(), key.size());
    std::string sealed;
    try {
        sealed = protection.protect(text);
    } catch (const std::exception &problem) {
        sodium_memzero(text.data(), text.size());
        throw SealedFileError(std::string("the lesson key cannot be protected: ") + problem.what());
    }
    sodium_memzero(text.data(), text.size());
    const std::filesystem::path temporary = folder / (std::string(kKeyFileName) + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << sealed;
        // Closing before the check brings out errors of the buffered write.
        out.close();
        if (!out)
            throw SealedFileError("the lesson key cannot be kept: " + temporary.string());
    }
    // Renaming only a completely written file keeps a cut-off write from leaving a partial key
    // under the final name.
    std::filesystem::rename(temporary, keyFile, error);
    if (error)
        throw SealedFileError("the lesson key cannot be kept: " + error.message());
    return key;
}

} // namespace merdiva
