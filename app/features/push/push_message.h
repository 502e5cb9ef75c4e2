#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace merdiva {

// The notification part of a push message: both texts optional.
struct PushNotificationPart
{
    std::optional<QString> title;
    std::optional<QString> body;
};

// A push message as the messaging client delivers it.
struct PushMessage
{
    QString messageId;
    std::optional<PushNotificationPart> notification;
    QVariantMap data;

    // A relay event's data ({"message_id", "notification"?, "data"?}); nothing
    // when it is not such an object.
    [[nodiscard]] static std::optional<PushMessage> fromRelayJson(const QByteArray &json);
};

} // namespace merdiva
