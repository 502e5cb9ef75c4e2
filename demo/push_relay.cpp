/*
 * Keeps installations, their tokens and bounded message queues, and the students' subscriptions in
 * memory under one mutex. Both send methods end in deliver(), which appends the message to the
 * queue of each matching installation and wakes the waiting streams. waitForEvents() then copies
 * out what is newer than the last id its caller has seen. dropStreams() and close() wake the same
 * waiters, which find a changed generation or the closed flag and end.
 */
#include "push_relay.h"

#include <sodium.h>

#include <array>

namespace merdiva::demo {

namespace {

std::string randomHex(std::size_t bytes)
{
    std::vector<unsigned char> random(bytes);
    randombytes_buf(random.data(), random.size());
    // sodium_bin2hex() also writes a terminating null, so the buffer has one character more than
    // the digits, and pop_back() removes it. 32 bytes give 64 digits.
    std::string hex(2 * bytes + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    hex.pop_back();
    return hex;
}

// A version 4 UUID in text form, as subscription ids are.
std::string randomUuid()
{
    std::array<unsigned char, 16> bytes {};
    randombytes_buf(bytes.data(), bytes.size());
    // Puts the version, 4, in the high half of byte 6: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // Sets the top two bits of byte 8 to 10, the UUID variant: 0xFF becomes 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    std::array<char, 33> hex {};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    const std::string text(hex.data(), 32);
    return text.substr(0, 8) + "-" + text.substr(8, 4) + "-" + text.substr(12, 4) + "-" + text.substr(16, 4) + "-"
        + text.substr(20);
}

} // namespace

PushRelay::Registration PushRelay::registerInstallation()
{
    Registration registration { randomHex(32), randomUuid() };
    const std::lock_guard lock(m_mutex);
    // Creates the entry without a token, so deliver() passes it over until newToken() has been
    // called.
    m_installations[registration.installation].subscriptionId = registration.subscriptionId;
    return registration;
}

bool PushRelay::isKnown(const std::string &installation) const
{
    const std::lock_guard lock(m_mutex);
    return m_installations.contains(installation);
}

std::optional<std::string> PushRelay::newToken(const std::string &installation)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_installations.find(installation);
    if (found == m_installations.end())
        return std::nullopt;
    found->second.token = randomHex(24);
    return found->second.token;
}

bool PushRelay::deleteToken(const std::string &installation)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_installations.find(installation);
    if (found == m_installations.end())
        return false;
    // Queued events and the numbering stay, so a stream can still read what arrived before.
    found->second.token.reset();
    return true;
}

void PushRelay::linkSubscription(std::int64_t studentId, const std::string &subscriptionId)
{
    const std::lock_guard lock(m_mutex);
    // The id is not checked against the installations; one that matches none simply reaches
    // nobody.
    m_subscriptionsOfStudent[studentId].insert(subscriptionId);
}

std::size_t PushRelay::sendToSubscription(const std::string &subscriptionId, const nlohmann::ordered_json &message)
{
    return deliver({ subscriptionId }, message);
}

std::size_t PushRelay::sendToStudent(std::int64_t studentId, const nlohmann::ordered_json &message)
{
    // Copied so that the lock is released before deliver() takes the same mutex, which is not
    // recursive and would deadlock.
    std::set<std::string> subscriptions;
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_subscriptionsOfStudent.find(studentId); found != m_subscriptionsOfStudent.end())
            subscriptions = found->second;
    }
    return deliver(subscriptions, message);
}

std::size_t PushRelay::deliver(const std::set<std::string> &subscriptionIds, const nlohmann::ordered_json &message)
{
    std::size_t reached = 0;
    {
        const std::lock_guard lock(m_mutex);
        auto numbered = message;
        // Every receiver gets the same message_id, and the count rises even when nobody is
        // reached.
        numbered["message_id"] = "demo-" + std::to_string(++m_messageCount);
        const std::string text = numbered.dump();
        for (auto &[credential, installation] : m_installations) {
            // Like the messaging service, only an installation that holds a token receives.
            if (!subscriptionIds.contains(installation.subscriptionId) || !installation.token)
                continue;
            installation.events.push_back({ ++installation.lastId, text });
            // The 101st event pushes out the oldest. Ids are not reused, so a stream resuming from
            // 0 would then start at id 2.
            if (installation.events.size() > kKeptEvents)
                installation.events.pop_front();
            ++reached;
        }
    }
    m_changed.notify_all();
    return reached;
}

std::uint64_t PushRelay::streamGeneration() const
{
    const std::lock_guard lock(m_mutex);
    return m_generation;
}

PushRelay::Wait PushRelay::waitForEvents(
    const std::string &installation, std::uint64_t afterId, std::chrono::milliseconds limit, std::uint64_t generation)
{
    std::unique_lock lock(m_mutex);
    Wait wait;
    // Runs with the mutex held. The contains() test must come before at(), which throws for an
    // unknown installation.
    const auto ready = [&] {
        if (m_closed || m_generation != generation || !m_installations.contains(installation)) {
            wait.ended = true;
            return true;
        }
        return m_installations.at(installation).lastId > afterId;
    };
    // On a timeout the result has no events and ended is false, which the caller can tell apart
    // from an ended stream.
    if (!m_changed.wait_for(lock, limit, ready) || wait.ended)
        return wait;
    for (const PushEvent &event : m_installations.at(installation).events)
        if (event.id > afterId)
            wait.events.push_back(event);
    return wait;
}

void PushRelay::dropStreams()
{
    {
        const std::lock_guard lock(m_mutex);
        // Streams already waiting hold the old number and end; those opened later read the new one
        // and carry on.
        ++m_generation;
    }
    m_changed.notify_all();
}

void PushRelay::close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

} // namespace merdiva::demo
