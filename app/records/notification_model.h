#pragma once

#include "records/json_read_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merdiva {

// One notification that the platform keeps for the signed-in user.
struct NotificationModel
{
    std::optional<std::int64_t> id;
    std::optional<std::string> title;
    // May hold HTML markup.
    std::optional<std::string> message;
    std::optional<std::string> type;
    // "unread" or "read".
    std::optional<std::string> status;
    // Seconds since 1970-01-01 00:00 UTC; JSON key "created_at".
    std::optional<std::int64_t> createdAt;

    [[nodiscard]] static NotificationModel fromJson(const Json &json);
    [[nodiscard]] static NotificationModel fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    // This record with another status: the only way a notification changes.
    [[nodiscard]] NotificationModel copyWith(std::string newStatus) const;

    friend bool operator==(const NotificationModel &, const NotificationModel &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static NotificationModel read(const V &json);
};

// Unread-first order: true when `a` is unread and `b` is not. Every record other
// than an unread one ranks the same, so this is a strict weak order.
[[nodiscard]] bool unreadFirst(const NotificationModel &a, const NotificationModel &b);

// Puts `notifications` in unread-first order, keeping the received order within
// each rank.
void sortUnreadFirst(std::vector<NotificationModel> &notifications);

} // namespace merdiva
