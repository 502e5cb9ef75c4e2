#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace merdiva::demo {

// One message on an installation's stream, numbered from 1 per installation.
struct PushEvent
{
    std::uint64_t id = 0;
    std::string json; // {"message_id", "notification"?, "data"}
};

// The push relay's state: installations with their credential, messaging
// token and subscription id, the subscription ids that signed-in students
// registered with the platform, and the messages waiting on each stream.
// Thread-safe; a stream waits here until a message or the end arrives.
class PushRelay
{
public:
    // Messages kept per installation for a stream that reconnects.
    static constexpr std::size_t kKeptEvents = 100;

    struct Registration
    {
        std::string installation; // the credential; never leaves relay and client
        std::string subscriptionId;
    };

    struct Wait
    {
        std::vector<PushEvent> events;
        bool ended = false; // the relay closes, the streams were dropped or the installation is unknown
    };

    Registration registerInstallation();
    [[nodiscard]] bool isKnown(const std::string &installation) const;
    // A new messaging token (the previous one stops existing); none for an unknown installation.
    [[nodiscard]] std::optional<std::string> newToken(const std::string &installation);
    [[nodiscard]] bool deleteToken(const std::string &installation);

    // What PUT panel/users/fcm received from a signed-in student.
    void linkSubscription(std::int64_t studentId, const std::string &subscriptionId);

    // Queues `message` for each installation reached; returns how many.
    std::size_t sendToSubscription(const std::string &subscriptionId, const nlohmann::ordered_json &message);
    std::size_t sendToStudent(std::int64_t studentId, const nlohmann::ordered_json &message);

    // The stream generation a new stream belongs to; dropStreams() ends every older one.
    [[nodiscard]] std::uint64_t streamGeneration() const;
    // Events after `afterId`, waiting up to `limit` for the first one.
    [[nodiscard]] Wait waitForEvents(const std::string &installation, std::uint64_t afterId,
        std::chrono::milliseconds limit, std::uint64_t generation);
    void dropStreams();
    // Ends every stream for good (the platform stops).
    void close();

private:
    struct Installation
    {
        std::string subscriptionId;
        std::optional<std::string> token;
        std::deque<PushEvent> events;
        std::uint64_t lastId = 0;
    };

    std::size_t deliver(const std::set<std::string> &subscriptionIds, const nlohmann::ordered_json &message);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Installation> m_installations;
    std::map<std::int64_t, std::set<std::string>> m_subscriptionsOfStudent;
    std::uint64_t m_generation = 0;
    std::uint64_t m_messageCount = 0;
    bool m_closed = false;
};

} // namespace merdiva::demo
