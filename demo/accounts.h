#pragma once

#include "fixtures.h"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merdiva::demo {

// Who a request names: a mobile number with its dialling code, or an e-mail.
struct Identity
{
    std::string countryCode;
    std::string mobile;
    std::string email;
};

struct Authentication
{
    enum class Outcome {
        Granted,
        NoToken, // no Authorization, or "Bearer null"
        Refused, // a token that is unknown, signed out or expired
    };
    Outcome outcome = Outcome::NoToken;
    std::int64_t studentId = 0;
};

struct SignIn
{
    std::string token;
    nlohmann::ordered_json user;
};

// The demo students: passwords (kept only as keyed hashes), session tokens and
// one-time codes. Thread-safe.
class Accounts
{
public:
    static constexpr std::chrono::minutes kCodeLifetime { 10 };
    static constexpr int kCodeAttempts = 5;

    Accounts(std::vector<StudentFixture> students, std::optional<std::chrono::seconds> tokenLifetime);

    // A new session for the student with this number (or e-mail) and password.
    [[nodiscard]] std::optional<SignIn> signIn(const Identity &identity, const std::string &password);
    [[nodiscard]] Authentication authenticate(std::string_view authorizationHeader) const;
    void signOut(std::string_view authorizationHeader);
    // Every token issued so far stops working; returns how many there were.
    int expireAllTokens();

    [[nodiscard]] std::optional<nlohmann::ordered_json> user(std::int64_t studentId) const;

    // A fresh one-time code for the student, or nothing when no student has
    // this identity. The caller prints it; no reply ever carries it.
    [[nodiscard]] std::optional<std::string> sendCode(const Identity &identity);
    // Whether `code` is the student's live code. A wrong code uses up one of
    // the attempts; the last one voids the code.
    [[nodiscard]] bool checkCode(const Identity &identity, const std::string &code);
    // Sets the password when `code` is live, and uses the code up.
    [[nodiscard]] bool resetPassword(const Identity &identity, const std::string &code, const std::string &password);
    [[nodiscard]] std::optional<std::string> pendingCode(const Identity &identity) const;

private:
    using Clock = std::chrono::steady_clock;
    using Hash = std::array<unsigned char, 32>;

    // NOLINTNEXTLINE(bugprone-exception-escape): the JSON member's move cannot throw; the check sees its asserts
    struct Student
    {
        std::string countryCode;
        std::string login;
        Hash passwordHash {};
        nlohmann::ordered_json user;
    };
    struct Session
    {
        std::int64_t studentId = 0;
        std::optional<Clock::time_point> expiresAt;
        bool expired = false;
    };
    struct Code
    {
        std::string code;
        Clock::time_point expiresAt;
        int attemptsLeft = kCodeAttempts;
    };

    [[nodiscard]] Hash hashPassword(const std::string &password) const;
    [[nodiscard]] std::optional<std::int64_t> findStudent(const Identity &identity) const;
    [[nodiscard]] bool checkCodeLocked(std::int64_t studentId, const std::string &code);

    mutable std::mutex m_mutex;
    std::array<unsigned char, 32> m_hashKey {};
    std::map<std::int64_t, Student> m_students;
    std::map<std::string, Session, std::less<>> m_sessions;
    std::map<std::int64_t, Code> m_codes;
    std::optional<std::chrono::seconds> m_tokenLifetime;
};

// The token of an "Authorization: Bearer ..." header; nothing for no header,
// another scheme, or the text "null" that a client without a session sends.
[[nodiscard]] std::optional<std::string> bearerToken(std::string_view authorizationHeader);

} // namespace merdiva::demo
