// The push notification service against the fake platform standing in for
// both the learning platform and the push relay: when the set-up and the
// device registration run, what the registration sends and answers, and how
// a foreground message is shown.

#include "config/settings.h"
#include "core/network/rest_api_service.h"
#include "core/services/hive_services.h"
#include "core/services/key_value_box.h"
#include "di/service_registry.h"
#include "features/push/notification_service.h"
#include "features/push/push_handlers.h"
#include "features/push/push_messaging.h"
#include "features/session/shared_remote_datasources.h"
#include "startup/dependency_injection.h"
#include "support/backend_fixture.h"
#include "support/fake_local_notifications.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/qtest_std_string.h"
#include "support/run_task.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

namespace {

// Long enough for the 100 ms delay and the requests after it to reach the fake platform.
constexpr int kSettleMs = 600;

// Builds a message with a fixed id. An empty part stands for a message that carries data only,
// which is not the same as a part without a title.
PushMessage message(std::optional<PushNotificationPart> part, QVariantMap data = {})
{
    return PushMessage { QStringLiteral("m-1"), std::move(part), std::move(data) };
}

} // namespace

// Lets the "part" column hold an optional, so a row can say that the message has no notification
// part at all.
Q_DECLARE_METATYPE(std::optional<PushNotificationPart>)

