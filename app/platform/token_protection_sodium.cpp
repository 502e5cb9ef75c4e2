#include "token_protection.h"

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace merdiva {

namespace {

constexpr std::string_view kPrefix = "s1:";
// The shortest sealed text, that of an empty token: a nonce and a tag.
constexpr size_t kSealedOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
constexpr size_t kShortestEncoded = sodium_base64_ENCODED_LEN(kSealedOverhead, sodium_base64_VARIANT_ORIGINAL) - 1;
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

class SodiumTokenProtection final : public TokenProtection
{
public:
    explicit SodiumTokenProtection(std::filesystem::path keyFile)
        : m_keyFile(std::move(keyFile))
    {
        // Must succeed before the random and secret-box calls below; a repeated call returns 1, so
        // a second object passes too.
        if (sodium_init() < 0)
            throw TokenProtectionError("libsodium could not be initialised");
    }

    ~SodiumTokenProtection() override { sodium_memzero(m_key.data(), m_key.size()); }

    std::string protect(const std::string &token) override
    {
        if (!loadKey())
            createKey();
        // Layout: nonce, then tag and ciphertext. A 10-byte token takes 24 + 16 + 10 = 50 bytes.
        std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + token.size());
        unsigned char *nonce = sealed.data();
        // A nonce must not repeat under one key; 24 random bytes make a repeat negligible. It is
        // no secret, so it travels with the box.
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
            reinterpret_cast<const unsigned char *>(token.data()), token.size(), nonce, m_key.data());
        std::string encoded(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
        // The computed length counts the closing NUL: 50 bytes give 68 characters in a buffer of
        // 69, cut here to 68.
        encoded.resize(std::char_traits<char>::length(encoded.c_str()));
        return std::string(kPrefix) + encoded;
    }

    std::optional<std::string> unprotect(const std::string &stored) override
    {
        if (stored.compare(0, kPrefix.size(), kPrefix) != 0 || !loadKey())
            return std::nullopt;
        const std::string_view encoded = std::string_view(stored).substr(kPrefix.size());
        // Anything shorter (the prefix alone too) holds no token, and is not
        // decoded: libsodium takes no empty buffer.
        if (encoded.size() < kShortestEncoded)
            return std::nullopt;
        std::vector<unsigned char> sealed(encoded.size());
        size_t sealedLength = 0;
        if (sodium_base642bin(sealed.data(), sealed.size(), encoded.data(), encoded.size(), nullptr, &sealedLength,
                nullptr, sodium_base64_VARIANT_ORIGINAL)
                != 0
            || sealedLength < kSealedOverhead) {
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
    // Reads the key file; false when it is missing, not a key, a link, or not
    // a plain file of this user's that only this user can read.
    bool loadKey()
    {
        if (m_keyLoaded)
            return true;
        Key key {};
        if (!readKeyFile(m_keyFile, key))
            return false;
        m_key = key;
        sodium_memzero(key.data(), key.size());
        m_keyLoaded = true;
        return true;
    }

    static bool readKeyFile(const std::filesystem::path &path, Key &key)
    {
        // The checks below use this open descriptor, so they concern the very file that is read,
        // even if the path changes meanwhile.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return false;
        struct stat status
        {
        };
        // The size must match exactly: a 31-byte file is no key. Mode 0640 fails because of its
        // group bit.
        bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
            && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0 && status.st_size == off_t(key.size());
        read = read && ::read(fd, key.data(), key.size()) == ssize_t(key.size());
        ::close(fd);
        return read;
    }

    // The key's folder, made readable by this user alone.
    void makeKeyFolder() const
    {
        const std::filesystem::path folder = m_keyFile.parent_path();
        std::error_code error;
        if (!folder.parent_path().empty())
            std::filesystem::create_directories(folder.parent_path(), error);
        // Missing parents get default permissions; the key's own folder is made with 0700. One
        // that already exists goes on to the checks below.
        if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
            error = std::error_code(errno, std::generic_category());
        struct stat status
        {
        };
        // lstat() does not follow links, so a link to a folder is refused as well.
        if (!error && (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)))
            error = std::make_error_code(std::errc::not_a_directory);
        if (!error && status.st_uid != ::geteuid())
            error = std::make_error_code(std::errc::permission_denied);
        if (!error && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(folder.c_str(), S_IRWXU) != 0)
            error = std::error_code(errno, std::generic_category());
        if (error)
            throw TokenProtectionError(
                "cannot make the folder of the key file " + folder.string() + ": " + error.message());
    }

    // Writes a fresh random key readable by the user alone, under a name of its
    // own made exclusively (no link is followed), then links it into place
    // without replacing a key that another start made meanwhile. A damaged key
    // file is replaced: tokens protected with it could not be read anyway.
    // Whichever key is in place afterwards is the one used.
    void createKey()
    {
        makeKeyFolder();
        Key fresh {};
        randombytes_buf(fresh.data(), fresh.size());
        std::string partial = m_keyFile.string() + ".XXXXXX";
        const int fd = ::mkostemp(partial.data(), O_CLOEXEC);
        if (fd < 0)
            throw TokenProtectionError("cannot create a key file beside " + m_keyFile.string());
        // The bytes are flushed to disk before the file gets its final name, so that name does not
        // appear on a half-written key.
        const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0
            && ::write(fd, fresh.data(), fresh.size()) == ssize_t(fresh.size()) && ::fsync(fd) == 0;
        ::close(fd);
        sodium_memzero(fresh.data(), fresh.size());
        bool placed = written && ::link(partial.c_str(), m_keyFile.c_str()) == 0;
        // `written` being true means link() was the last call made, so errno still tells why it
        // failed.
        if (written && !placed && errno == EEXIST) {
            Key existing {};
            const bool usable = readKeyFile(m_keyFile, existing);
            sodium_memzero(existing.data(), existing.size());
            placed = usable || ::rename(partial.c_str(), m_keyFile.c_str()) == 0;
        }
        ::unlink(partial.c_str());
        // The key is read back from its path instead of taken from `fresh`: of two processes
        // starting together, the one whose link() fails adopts the other's key.
        if (!placed || !loadKey())
            throw TokenProtectionError("cannot write the key file " + m_keyFile.string());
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
