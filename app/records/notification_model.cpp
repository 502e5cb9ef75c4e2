/*
 * Turns notification records from JSON into structs and back, and ranks them by read state. Both
 * factories go through read(), so a Json value and a tape value obey the same rules. isUnread()
 * alone decides the rank, for the comparator and the sort alike.
 */
#include "notification_model.h"

#include <algorithm>
#include <utility>

namespace merdiva {

namespace {

// The match is exact, and an optional without a value never equals a string, so a record with no
// status ranks with the read ones.
bool isUnread(const NotificationModel &notification)
{
    return notification.status == "unread";
}

} // namespace

NotificationModel NotificationModel::fromJson(const Json &json)
{
    return read(json);
}

NotificationModel NotificationModel::fromTape(const TapeValue &value)
{
    return read(value);
}

template<JsonValue V> NotificationModel NotificationModel::read(const V &json)
{
    requireObject(json);
    NotificationModel notification;
    notification.id = readInt(json, "id");
    notification.title = readText(json, "title");
    notification.message = readText(json, "message");
    notification.type = readText(json, "type");
    notification.status = readText(json, "status");
    notification.createdAt = readInt(json, "created_at");
    return notification;
}

Json NotificationModel::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "id", id);
    writeAlways(json, "title", title);
    writeAlways(json, "message", message);
    writeAlways(json, "type", type);
    writeAlways(json, "status", status);
    writeAlways(json, "created_at", createdAt);
    return json;
}

NotificationModel NotificationModel::copyWith(std::string newStatus) const
{
    NotificationModel copy = *this;
    copy.status = std::move(newStatus);
    return copy;
}

bool unreadFirst(const NotificationModel &a, const NotificationModel &b)
{
    return isUnread(a) && !isUnread(b);
}

void sortUnreadFirst(std::vector<NotificationModel> &notifications)
{
    // Two ranks need only a partition, not a full sort: read A, unread B, read C, unread D becomes
    // B, D, A, C.
    std::stable_partition(notifications.begin(), notifications.end(), isUnread);
}

} // namespace merdiva
