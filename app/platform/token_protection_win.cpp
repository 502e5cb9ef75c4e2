/*
 * Lets DPAPI encrypt the token and carries the resulting bytes as prefixed base64 text. protect()
 * throws when encryption or encoding fails, whereas unprotect() answers a wrong prefix,
 * undecodable text or a refused decryption with nothing. No state is kept between calls. DPAPI
 * allocates its output buffers, so both methods must release them with LocalFree.
 */
#include "token_protection.h"

#include <windows.h>

#include <dpapi.h>
#include <wincrypt.h>

#include <vector>

namespace merdiva {

namespace {

constexpr std::string_view kPrefix = "d1:";

std::string toBase64(const BYTE *data, DWORD size)
{
    DWORD length = 0;
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    // The sizing call counts the closing NUL, the converting call does not: 3 bytes ask for 5
    // characters, then report 4, which the resize below cuts to.
    if (!CryptBinaryToStringA(data, size, flags, nullptr, &length))
        throw TokenProtectionError("cannot encode the protected token");
    std::string text(length, '\0');
    if (!CryptBinaryToStringA(data, size, flags, text.data(), &length))
        throw TokenProtectionError("cannot encode the protected token");
    text.resize(length);
    return text;
}

std::optional<std::vector<BYTE>> fromBase64(std::string_view text)
{
    DWORD length = 0;
    if (!CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64, nullptr, &length, nullptr, nullptr))
        return std::nullopt;
    std::vector<BYTE> bytes(length);
    if (!CryptStringToBinaryA(
            text.data(), DWORD(text.size()), CRYPT_STRING_BASE64, bytes.data(), &length, nullptr, nullptr))
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// DPAPI binds the protected bytes to the current Windows user.
class DpapiTokenProtection final : public TokenProtection
{
public:
    std::string protect(const std::string &token) override
    {
        // DATA_BLOB has no const form; DPAPI just reads the input, so the cast changes nothing in
        // the token.
        DATA_BLOB input { DWORD(token.size()), reinterpret_cast<BYTE *>(const_cast<char *>(token.data())) };
        DATA_BLOB output {};
        // With UI forbidden the call fails where it would otherwise prompt the user.
        if (!CryptProtectData(
                &input, L"merdiva session", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
            throw TokenProtectionError("the session token could not be protected");
        std::string encoded;
        // toBase64() can throw, and the DPAPI buffer has no owner that would free it on the way
        // out.
        try {
            encoded = toBase64(output.pbData, output.cbData);
        } catch (...) {
            LocalFree(output.pbData);
            throw;
        }
        LocalFree(output.pbData);
        return std::string(kPrefix) + encoded;
    }

    std::optional<std::string> unprotect(const std::string &stored) override
    {
        if (stored.compare(0, kPrefix.size(), kPrefix) != 0)
            return std::nullopt;
        auto bytes = fromBase64(std::string_view(stored).substr(kPrefix.size()));
        if (!bytes)
            return std::nullopt;
        DATA_BLOB input { DWORD(bytes->size()), bytes->data() };
        DATA_BLOB output {};
        if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
            return std::nullopt;
        std::string token(reinterpret_cast<const char *>(output.pbData), output.cbData);
        // The buffer holds the token in the clear, so it is wiped before going back to the heap.
        // SecureZeroMemory is not optimised away as a plain memset could be.
        SecureZeroMemory(output.pbData, output.cbData);
        LocalFree(output.pbData);
        return token;
    }
};

} // namespace

// The key file path is ignored, as Windows manages the DPAPI keys itself.
std::unique_ptr<TokenProtection> createTokenProtection(const std::filesystem::path &)
{
    return std::make_unique<DpapiTokenProtection>();
}

} // namespace merdiva