class TestNotificationService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and again before each data row. The platform comes first because the
    // backend and the relay address are both built from its origin.
    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        // One fake server plays both roles; the /push prefix keeps the relay's paths apart from
        // the API's.
        registry().find<Settings>().pushRelayUrl = QString::fromStdString(m_platform->origin()) + "/push";
        // The subscription id and the push token below are deliberately different values, so the
        // body of a registration shows which of the two was sent.
        m_platform->script("POST", "/push/installations",
            Reply { .status = 201, .body = R"({"installation":"c0ffee","subscription_id":"sub-41"})" });
        m_platform->script("POST", "/push/token", Reply { .body = R"({"token":"fcm-token-1"})" });
        m_platform->script("DELETE", "/push/token", Reply { .body = R"({"deleted":true})" });
        m_platform->scriptApi("PUT", "panel/users/fcm", Reply { .body = R"({"success":true})" });
        // The registry owns the fake; m_notifications only borrows it, for the tests to set its
        // behaviour and read what it was asked to show.
        m_notifications
            = &registry().put<LocalNotifications>(std::make_unique<FakeLocalNotifications>(), { .permanent = true });
        (void)runTask(PushMessaging::initializeApp({}));
    }

    void cleanup()
    {
        // The registration starts after its delay and runs on its own: it
        // ends before the next test, and before the process ends.
        QTest::qWait(int(2 * NotificationService::kTokenDelay.count()));
        // Waits for requests still in flight before the backend goes, and only then the platform
        // that answers them.
        QTRY_COMPARE(RestApiService::pendingRequests(), 0);
        m_backend.reset();
        m_platform.reset();
    }

    void notAllowedRunsNeitherSetUpNorRegistration()
    {
        // Writes the refusal into the box file itself, before the service is asked to start.
        KeyValueBox(QDir(registry().find<StorePaths>().boxFolder).filePath(HiveServices::kBoxFileName))
            .write(QString::fromLatin1(HiveServices::kAllowNotificationKey), false);
        NotificationService::_instance().notificationInitializer();
        // Something that must not happen cannot be polled for. The wait outlasts the delay before
        // a registration, so the empty request list below is not just a matter of looking too
        // early.
        QTest::qWait(kSettleMs);
        QCOMPARE(fake().initializeCalls, 0);
        QVERIFY(!NotificationService::_instance().isInitialized());
        // Covers relay and API alike, since both are this one server; it also requires that
        // initializeApp() in init() sent nothing.
        QVERIFY(m_platform->requests().empty());
    }

    // Two calls to the initializer give one set-up but two registrations. The counts show it: one
    // initialize call, two deletions and two requests for a token, two PUTs, and a single relay
    // installation, which the second registration uses again.
    void allowedSetsUpOnceAndRegistersEachTime()
    {
        LogCapture logs;
        NotificationService::_instance().notificationInitializer();
        // The registration runs on its own after a delay, so its PUT is polled for. It carries the
        // relay's subscription id and so comes after the relay's requests, which makes it the
        // right one to wait for before counting them.
        QTRY_COMPARE(m_platform->apiRequests("PUT", "panel/users/fcm").size(), std::size_t(1));
        QVERIFY(NotificationService::_instance().isInitialized());
        QCOMPARE(fake().defaultActionName, QStringLiteral("Open notification"));
        QVERIFY(logs.text().contains("Setting up notifications for platform: Desktop"));

        NotificationService::_instance().notificationInitializer();
        QTRY_COMPARE(m_platform->apiRequests("PUT", "panel/users/fcm").size(), std::size_t(2));
        QCOMPARE(fake().initializeCalls, 1);
        // The token is renewed before each registration: deleted, then asked for.
        QCOMPARE(m_platform->requests("DELETE", "/push/token").size(), std::size_t(2));
        QCOMPARE(m_platform->requests("POST", "/push/token").size(), std::size_t(2));
        QCOMPARE(m_platform->requests("POST", "/push/installations").size(), std::size_t(1));
        for (const auto &sent : m_platform->apiRequests("PUT", "panel/users/fcm"))
            QCOMPARE(sent.body, std::string(R"({"token":"sub-41"})"));
    }

    // A set-up that fails must leave the service uninitialised, so that the next call tries again
    // instead of taking it as done. Both attempts reach the fake, hence the count of 2.
    void failedSetUpIsTriedAgain()
    {
        LogCapture logs;
        // Without the permission the set-up ends in a logged error, not in an exception that
        // reaches the caller.
        fake().granted = false;
        NotificationService::_instance().notificationInitializer();
        QTRY_VERIFY(logs.text().contains("Error setting up notifications: "));
        QVERIFY(!NotificationService::_instance().isInitialized());

        fake().granted = true;
        NotificationService::_instance().notificationInitializer();
        QTRY_VERIFY(NotificationService::_instance().isInitialized());
        QCOMPARE(fake().initializeCalls, 2);
        // The registration goes on whether or not the set-up succeeded.
        QTRY_COMPARE(m_platform->apiRequests("PUT", "panel/users/fcm").size(), std::size_t(2));
    }

    void registrationSendsTheSubscriptionId()
    {
        // Calls the registration directly, without the initializer's delay. runTask gives back the
        // task's result, so the request list can be read at once.
        QVERIFY(runTask(registry().find<SharedRemoteDatasources>().sendFirebaseToken()));
        const auto sent = m_platform->apiRequests("PUT", "panel/users/fcm");
        QCOMPARE(sent.size(), std::size_t(1));
        // Compared as parsed JSON, so spacing in the body does not matter.
        QCOMPARE(nlohmann::json::parse(sent.front().body), nlohmann::json::parse(R"({"token":"sub-41"})"));
    }

    // The result and the error line are separate columns because they do not always go together. A
    // readable refusal gives false and the error line; an answer without a boolean "success" gives
    // false and neither line, even with status 200.
    void registrationAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("errorLogged");
        QTest::newRow("confirmed") << 200 << QByteArray(R"({"success":true})") << true << false;
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false})") << false << true;
        QTest::newRow("not signed in") << 401 << QByteArray(R"({"success":false,"message":"Unauthenticated."})")
                                       << false << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << false << false;
        QTest::newRow("success missing") << 200 << QByteArray(R"({"message":"ok"})") << false << false;
        // The text "true" is not taken for the boolean.
        QTest::newRow("success as text") << 200 << QByteArray(R"({"success":"true"})") << false << false;
    }

    void registrationAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, expected);
        QFETCH(bool, errorLogged);
        // Takes the place of the confirming answer that init() scripted for the same path.
        m_platform->scriptApi("PUT", "panel/users/fcm", Reply { .status = status, .body = body.toStdString() });
        LogCapture logs;
        QCOMPARE(runTask(registry().find<SharedRemoteDatasources>().sendFirebaseToken()), expected);
        QCOMPARE(logs.text().contains("Failed to send Firebase token"), errorLogged);
        // The success line is logged exactly when the result is true.
        QCOMPARE(logs.text().contains("Firebase token sent successfully"), expected);
    }

    void withoutTokenNothingIsRegistered()
    {
        // With no token from the relay the task answers false and stops before the API call, so
        // the learning platform never hears of the device.
        m_platform->script("POST", "/push/token", Reply { .status = 503, .body = "{}" });
        QVERIFY(!runTask(NotificationService::_instance().initializeFirebaseToken()));
        QVERIFY(m_platform->apiRequests("PUT", "panel/users/fcm").empty());
    }

    // A missing title has two forms: the log writes it as "null", while the notification itself
    // gets an empty title. A message with data only is logged but not shown.
    void foregroundMessagesAreShown_data()
    {
        QTest::addColumn<std::optional<PushNotificationPart>>("part");
        QTest::addColumn<QString>("loggedTitle");
        QTest::addColumn<int>("shownCount");
        QTest::addColumn<QString>("shownTitle");
        QTest::newRow("title and body") << std::optional(PushNotificationPart { "Exam tomorrow", "Room 4" })
                                        << "Exam tomorrow" << 1 << "Exam tomorrow";
        QTest::newRow("no title") << std::optional(PushNotificationPart { std::nullopt, "Room 4" }) << "null" << 1
                                  << "";
        QTest::newRow("data only") << std::optional<PushNotificationPart>() << "null" << 0 << "";
    }

    void foregroundMessagesAreShown()
    {
        QFETCH(std::optional<PushNotificationPart>, part);
        QFETCH(QString, loggedTitle);
        QFETCH(int, shownCount);
        QFETCH(QString, shownTitle);
        // Sets up the display part only; no registration is started, so its log lines cannot mix
        // with those checked here.
        runTask(NotificationService::_instance().setupLocalNotifications());
        LogCapture logs;
        // Enters through the handler, so both its own log line and the service's display of the
        // message are covered.
        foregroundMessageHandler(message(part, { { "course_id", "104" } }));
        QVERIFY(logs.text().contains("Received foreground message on Desktop: " + loggedTitle));
        QCOMPARE(int(fake().shown.size()), shownCount);
        // The line about missing data appears exactly when nothing is shown.
        QCOMPARE(logs.text().contains("No notification data in message"), shownCount == 0);
        if (shownCount == 1) {
            const auto &shown = fake().shown.front();
            QCOMPARE(shown.title, shownTitle);
            QCOMPARE(shown.body, QStringLiteral("Room 4"));
            QCOMPARE(shown.channelId, QStringLiteral("high_importance_channel"));
            // The message's data travels with the notification as compact JSON text.
            QCOMPARE(shown.payload, QStringLiteral(R"({"course_id":"104"})"));
            QVERIFY(logs.text().contains("Desktop notification shown successfully: " + shownTitle));
        }
    }

    void failedShowIsTriedOnceMore_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("shownCount");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("fallback shows it") << 1 << 1 << "Fallback notification shown: Exam";
        QTest::newRow("fallback fails too")
            << 2 << 0 << "Fallback notification also failed: the notification service is busy";
    }

    // The number of failures set on the fake decides how far the service gets. With 1, the first
    // show fails and the fallback succeeds, so one is shown; with 2, both fail and none is. There
    // is no third try.
    void failedShowIsTriedOnceMore()
    {
        QFETCH(int, failures);
        QFETCH(int, shownCount);
        QFETCH(QString, lastLine);
        runTask(NotificationService::_instance().setupLocalNotifications());
        // Set after the set-up and before the message, so the failures fall on the show calls
        // under test.
        fake().failingShows = failures;
        LogCapture logs;
        NotificationService::_instance().showLocalNotification(message(PushNotificationPart { "Exam", "Soon" }));
        QCOMPARE(int(fake().shown.size()), shownCount);
        QVERIFY(logs.text().contains("Error showing desktop notification: the notification service is busy"));
        QVERIFY(logs.text().contains(lastLine));
    }

    // Needs a service that carries no set-up over from the tests before it. The message is dropped
    // with a log line, and nothing reaches the fake.
    void messageBeforeAnySetUpIsSkipped()
    {
        LogCapture logs;
        NotificationService::_instance().showLocalNotification(message(PushNotificationPart { "Exam", "Soon" }));
        QVERIFY(fake().shown.empty());
        QVERIFY(logs.text().contains("Notification not shown: local notifications are not set up"));
    }

    // init() has already initialised the project, so both calls here are repeats. Even other
    // options give back the same object, which is also the one instance() returns.
    void projectIsInitialisedOnce()
    {
        PushMessaging *first = runTask(PushMessaging::initializeApp({}));
        PushProjectOptions other;
        other.projectId = QStringLiteral("other");
        PushMessaging *second = runTask(PushMessaging::initializeApp(other));
        QCOMPARE(first, second);
        QCOMPARE(first, &PushMessaging::instance());
    }

private:
    // The cast is unchecked and relies on init() having registered a FakeLocalNotifications;
    // before that the pointer is null.
    FakeLocalNotifications &fake() { return static_cast<FakeLocalNotifications &>(*m_notifications); }

    // Declared ahead of the backend, so that without cleanup() the members would still be
    // destroyed in its order: backend first, then platform.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    LocalNotifications *m_notifications = nullptr;
};

// Gives the tests a core application, whose event loop drives the timers and requests without a
// display.
QTEST_GUILESS_MAIN(TestNotificationService)
#include "test_notification_service.moc"
