#include "token_protection.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <vector>

namespace merdiva {

namespace {

constexpr std::string_view kPrefix = "s1:";
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

class SodiumTokenProtection final : public TokenProtection
{
public:
    explicit SodiumTokenProtection(std::filesystem::path keyFile)
        : m_keyFile(std::move(keyFile))
    {
        if (sodium_init() < 0)
            throw TokenProtectionError("libsodium could not be initialised");
    }

    ~SodiumTokenProtection() override { sodium_memzero(m_key.data(), m_key.size()); }

    std::string protect(const std::string &token) override
    {
        if (!loadKey())
            createKey();
        std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + token.size());
        unsigned char *nonce = sealed.data();
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
            reinterpret_cast<const unsigned char *>(token.data()), token.size(), nonce, m_key.data());
        std::string encoded(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
        encoded.resize(std::char_traits<char>::length(encoded.c_str()));
        return std::string(kPrefix) + encoded;
    }

    std::optional<std::string> unprotect(const std::string &stored) override
    {
        if (stored.compare(0, kPrefix.size(), kPrefix) != 0 || !loadKey())
            return std::nullopt;
        const std::string_view encoded = std::string_view(stored).substr(kPrefix.size());
        std::vector<unsigned char> sealed(encoded.size());
        size_t sealedLength = 0;
        if (sodium_base642bin(sealed.data(), sealed.size(), encoded.data(), encoded.size(), nullptr, &sealedLength,
                nullptr, sodium_base64_VARIANT_ORIGINAL)
                != 0
            || sealedLength < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
            return std::nullopt;
        }
        const unsigned char *nonce = sealed.data();
        const unsigned char *box = sealed.data() + crypto_secretbox_NONCEBYTES;
        const size_t boxLength = sealedLength - crypto_secretbox_NONCEBYTES;
        std::string token(boxLength - crypto_secretbox_MACBYTES, '\0');
        if (crypto_secretbox_open_easy(
                reinterpret_cast<unsigned char *>(token.data()), box, boxLength, nonce, m_key.data())
            != 0) {
            return std::nullopt;
        }
        return token;
    }

private:
    // Reads the key file; false when it is missing or not a key.
    bool loadKey()
    {
        if (m_keyLoaded)
            return true;
        std::ifstream file(m_keyFile, std::ios::binary);
        if (!file)
            return false;
        Key key {};
        file.read(reinterpret_cast<char *>(key.data()), std::streamsize(key.size()));
        if (file.gcount() != std::streamsize(key.size()) || file.peek() != std::ifstream::traits_type::eof())
            return false;
        m_key = key;
        sodium_memzero(key.data(), key.size());
        m_keyLoaded = true;
        return true;
    }

    // Writes a fresh random key readable by the user alone. A damaged key file
    // is replaced: tokens protected with it could not be read anyway.
    void createKey()
    {
        std::error_code error;
        std::filesystem::create_directories(m_keyFile.parent_path(), error);
        if (error)
            throw TokenProtectionError(
                "cannot create the folder of the key file " + m_keyFile.string() + ": " + error.message());
        randombytes_buf(m_key.data(), m_key.size());
        const std::filesystem::path partial = m_keyFile.string() + ".new";
        const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
            throw TokenProtectionError("cannot create the key file " + partial.string());
        const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0
            && ::write(fd, m_key.data(), m_key.size()) == ssize_t(m_key.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (!written || ::rename(partial.c_str(), m_keyFile.c_str()) != 0) {
            ::unlink(partial.c_str());
            throw TokenProtectionError("cannot write the key file " + m_keyFile.string());
        }
        m_keyLoaded = true;
    }

    std::filesystem::path m_keyFile;
    Key m_key {};
    bool m_keyLoaded = false;
};

} // namespace

std::unique_ptr<TokenProtection> createTokenProtection(const std::filesystem::path &keyFile)
{
    return std::make_unique<SodiumTokenProtection>(keyFile);
}

} // namespace merdiva
