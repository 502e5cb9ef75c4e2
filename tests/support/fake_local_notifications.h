#pragma once

#include "platform/local_notifications.h"

#include <QStringList>

#include <vector>

namespace merdiva::test {

// The desktop's notification facility as tests script it: whether it grants
// permission, how many of the next shows fail, and what it was handed.
class FakeLocalNotifications final : public LocalNotifications
{
public:
    struct Shown
    {
        int id = 0;
        QString title;
        QString body;
        QString channelId;
        QString payload;
    };

    bool granted = true;
    int failingShows = 0;
    int initializeCalls = 0;
    QString defaultActionName;
    std::vector<Shown> shown;

    bool initialize(const LocalNotificationSettings &settings) override
    {
        ++initializeCalls;
        defaultActionName = settings.defaultActionName;
        return true;
    }

    QCoro::Task<bool> requestPermission() override { co_return granted; }

    void show(int id, const QString &title, const QString &body, const NotificationDetails &details,
        const QString &payload) override
    {
        if (failingShows > 0) {
            --failingShows;
            throw LocalNotificationError("the notification service is busy");
        }
        shown.push_back({ id, title, body, details.channelId, payload });
    }
};

} // namespace merdiva::test
