#pragma once

#include "fixtures.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace merdiva::demo {

// The query of the course and bundle lists.
struct CourseQuery
{
    std::size_t offset = 0;
    std::size_t limit = 10;
    bool upcoming = false;
    bool free = false;
    bool discount = false;
    bool downloadable = false;
    bool reward = false;
    std::string sort; // "newest", "expensive", "inexpensive", "bestsellers", "best_rates"; others keep the order
};

// The fixed part of the platform: courses, bundles, purchases, content trees
// and notifications as the fixtures define them. Read-only after loading, so
// it needs no lock; what students change lives in LearningState.
class Catalogue
{
public:
    using Json = nlohmann::ordered_json;

    explicit Catalogue(FixtureData data);

    [[nodiscard]] Json courses(const CourseQuery &query) const;
    [[nodiscard]] Json bundles(const CourseQuery &query) const;
    [[nodiscard]] Json purchases(std::int64_t studentId) const;

    enum class Access { Granted, NotPurchased, NoSuchCourse };
    // Free courses are open to every student; the others to their buyers and
    // to the buyers of a bundle that holds them.
    [[nodiscard]] Access access(std::int64_t studentId, std::int64_t courseId) const;

    // The chapters of a course, with each item's "auth_has_read" taken from
    // `readState(kind, itemId)` where it has a value.
    using ReadState = std::function<std::optional<bool>(const std::string &kind, std::int64_t itemId)>;
    [[nodiscard]] Json content(std::int64_t courseId, const ReadState &readState) const;
    [[nodiscard]] bool hasItem(std::int64_t courseId, const std::string &kind, std::int64_t itemId) const;

    [[nodiscard]] Json notifications(std::int64_t studentId, const std::function<bool(std::int64_t id)> &isSeen) const;
    [[nodiscard]] bool hasNotification(std::int64_t studentId, std::int64_t notificationId) const;

private:
    [[nodiscard]] Json select(const std::vector<Json> &records, const CourseQuery &query) const;
    [[nodiscard]] bool hasDownloadableItem(std::int64_t courseId) const;

    FixtureData m_data;
};

// The "item" of a read-toggle request that names this content item:
// "text_lesson_id", "file_id" or "session_id".
[[nodiscard]] std::string toggleKindOf(const nlohmann::ordered_json &item);

} // namespace merdiva::demo
