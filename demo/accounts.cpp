/*
 * Keeps the demo platform's students, their sessions and their one-time codes in memory, and
 * decides who may sign in. A caller's email or mobile number is normalised and matched to a
 * student id, under which the profile, password hash and pending code are stored. Signing in turns
 * that id into a random token, which later requests present in their authorization header.
 * Resetting a password goes through a code that was sent first. One mutex guards this state, and
 * the private helpers that read it expect the caller to hold it.
 */
#include "accounts.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace merdiva::demo {

namespace {

std::string trimmed(std::string_view text)
{
    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for bytes outside ASCII.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// "+971", "00971" and "971" are the same dialling code.
std::string normalCountryCode(std::string_view code)
{
    auto text = trimmed(code);
    if (text.starts_with('+'))
        text.erase(0, 1);
    else if (text.starts_with("00"))
        text.erase(0, 2);
    return text;
}

// A national number with spaces and dashes removed and without its trunk
// prefix: "050 123-4567" and "501234567" are the same number.
std::string normalMobile(std::string_view mobile)
{
    std::string digits;
    for (const char c : mobile) {
        if (c != ' ' && c != '-')
            digits += c;
    }
    // All leading zeros go, not just one. An empty or all-zero number becomes an empty string,
    // which findStudent treats as no number given.
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

std::string lowercase(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string randomToken()
{
    // 32 random bytes become 64 hexadecimal characters, and the extra place in the text buffer
    // holds the terminating zero that sodium_bin2hex writes.
    std::array<unsigned char, 32> bytes {};
    randombytes_buf(bytes.data(), bytes.size());
    std::array<char, 2 * bytes.size() + 1> hex {};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    return hex.data();
}

std::string randomCode()
{
    char code[8];
    // Draws evenly from 0 to 99999 and pads to five digits, so 42 becomes "00042".
    std::snprintf(code, sizeof code, "%05u", static_cast<unsigned>(randombytes_uniform(100000)));
    return code;
}

bool sameText(const std::string &a, const std::string &b)
{
    // sodium_memcmp reads the same number of bytes from both sides, so the sizes must be found
    // equal first. Its running time does not depend on where the texts differ.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

// Takes the token out of a header such as "bearer  abc ", giving "abc"; the scheme may be in
// either case. The literal token "null" counts as no token, as does a header with nothing after
// the scheme.
std::optional<std::string> bearerToken(std::string_view header)
{
    const auto text = trimmed(header);
    if (text.size() < 7 || lowercase(text.substr(0, 7)) != "bearer ")
        return std::nullopt;
    auto token = trimmed(std::string_view(text).substr(7));
    if (token.empty() || token == "null")
        return std::nullopt;
    return token;
}

Accounts::Accounts(std::vector<StudentFixture> students, std::optional<std::chrono::seconds> tokenLifetime)
    : m_tokenLifetime(tokenLifetime)
{
    // Must come before the first use of libsodium. A positive result only means it was already
    // initialised, so just negative ones are errors.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    // The key is drawn anew for each Accounts object, so password hashes can be compared only
    // within the same object.
    randombytes_buf(m_hashKey.data(), m_hashKey.size());
    for (auto &fixture : students) {
        // Read before the profile is moved into the student below. A profile without an id throws,
        // and a repeated id replaces the earlier student.
        const auto id = fixture.user.at("id").get<std::int64_t>();
        m_students[id] = Student { normalCountryCode(fixture.countryCode), normalMobile(fixture.login),
            hashPassword(fixture.password), std::move(fixture.user) };
    }
}

Accounts::Hash Accounts::hashPassword(const std::string &password) const
{
    Hash hash {};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char *>(password.data()),
        password.size(), m_hashKey.data(), m_hashKey.size());
    return hash;
}

// The caller must hold m_mutex. A non-empty email decides alone, and the mobile number is then
// ignored even if no email matches. Without an email, the country code and the number must both
// match.
std::optional<std::int64_t> Accounts::findStudent(const Identity &identity) const
{
    const auto email = lowercase(trimmed(identity.email));
    const auto countryCode = normalCountryCode(identity.countryCode);
    const auto mobile = normalMobile(identity.mobile);
    for (const auto &[id, student] : m_students) {
        if (!email.empty()) {
            // A profile without an email yields a JSON null, which fails the string test below and
            // so never matches.
            const auto &userEmail
                = student.user.contains("email") ? student.user.at("email") : nlohmann::ordered_json();
            if (userEmail.is_string() && lowercase(userEmail.get<std::string>()) == email)
                return id;
        } else if (!mobile.empty() && student.countryCode == countryCode && student.login == mobile) {
            return id;
        }
    }
    return std::nullopt;
}

std::optional<SignIn> Accounts::signIn(const Identity &identity, const std::string &password)
{
    const std::lock_guard lock(m_mutex);
    const auto id = findStudent(identity);
    // Hash even for an unknown student, so both refusals cost the same.
    const auto hash = hashPassword(password);
    if (!id || sodium_memcmp(hash.data(), m_students.at(*id).passwordHash.data(), hash.size()) != 0)
        return std::nullopt;
    auto token = randomToken();
    // Earlier sessions are left alone, so a student can be signed in with several tokens at once.
    // Without a token lifetime the session has no end time.
    Session session { *id, std::nullopt, false };
    if (m_tokenLifetime)
        session.expiresAt = Clock::now() + *m_tokenLifetime;
    m_sessions[token] = session;
    return SignIn { std::move(token), m_students.at(*id).user };
}

// Tells a request that carries no token from one whose token is unknown or expired. The student id
// is meaningful only when the outcome is Granted; otherwise it is 0.
Authentication Accounts::authenticate(std::string_view authorizationHeader) const
{
    const auto token = bearerToken(authorizationHeader);
    if (!token)
        return { Authentication::Outcome::NoToken, 0 };
    const std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(*token);
    if (it == m_sessions.end() || it->second.expired || (it->second.expiresAt && Clock::now() >= *it->second.expiresAt))
        return { Authentication::Outcome::Refused, 0 };
    return { Authentication::Outcome::Granted, it->second.studentId };
}

// Ends only the session of the presented token; a missing or unknown token changes nothing.
void Accounts::signOut(std::string_view authorizationHeader)
{
    const auto token = bearerToken(authorizationHeader);
    if (!token)
        return;
    const std::lock_guard lock(m_mutex);
    if (const auto it = m_sessions.find(*token); it != m_sessions.end())
        m_sessions.erase(it);
}

// Sessions are marked rather than erased, and only newly marked ones are counted, so a second call
// with no sign-in between returns 0.
int Accounts::expireAllTokens()
{
    const std::lock_guard lock(m_mutex);
    int count = 0;
    for (auto &[token, session] : m_sessions) {
        if (!session.expired) {
            session.expired = true;
            ++count;
        }
    }
    return count;
}

std::optional<nlohmann::ordered_json> Accounts::user(std::int64_t studentId) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_students.find(studentId);
    if (it == m_students.end())
        return std::nullopt;
    return it->second.user;
}

std::optional<std::string> Accounts::sendCode(const Identity &identity)
{
    const std::lock_guard lock(m_mutex);
    const auto id = findStudent(identity);
    if (!id)
        return std::nullopt;
    auto code = randomCode();
    // Replaces any earlier code of the student, which stops working at once, and starts a fresh
    // lifetime and count of attempts.
    m_codes[*id] = Code { code, Clock::now() + kCodeLifetime, kCodeAttempts };
    return code;
}

// The caller must hold m_mutex. A right code is neither used up nor charged as an attempt, so
// checkCode can accept it and resetPassword can accept it again afterwards.
bool Accounts::checkCodeLocked(std::int64_t studentId, const std::string &code)
{
    const auto it = m_codes.find(studentId);
    if (it == m_codes.end())
        return false;
    if (Clock::now() >= it->second.expiresAt) {
        m_codes.erase(it);
        return false;
    }
    if (sameText(trimmed(code), it->second.code))
        return true;
    // With one attempt left, a wrong code brings the count to 0 and drops the entry, after which
    // even the right code is refused until a new one is sent.
    if (--it->second.attemptsLeft <= 0)
        m_codes.erase(it);
    return false;
}

bool Accounts::checkCode(const Identity &identity, const std::string &code)
{
    const std::lock_guard lock(m_mutex);
    const auto id = findStudent(identity);
    return id && checkCodeLocked(*id, code);
}

bool Accounts::resetPassword(const Identity &identity, const std::string &code, const std::string &password)
{
    const std::lock_guard lock(m_mutex);
    const auto id = findStudent(identity);
    if (!id || !checkCodeLocked(*id, code))
        return false;
    m_students.at(*id).passwordHash = hashPassword(password);
    // Erased only once the new password is in place, so each code can reset a password a single
    // time.
    m_codes.erase(*id);
    return true;
}

// Looks without side effects: no attempt is charged, and a code past its lifetime is reported as
// absent but not removed.
std::optional<std::string> Accounts::pendingCode(const Identity &identity) const
{
    const std::lock_guard lock(m_mutex);
    const auto id = findStudent(identity);
    if (!id)
        return std::nullopt;
    const auto it = m_codes.find(*id);
    if (it == m_codes.end() || Clock::now() >= it->second.expiresAt)
        return std::nullopt;
    return it->second.code;
}

} // namespace merdiva::demo
