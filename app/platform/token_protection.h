#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace merdiva {

// Raised when a token cannot be protected (no key can be made or kept).
class TokenProtectionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Per-user protection of the session token, so the settings store never holds
// it in the clear and a store copied to another account cannot be read.
class TokenProtection
{
public:
    virtual ~TokenProtection() = default;
    // The protected form, as text that can be stored.
    [[nodiscard]] virtual std::string protect(const std::string &token) = 0;
    // The token, or nothing when `stored` was not protected for this user.
    [[nodiscard]] virtual std::optional<std::string> unprotect(const std::string &stored) = 0;
};

// The platform's protection: DPAPI on Windows; elsewhere a secret box with a
// random per-user key kept in `keyFile` (created with mode 0600).
[[nodiscard]] std::unique_ptr<TokenProtection> createTokenProtection(const std::filesystem::path &keyFile);

} // namespace merdiva
