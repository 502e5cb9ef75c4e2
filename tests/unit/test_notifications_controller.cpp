// The notifications fetched through the shared data source at start-up: the
// refusal of a start without a session passes silently, other failures show.

#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/session/notifications_controller.h"
#include "features/session/shared_remote_datasources.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/run_task.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

// Replies are scripted on a fake platform, the controller fetches them through the service
// registry, and the outcome is read from its state and the toast singleton. A script must be in
// place before the controller is created, because creation already starts a fetch. Platform,
// backend and toast singleton are renewed around each data row.
class TestNotificationsController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The platform comes first, since the fixture is built on its origin.
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
    }

    void cleanup()
    {
        m_backend.reset();
        m_platform.reset();
        // The next row reads `message()` again and must not see the text this row left behind.
        delete &ToastUtils::instance();
    }

    void refusalsAndFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        // Both 401 rows carry the same status, so only the message text decides whether a toast
        // shows.
        QTest::newRow("no session yet") << 401 << "auth.unauthorized"
                                        << "";
        QTest::newRow("ended session") << 401 << "Unauthenticated."
                                       << "Unauthenticated.";
        QTest::newRow("server error") << 500 << "Server down"
                                      << "Server down";
    }

    void refusalsAndFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, toast);
        // The message is pasted into the JSON unescaped, so a row's text must not need escaping.
        m_platform->scriptApi("GET", "panel/notifications",
            Reply { .status = status, .body = R"({"message":")" + message.toStdString() + R"("})" });
        auto &controller = registry().find<NotificationsController>();
        runTask(controller.fetchNotifications());
        QCOMPARE(ToastUtils::instance().message(), toast);
        QVERIFY(controller.notifications().empty());
        QVERIFY(!controller.isLoading());
    }

    void fetchedOnCreationUnreadFirstAndEmptiedOnRemoval()
    {
        m_platform->scriptApi("GET", "panel/notifications",
            Reply { .body = R"({"data":{"notifications":[{"id":1,"status":"read"},{"id":2,"status":"unread"},)"
                            R"({"id":3,"status":null},{"id":4,"status":"unread"}]}})" });
        auto &controller
            = registry().put(std::make_unique<NotificationsController>(registry().find<SharedRemoteDatasources>()));
        // No event loop has run since construction, so the reply cannot have been handled yet.
        QVERIFY(controller.isLoading());
        QTRY_VERIFY(!controller.isLoading());
        std::vector<std::int64_t> ids;
        for (const auto &notification : controller.notifications())
            ids.push_back(*notification.id);
        // Unread entries 2 and 4 lead in their received order; how 1 and 3 follow is left open.
        QCOMPARE(std::vector<std::int64_t>(ids.begin(), ids.begin() + 2), (std::vector<std::int64_t> { 2, 4 }));

        // Attached after loading, the spy counts only what removal emits.
        QSignalSpy emptied(&controller, &NotificationsController::notificationsChanged);
        registry().remove<NotificationsController>();
        QCOMPARE(emptied.size(), 1);
    }

private:
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
};

QTEST_GUILESS_MAIN(TestNotificationsController)
#include "test_notifications_controller.moc"
