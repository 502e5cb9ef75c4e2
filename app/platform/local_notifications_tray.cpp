// Desktop notifications on Windows: the notification area's balloon, which
// the system shows as a toast on Windows 10 and 11.

#include "platform/local_notifications.h"
#include "platform/tray_balloon_win.h"

namespace merdiva {

namespace {

class TrayNotifications final : public LocalNotifications
{
public:
    bool initialize(const LocalNotificationSettings &settings) override
    {
        m_balloon.setOnClicked(settings.onClicked);
        return true;
    }

    QCoro::Task<bool> requestPermission() override { co_return TrayBalloon::available(); }

    void show(int, const QString &title, const QString &body, const NotificationDetails &, const QString &) override
    {
        if (!m_balloon.show(title.toStdWString(), body.toStdWString()))
            throw LocalNotificationError("the notification area refused the notification");
    }

private:
    TrayBalloon m_balloon;
};

} // namespace

std::unique_ptr<LocalNotifications> LocalNotifications::createForThisDesktop()
{
    return std::make_unique<TrayNotifications>();
}

} // namespace merdiva
