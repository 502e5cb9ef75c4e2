#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace merdiva::demo {

// What students change while they use the platform: lessons marked read and
// notifications seen. Thread-safe; kept for the life of the process.
class LearningState
{
public:
    // `itemKind` is the toggle's "item" ("file_id", "text_lesson_id", "session_id").
    [[nodiscard]] std::optional<bool> readState(
        std::int64_t studentId, std::int64_t courseId, const std::string &itemKind, std::int64_t itemId) const;
    void setReadState(
        std::int64_t studentId, std::int64_t courseId, const std::string &itemKind, std::int64_t itemId, bool read);

    [[nodiscard]] bool isSeen(std::int64_t studentId, std::int64_t notificationId) const;
    void markSeen(std::int64_t studentId, std::int64_t notificationId);

private:
    using ItemKey = std::tuple<std::int64_t, std::int64_t, std::string, std::int64_t>;

    mutable std::mutex m_mutex;
    std::map<ItemKey, bool> m_readStates;
    std::set<std::pair<std::int64_t, std::int64_t>> m_seen;
};

} // namespace merdiva::demo
